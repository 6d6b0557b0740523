#pragma once

#include "common/Clock.h"
#include "link/RconLink.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window on a fast clock with scripted boxes, next to a UDP responder
// on 127.0.0.1 that plays the game server.
struct WindowFixture
{
    static constexpr double Speed = 20.0;

    ScriptedDialogs dialogs;
    ScaledClock clock{Speed};
    UdpResponder server;
    // The key that protects stored passwords: never the real user's.
    QTemporaryDir keys;
    std::unique_ptr<MainWindow> window;

    WindowFixture() : window(std::make_unique<MainWindow>(dialogs, clock, keys.path())) {}
    // A window that shares its password key with an earlier run.
    explicit WindowFixture(const QString& keyFolder)
        : window(std::make_unique<MainWindow>(dialogs, clock, keyFolder))
    {}

    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }

    RconLink& link() const { return window->link(); }
    Session& session() const { return window->session(); }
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
        QVERIFY(link().open(QStringLiteral("127.0.0.1"), server.port()).isEmpty());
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
