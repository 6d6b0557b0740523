#pragma once

#include "common/Clock.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "support/OpenArenaServer.h"
#include "support/ScriptedDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window against the real engine. The engine takes a burst of ten rcon
// datagrams and then one a second, so these tests run on the real clock.
struct PeerWindow
{
    ScriptedDialogs dialogs;
    SteadyClock clock;
    QTemporaryDir keys;
    QTemporaryDir work;
    OpenArenaServer engine;
    // Holds references to the dialogs and clock above, so it is declared after them and must be
    // destroyed before them.
    std::unique_ptr<MainWindow> window;

    PeerWindow()
    {
        MainWindow::Setup setup;
        setup.keyFolder = keys.path();
        setup.workDir = work.path();
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
        window->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        window->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    }
    ~PeerWindow() { window.reset(); }

    // False (and the test skips) when the engine is not installed.
    bool startEngine()
    {
        if (OpenArenaServer::binaryPath().isEmpty()) {
            return false;
        }
        if (!engine.start()) {
            qWarning("%s\n%s", qPrintable(engine.errorString()),
                     engine.consoleOutput().constData());
            return false;
        }
        return true;
    }

    template <typename T> T* find(const QString& name) const
    {
        // Searches the whole widget tree. A wrong name ends the test program with a message, so
        // callers need no null check.
        T* w = window->findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }
    QString pane() const
    {
        return find<QPlainTextEdit>(QStringLiteral("txtoutput"))->toPlainText();
    }
    RconLink& link() const { return window->link(); }
    bool connected() const
    {
        return tagOf(find<QPushButton>(QStringLiteral("cmdconnect"))) == u"YES";
    }

    // What a click asked for has run, and the boxes it left have been shown.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!link().exchange().busy() && !link().exchange().boxesPending(),
                                 30000);
    }

    void connectWith(const QString& password)
    {
        find<QComboBox>(QStringLiteral("comserver"))->setEditText(QStringLiteral("127.0.0.1"));
        find<QComboBox>(QStringLiteral("comport"))->setEditText(QString::number(engine.port()));
        find<PasswordBox>(QStringLiteral("txtPWD"))->setText(password);
        find<QPushButton>(QStringLiteral("cmdconnect"))->click();
        // The click starts the connect; its questions run on the line.
        settle();
    }
};

// A macro because QSKIP and QVERIFY2 return from the function they stand in, so it belongs
// directly in a test slot. A missing engine skips; an installed one that does not start fails.
#define REQUIRE_ENGINE(peer)                                                                       \
    do {                                                                                           \
        if (OpenArenaServer::binaryPath().isEmpty()) {                                             \
            QSKIP("openarena-server is not installed (apt-get install openarena-server)");         \
        }                                                                                          \
        QVERIFY2((peer).startEngine(), "the engine did not start");                                \
    } while (false)
