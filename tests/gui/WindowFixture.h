#pragma once

#include "common/Clock.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window on a fast clock with scripted boxes, next to a UDP responder
// on 127.0.0.1 that plays the game server. Its settings file, logs and player
// list go to a folder of its own.
struct WindowFixture
{
    static constexpr double Speed = 20.0;

    ScriptedDialogs dialogs;
    ScaledClock clock{Speed};
    UdpResponder server;
    // The key that protects stored passwords: never the real user's.
    QTemporaryDir keys;
    QTemporaryDir ownWork;
    QString workDir;
    std::unique_ptr<MainWindow> window;

    struct Options
    {
        QString keyFolder;
        QString workDir;
        bool deferTabs = false;
        QString windowStateFile;
        QString historyFile;
    };

    WindowFixture() : WindowFixture(QString(), QString()) {}
    explicit WindowFixture(const Options& options) : workDir(options.workDir)
    {
        if (workDir.isEmpty()) {
            workDir = ownWork.path();
        }
        MainWindow::Setup setup;
        setup.keyFolder = options.keyFolder.isEmpty() ? keys.path() : options.keyFolder;
        setup.workDir = workDir;
        setup.deferTabs = options.deferTabs;
        setup.windowStateFile = options.windowStateFile;
        setup.historyFile = options.historyFile;
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
    }
    // A window that shares its password key, its working folder or both with an
    // earlier run (empty: its own).
    WindowFixture(const QString& keyFolder, const QString& work,
                  std::unique_ptr<RconLink> customLink = nullptr)
        : workDir(work.isEmpty() ? ownWork.path() : work)
    {
        MainWindow::Setup setup;
        setup.keyFolder = keyFolder.isEmpty() ? keys.path() : keyFolder;
        setup.workDir = workDir;
        setup.link = std::move(customLink);
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
    }

    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }

    RconLink& link() const { return window->link(); }
    // Waits until the line has nothing running or waiting and every box an
    // operation left has been shown: what a click asked for has happened.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!link().exchange().busy() && !link().exchange().boxesPending(),
                                 60000);
    }
    SharedState& state() const { return window->state(); }
    Outputs& outputs() const { return window->outputs(); }
    QString filePath(const QString& name) const { return QDir(workDir).filePath(name); }
    QString pane() const
    {
        return find<QPlainTextEdit>(QStringLiteral("txtoutput"))->toPlainText();
    }

    // Opens the socket towards the responder the way the connection row does.
    void openTowardsServer(const QString& password = QStringLiteral("secret"))
    {
        find<QComboBox>(QStringLiteral("comserver"))->setEditText(QStringLiteral("127.0.0.1"));
        find<QComboBox>(QStringLiteral("comport"))->setEditText(QString::number(server.port()));
        find<QLineEdit>(QStringLiteral("txtPWD"))->setText(password);
        const auto opened = OnLine::run(
            link(), [this] { return link().open(QStringLiteral("127.0.0.1"), server.port()); });
        QVERIFY(opened && opened->isEmpty());
    }

    // Wall milliseconds between two received datagrams, as clock milliseconds.
    qint64 clockGap(int a, int b) const
    {
        return static_cast<qint64>(
            static_cast<double>(server.received()[b].atMs - server.received()[a].atMs) * Speed);
    }

    void verifyNoUnexpectedBoxes() const
    {
        QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected().join(u'\n')));
    }
};
