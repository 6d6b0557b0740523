#pragma once

#include "common/Clock.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/maps/MapsTab.h"
#include "ui/messages/MessagesTab.h"
#include "ui/misc/MiscTab.h"
#include "ui/modes/ModesTab.h"
#include "ui/other/OtherTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/server/ServerTab.h"
#include "ui/weapons/WeaponsTab.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <type_traits>

// The connection row as a tab reads it, without the main window.
struct FakeConnectionRow final : ConnectionRowView
{
    QString server = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("28960");
    QString serverText() const override { return server; }
    QString portText() const override { return port; }
};

// One tab on its own: the shared state, recorded outputs, scripted boxes and the
// fast clock, next to a UDP responder on 127.0.0.1 that plays the game server.
// A connection is made the way the connect sequence ends (socket open, state
// connected) without its questions to the server.
template <typename Tab> struct TabFixture
{
    static constexpr double Speed = 20.0;

    ScriptedDialogs dialogs;
    ScaledClock clock{Speed};
    UdpResponder server;
    QTemporaryDir keys;
    QTemporaryDir work;
    RecordingOutputs outputs;
    SharedState state;
    RconLink link{dialogs, clock};
    CommandRunner runner{link, state, outputs, dialogs};
    ServerConnection connection{link, state, outputs};
    FakeConnectionRow row;
    IniFile ini{QDir(work.path()).absoluteFilePath(IniFile::kFileName.toString())};
    PasswordProtector protector{keys.path()};
    QString password = QStringLiteral("secret");
    std::unique_ptr<Tab> tab;

    TabFixture()
    {
        link.setPasswordSource([this] { return password; });
        QObject::connect(&link, &RconLink::outputText, &link,
                         [this](const QString& text) { outputs.AddOutputText(text); });
        tab = std::make_unique<Tab>(services(std::type_identity<Tab>{}));
    }
    ~TabFixture()
    {
        link.abandonWaits();
        tab.reset();
    }

    // Each tab with the services it asks for, out of the fixture's.
    ServerTab::Services services(std::type_identity<ServerTab>)
    {
        return {
            .link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner};
    }
    ModesTab::Services services(std::type_identity<ModesTab>)
    {
        return {
            .link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner};
    }
    MapsTab::Services services(std::type_identity<MapsTab>)
    {
        return {
            .link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner};
    }
    WeaponsTab::Services services(std::type_identity<WeaponsTab>)
    {
        return {
            .link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner};
    }
    OtherTab::Services services(std::type_identity<OtherTab>)
    {
        return {
            .link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner};
    }
    MiscTab::Services services(std::type_identity<MiscTab>)
    {
        return {.link = link,
                .state = state,
                .dialogs = dialogs,
                .runner = runner,
                .connection = connection};
    }
    PlayersTab::Services services(std::type_identity<PlayersTab>)
    {
        return {.link = link,
                .state = state,
                .outputs = outputs,
                .dialogs = dialogs,
                .clock = clock,
                .connection = connection,
                .row = row,
                .workDir = work.path()};
    }
    MessagesTab::Services services(std::type_identity<MessagesTab>)
    {
        return {.link = link,
                .state = state,
                .outputs = outputs,
                .dialogs = dialogs,
                .clock = clock,
                .ini = ini};
    }

    template <typename T> T* find(const QString& name) const
    {
        T* w = tab->template findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }

    // Connected to the responder (or another server on 127.0.0.1), as after a
    // connect that went through.
    void connectToServer(quint16 port = 0)
    {
        row.server = QStringLiteral("127.0.0.1");
        row.port = QString::number(port ? port : server.port());
        const auto opened = OnLine::run(link, [this] {
            return link.open(row.server, static_cast<quint16>(row.port.toUInt()));
        });
        QVERIFY(opened && opened->isEmpty());
        state.setConnected(row.server, row.port);
    }
    void disconnect() { connection.disconnect(); }

    // Waits until the line has nothing running or waiting and every box an
    // operation left has been shown: what a click asked for has happened.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!link.exchange().busy() && !link.exchange().boxesPending(), 60000);
    }

    QString filePath(const QString& name) const { return QDir(work.path()).filePath(name); }

    void verifyNoUnexpectedBoxes() const
    {
        QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected().join(u'\n')));
    }

    // What every test leaves behind: no box shown that it did not expect nor one
    // it expected and never came, every exchange flag lowered (a flag left up
    // holds the timers back or swallows the next answer) and the progress
    // window closed.
    void verifyQuiescent() const
    {
        // An operation a test started may still be ending (a broadcast's
        // answer, the log line after it): it must end, and leave all lowered.
        settle();
        verifyNoUnexpectedBoxes();
        QCOMPARE(dialogs.pending(), 0);
        QVERIFY(!link.capturingNow());
        QVERIFY(!link.exchange().busy());
        QVERIFY2(outputs.progressText.isEmpty(), qPrintable(outputs.progressText));
    }
};
