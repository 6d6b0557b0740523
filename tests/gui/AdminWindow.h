/*
 * Gives a GUI test a complete main window that works in temporary folders and takes its dialog and
 * ban answers from scripts. Construction writes the settings file, builds the window on it, loads
 * it and then installs the scripted asker. A test then usually connects and populates the player
 * grid before it selects rows or reads the log. The steps that talk to the server end in settle(),
 * which runs the event loop until the link is idle, so the next step starts from a finished
 * exchange.
 */
#pragma once

#include "bans/BanBook.h"
#include "bans/PenaltyQuestion.h"
#include "common/Clock.h"
#include "link/RconLink.h"
#include "players/PlayerGrid.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "support/ScriptedDialogs.h"
#include "teamdb/TeamDatabase.h"
#include "ui/bans/TeamBans.h"
#include "ui/main/MainWindow.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Answers the ban dialog from a script: each answer is a reason, an empty one
// cancels. The questions asked are kept.
class ScriptedAsker final : public PenaltyAsker
{
public:
    QQueue<QString> answers;
    QList<PenaltyQuestion> asked;

    std::optional<PenaltyAnswer> ask(const PenaltyQuestion& question) override
    {
        // Recorded before the answer is looked up, so cancelled questions are kept too. With no
        // answers left the reason is empty and the question counts as cancelled.
        asked.append(question);
        const QString reason = answers.isEmpty() ? QString() : answers.dequeue();
        if (reason.isEmpty()) {
            return std::nullopt;
        }
        return PenaltyAnswer{reason};
    }
};

// One admin's Tallowmere: the whole window with its history file (and so its
// team database), loaded, its ban dialog scripted. `teamSection` goes into the
// settings file's [team] before the load (a team database on PostgreSQL).
struct AdminWindow
{
    static constexpr double Speed = 20.0;

    ScriptedDialogs dialogs;
    ScaledClock clock{Speed};
    QTemporaryDir keys;
    QTemporaryDir work;
    ScriptedAsker asker;
    // Declared last so that it is destroyed first, while the dialogs, clock, folders and asker it
    // was set up with still exist.
    std::unique_ptr<MainWindow> window;

    explicit AdminWindow(const QString& admin, const QString& teamSection = QString())
    {
        QFile ini(QDir(work.path()).filePath(QStringLiteral("tallowmere.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            // The extra text follows the admin line directly, so it must consist of whole
            // key=value lines to land in the same section.
            ini.write("[team]\r\nadmin=" + admin.toUtf8() + "\r\n" + teamSection.toUtf8());
            ini.close();
        }
        MainWindow::Setup setup;
        setup.keyFolder = keys.path();
        setup.workDir = work.path();
        setup.historyFile = QDir(work.path()).filePath(QStringLiteral("history/players.sqlite"));
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
        window->state().changeOptions([](Options& o) {
            o.clearrconnew = false;
            o.clearmessnew = false;
        });
        window->load();
        team().setAsker(&asker);
    }

    TeamBans& team() const { return *window->team(); }
    BanBook& book() const { return team().book(); }
    TeamDatabase& database() const { return team().database(); }
    PlayersTab& players() const { return window->players(); }
    FlexGrid& grid() const { return *players().msfplayers(); }
    RconLink& link() const { return window->link(); }

    // Matches both the name and the type T, at any depth below the window. A miss ends the whole
    // test program through qFatal, so callers can use the result without a null check.
    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }
    void settle() const
    {
        // Keeps processing events while it polls, for up to 60 seconds. On a timeout the macro
        // marks the test as failed but returns only from settle(), so the caller's next statements
        // still run.
        QTRY_VERIFY_WITH_TIMEOUT(!link().exchange().busy() && !link().exchange().boxesPending(),
                                 60000);
    }
    // Fills in the controls and clicks the button as a user would. Returning means only that the
    // link is idle, so a test that depends on the connection has to check it.
    void connectTo(quint16 port)
    {
        find<QComboBox>(QStringLiteral("comserver"))->setEditText(QStringLiteral("127.0.0.1"));
        find<QComboBox>(QStringLiteral("comport"))->setEditText(QString::number(port));
        find<PasswordBox>(QStringLiteral("txtPWD"))->setText(QStringLiteral("practice"));
        find<QPushButton>(QStringLiteral("cmdconnect"))->click();
        settle();
    }
    void populate()
    {
        players().cmdplypop_Click();
        settle();
    }
    // Selects the grid row of this GUID; false when none shows it.
    bool select(const QString& guid) const
    {
        // Starts at 1, so row 0 is never matched. Blanks around the cell's text are ignored, but
        // `guid` itself must come without them.
        for (int r = 1; r < grid().gridRows(); ++r) {
            if (grid().gridText(r, PlayerGrid::Guid).trimmed() == guid) {
                grid().setGridRow(r);
                return true;
            }
        }
        return false;
    }
    // Selects the grid row whose name holds `part`.
    bool selectName(const QString& part) const
    {
        // Takes the first row that contains the text, case-sensitively: "Ann" selects "Annabel" in
        // row 1 even when "Ann" stands in row 3.
        for (int r = 1; r < grid().gridRows(); ++r) {
            if (grid().gridText(r, PlayerGrid::Player).contains(part)) {
                grid().setGridRow(r);
                return true;
            }
        }
        return false;
    }
    // Compares as select() does but leaves the grid's current row alone.
    bool hasGuid(const QString& guid) const
    {
        for (int r = 1; r < grid().gridRows(); ++r) {
            if (grid().gridText(r, PlayerGrid::Guid).trimmed() == guid) {
                return true;
            }
        }
        return false;
    }
    // The message log, newest first.
    QStringList log() const
    {
        QStringList out;
        const QListWidget* list = find<QListWidget>(QStringLiteral("lstmessages"));
        for (int i = 0; i < list->count(); ++i) {
            out.append(list->item(i)->text());
        }
        return out;
    }
    bool logHas(const QString& part) const
    {
        // Held in one local list because both iterators must come from the same one; each call of
        // log() builds a new list.
        const QStringList lines = log();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&part](const QString& l) { return l.contains(part); });
    }
    void verifyNoUnexpectedBoxes() const
    {
        // The failure text lists the boxes one per line. A failure returns only from this
        // function, so it is best called last in a test.
        QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected().join(u'\n')));
    }
};
