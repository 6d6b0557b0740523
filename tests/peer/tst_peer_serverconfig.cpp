// The server-configuration tabs against Debian's openarena-server. The engine
// has no "dvarlist" (its variables are cvars), so a populate gets an answer
// that lists nothing; map restarts and game-type sets are commands it knows.
#include "peer/PeerWindow.h"
#include "serverconfig/ServerSettings.h"
#include "support/OnLine.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/maps/MapsTab.h"
#include "ui/modes/ModesTab.h"
#include "ui/server/ServerTab.h"
#include "ui/windows/ProgressWindow.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace ServerSettings;

class TestPeerServerConfig : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeerWindow> m_peer;

    ServerTab& server() const { return m_peer->window->server(); }
    // What the engine printed for one console command, read with capture on.
    QString ask(const QString& command) const
    {
        RconLink& link = m_peer->link();
        const RaisedFlag capture = link.capturing();
        const auto answer =
            OnLine::run(link, [&link, command] { return link.sendinfo(command, true); });
        return answer ? answer->collapsed() : QString();
    }
    // What a click asked for has happened: the line holds nothing and every
    // box the operation left has been shown.
    void settle() const
    {
        const Exchange& line = m_peer->link().exchange();
        QTRY_VERIFY_WITH_TIMEOUT(!line.busy() && !line.boxesPending(), 60000);
    }
    int engineCount(const QByteArray& text) const
    {
        return static_cast<int>(m_peer->engine.consoleOutput().count(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_peer = std::make_unique<PeerWindow>();
        REQUIRE_ENGINE(*m_peer);
        m_peer->connectWith(QString::fromLatin1(m_peer->engine.password()));
        QVERIFY(m_peer->connected());
    }
    void cleanupTestCase() { m_peer.reset(); }
    void cleanup()
    {
        QVERIFY2(m_peer->dialogs.unexpected().isEmpty(),
                 qPrintable(m_peer->dialogs.unexpected().join(u'\n')));
        QVERIFY(!m_peer->link().capturingNow());
        QVERIFY(!m_peer->window->link().exchange().busy());
        QVERIFY(!m_peer->window->progress().isVisible());
    }

    void populateMeetsAServerWithoutDvarlist()
    {
        const QString listed = ask(u"dvarlist sv_*"_s);
        QVERIFY2(!listed.contains(u"sv_hostname \""_s), qPrintable(listed));
        qobject_cast<QLineEdit*>(server().settingControl(ServerField::Name).widget())
            ->setText(u"typed"_s);
        auto* killcam =
            qobject_cast<TaggedCheckBox*>(server().settingControl(ServerField::KillCam).widget());
        killcam->setValue(1);
        auto* outputs = dynamic_cast<MainOutputs*>(&m_peer->window->outputs());
        const qsizetype logged = outputs->messageLines().size();
        server().cmdservpop_Click();
        settle();
        // Every question was answered, listing nothing: nothing was read, so
        // every field keeps what it shows and its flag, and one line says so.
        QCOMPARE(server().settingControl(ServerField::Name).value(), u"typed"_s);
        QVERIFY(server().settingControl(ServerField::Name).changed());
        QCOMPARE(killcam->value(), 1);
        QVERIFY(killcam->dataChanged());
        QVERIFY(m_peer->dialogs.boxes().isEmpty());
        QCOMPARE(outputs->messageLines().size(), logged + 1);
        QVERIFY(outputs->messageLines().constFirst().contains(
            u"Server Populate: the server sent no value for sv_hostname, "_s));
    }

    void programGoesOnAfterwards()
    {
        const qsizetype before = m_peer->pane().size();
        RconLink& link = m_peer->link();
        QVERIFY(OnLine::run(link, [&link]() -> QCoro::Task<void> {
            co_await link.sendinfo(u"status"_s);
            co_await link.WaitSeconds(1);
        }));
        const QString shown = m_peer->pane().mid(before);
        QVERIFY2(shown.contains(m_peer->engine.options().bots.constFirst()), qPrintable(shown));
    }

    void mapRestartReachesTheEngine()
    {
        const int before = engineCount("Game Initialization");
        QElapsedTimer wall;
        wall.start();
        m_peer->window->maps().commmap_restart_Click();
        // Sent once; done when the engine answers, once it has restarted.
        QVERIFY(wall.elapsed() < 1000);
        QTRY_VERIFY_WITH_TIMEOUT(engineCount("Game Initialization") > before, 15000);
        settle();
    }

    // A set asked for while the restart holds the line goes out after the
    // engine has answered the restart, and is applied.
    void setRightAfterMapRestart()
    {
        QStringList answered;
        const QMetaObject::Connection taken = QObject::connect(
            &m_peer->link(), &RconLink::answerTaken,
            [&answered](const QString& command, const QString&) { answered.append(command); });
        QTimer::singleShot(0, m_peer->window.get(), [this] {
            m_peer->find<QComboBox>(u"comdirect"_s)->setEditText(u"set tm_probe 7"_s);
            m_peer->window->console().cmdsend_Click();
        });
        m_peer->window->maps().commmap_restart_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_peer->link().exchange().busy(), 20000);
        QObject::disconnect(taken);
        // The restart's answer came before the set went out.
        QCOMPARE(answered, (QStringList{u"map_restart"_s, u"set tm_probe 7"_s}));
        const QString value = ask(u"tm_probe"_s);
        QVERIFY2(value.contains(u"is:\"7"_s), qPrintable(value));
        auto* outputs = dynamic_cast<MainOutputs*>(&m_peer->window->outputs());
        const QStringList lines = outputs->messageLines(); // newest first
        const auto at = [&lines](const QString& text) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines.at(i).endsWith(u' ' + text)) {
                    return i;
                }
            }
            return qsizetype(-1);
        };
        QVERIFY(at(u"Map Restart"_s) >= 0);
        QVERIFY(at(u"set tm_probe 7"_s) >= 0);
        QVERIFY(at(u"set tm_probe 7"_s) < at(u"Map Restart"_s));
    }

    void gameTypeSetReachesTheEngine()
    {
        // Deathmatch, whose restart the engine answers when it has reloaded.
        m_peer->window->modes().cmdcod_Click(3);
        QCOMPARE(m_peer->dialogs.boxes().size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ask(u"g_gametype"_s).contains(u"\"dm"_s), 20000);
    }

    // The engine ends a command line at an unquoted "//": a say with a web
    // address goes in double quotes and reaches the players whole.
    void sayWithAWebAddressReachesThePlayersWhole()
    {
        // Sent bare, the engine keeps only what comes before the comment.
        RconLink& link = m_peer->link();
        QVERIFY(OnLine::run(
            link, [&link] { return link.sendinfo(u"say bare http://clan.example/bare"_s, true); }));
        QTRY_VERIFY_WITH_TIMEOUT(engineCount("bare http:") > 0, 10000);
        QCOMPARE(engineCount("clan.example/bare"), 0);

        m_peer->dialogs.expectInput(u"visit http://clan.example/x"_s);
        m_peer->find<QPushButton>(u"cmdmessage"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_peer->link().exchange().busy(), 10000);
        QCOMPARE(m_peer->dialogs.pending(), 0);
        // The broadcast the engine prints for its players.
        QTRY_VERIFY_WITH_TIMEOUT(engineCount("visit http://clan.example/x") > 0, 10000);
        QVERIFY2(m_peer->pane().contains(u"http://clan.example/x"_s), qPrintable(m_peer->pane()));
    }
};

QTEST_MAIN(TestPeerServerConfig)
#include "tst_peer_serverconfig.moc"
