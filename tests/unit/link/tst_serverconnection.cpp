// The connect sequence without a window: what it asks the server in which
// order, what it reads from which answer, and what it announces.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "state/SharedState.h"
#include "support/GameScript.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests talk over UDP to a responder on this machine whose answers come from m_game. A test
// first changes the script where needed, then calls connect(), then looks at the commands the game
// received, the shared state, the recorded outputs and the signals. The fixture is built anew
// before each test function and each table row.
class TestServerConnection : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{20.0};
    GameScript m_game;
    std::unique_ptr<UdpResponder> m_server;
    std::unique_ptr<RecordingOutputs> m_outputs;
    std::unique_ptr<SharedState> m_state;
    std::unique_ptr<RconLink> m_link;
    // Declared last, so it is destroyed first when the test object goes, before the link, the
    // state and the outputs it was built on.
    std::unique_ptr<ServerConnection> m_connection;

    // Runs connectTo() through OnLine::run on the link and hands back its result; a run that
    // yields no value counts as NoAnswer. The name hides QObject::connect inside this class, so
    // signal connections here have to be written with QObject:: in front.
    ServerConnection::Result connect(bool quiet = false)
    {
        return OnLine::run(*m_link,
                           [this, quiet] {
                               return m_connection->connectTo(
                                   u"127.0.0.1"_s, QString::number(m_server->port()), quiet);
                           })
            .value_or(ServerConnection::Result::NoAnswer);
    }

private Q_SLOTS:
    void init()
    {
        // Tests change the answers, the password and the query switch of the script, so it starts
        // afresh each time.
        m_game = GameScript();
        m_server = std::make_unique<UdpResponder>();
        // The handler looks at m_game when a request arrives, so changes a test makes after init()
        // still take effect.
        m_server->setHandler([this](const QByteArray& r) { return m_game(r); });
        m_outputs = std::make_unique<RecordingOutputs>();
        m_state = std::make_unique<SharedState>();
        m_link = std::make_unique<RconLink>(m_dialogs, m_clock);
        // The password the link will send. The test of a refused password changes the game's side
        // and leaves this one alone.
        m_link->setPasswordSource([] { return u"secret"_s; });
        // The link is also the receiver, so the connection ends with it. The text the link puts
        // out lands in the recorded pane, where the tests look for it.
        QObject::connect(m_link.get(), &RconLink::outputText, m_link.get(),
                         [this](const QString& t) { m_outputs->AddOutputText(t); });
        m_connection = std::make_unique<ServerConnection>(*m_link, *m_state, *m_outputs);
    }
    void cleanup()
    {
        // A dialog that no test announced with expect() fails here, so a test which shows one must
        // announce it before connecting.
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        m_dialogs.reset();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text"); // empty: accepted
        // One text serves for any of the three fields being empty; it does not say which.
        const QString fields = u"Please provide all fields, Server, Port and password"_s;
        const QString badPort = u"The port must be a whole number from 1 to 65535"_s;
        QTest::newRow("all there") << u"10.0.0.1"_s << u"28960"_s << u"pw"_s << QString();
        QTest::newRow("no server") << QString() << u"28960"_s << u"pw"_s << fields;
        QTest::newRow("no port") << u"h"_s << QString() << u"pw"_s << fields;
        QTest::newRow("no password") << u"h"_s << u"28960"_s << QString() << fields;
        QTest::newRow("port 0") << u"h"_s << u"0"_s << u"pw"_s << badPort;
        // The highest port is still accepted and the next number refused; with port 0 refused
        // above, both ends of the range are covered.
        QTest::newRow("port 65535") << u"h"_s << u"65535"_s << u"pw"_s << QString();
        QTest::newRow("port 65536") << u"h"_s << u"65536"_s << u"pw"_s << badPort;
        QTest::newRow("port in words") << u"h"_s << u"abc"_s << u"pw"_s << badPort;
        QTest::newRow("negative port") << u"h"_s << u"-1"_s << u"pw"_s << badPort;
    }
    void refusals()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(QString, text);
        // Called on the class, without a link or a server: the fields can be checked before
        // anything is sent. No value means they are accepted.
        const auto refusal = ServerConnection::refusal(server, port, password);
        QCOMPARE(refusal ? refusal->text : QString(), text);
        if (refusal) {
            QCOMPARE(refusal->title, u"Error..."_s);
            QCOMPARE(refusal->icon, DialogService::Icon::Exclamation);
        }
    }

    void passwordRefusals_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("refused");
        QTest::newRow("game") << u"Invalid password.\r\n"_s << true;
        QTest::newRow("older engine") << u"Bad rconpassword.\r\n"_s << true;
        // The wording must be recognised in any case and also without a line end.
        QTest::newRow("older engine in capitals") << u"BAD RCONPASSWORD"_s << true;
        QTest::newRow("game, none set")
            << u"The server must set 'rcon_password' for clients to use 'rcon'.\r\n"_s << true;
        QTest::newRow("older engine, none set")
            << u"No rconpassword set on the server.\n"_s << true;
        QTest::newRow("status table") << u"map: mp_toujane\r\nnum score ping\r\n"_s << false;
        // Silence is not a refusal. An empty reply has to stay apart from a wrong password, as the
        // connect sequence reports the two with different results.
        QTest::newRow("no answer") << QString() << false;
    }
    void passwordRefusals()
    {
        QFETCH(QString, reply);
        QFETCH(bool, refused);
        QCOMPARE(ServerConnection::passwordRefused(reply), refused);
    }

    void asksInOrderAndAnnouncesWhatTheServerTold()
    {
        // The signals are sent while connect() runs, so the spies have to be in place before it.
        QSignalSpy made(m_state.get(), &SharedState::connectionMade);
        QSignalSpy rotation(m_connection.get(), &ServerConnection::rotationRead);
        QSignalSpy files(m_connection.get(), &ServerConnection::cfgFilesRead);
        QSignalSpy done(m_connection.get(), &ServerConnection::startupQueriesDone);
        QCOMPARE(connect(), ServerConnection::Result::Connected);
        // The order is fixed: status comes first because it decides whether the password and the
        // server are good, then the rotation and the file list.
        QCOMPARE(m_game.commands,
                 (QList<QByteArray>{"status", "dvarlist sv_maprotation", "fdir *.cfg"}));
        // The query is recorded apart from the commands. Its first copy was answered, so no other
        // was sent.
        QCOMPARE(m_game.queries.size(), 1);
        QVERIFY(m_state->connected());
        QCOMPARE(m_state->server(), u"127.0.0.1"_s);
        QCOMPARE(made.count(), 1);
        QCOMPARE(rotation.count(), 1);
        QCOMPARE(rotation.at(0).at(0).toString(),
                 u"gametype tdm map mp_toujane gametype dm map mp_decoy"_s);
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.at(0).at(0).toStringList(), (QStringList{u"match"_s, u"server"_s}));
        QCOMPARE(done.count(), 1);
        QCOMPARE(m_outputs->log, QStringList{u"Connected to server 127.0.0.1:"_s +
                                             QString::number(m_server->port())});
        QVERIFY(
            m_outputs->pane.contains(u"Server running game mode [tdm] on map [mp_toujane]\r\n"_s));
        // The status answer shows in the pane (capture was not raised for it).
        QVERIFY(m_outputs->pane.contains(u"map: mp_toujane"_s));
        QVERIFY(!m_link->capturingNow());
        // The progress text is empty again at the end, while the recorded list still shows that it
        // began with the status question.
        QVERIFY(m_outputs->progressText.isEmpty());
        QCOMPARE(m_outputs->progress.at(0).first, u"Asking server for status"_s);
    }

    void rotationIsReadFromItsOwnLine_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QString>("rotation");
        // This name begins with the wanted one, so a plain search would return the decoy map when
        // its line comes first.
        const QByteArray current = "S     A sv_maprotationcurrent \"map mp_decoy\"\n";
        const QByteArray own = "S     A sv_maprotation \"gametype tdm map mp_toujane\"\n";
        QTest::newRow("the rest of the rotation listed first")
            << current + own << u"gametype tdm map mp_toujane"_s;
        QTest::newRow("listed after it") << own + current << u"gametype tdm map mp_toujane"_s;
        QTest::newRow("in capitals, as the game names it")
            << QByteArray("S     A sv_mapRotationCurrent \"map mp_decoy\"\n"
                          "S     A sv_mapRotation \"map mp_toujane\"\n")
            << u"map mp_toujane"_s;
        // Only the longer name is listed. The rotation is then empty, and the decoy must not stand
        // in for it.
        QTest::newRow("not listed") << current << QString();
        // A value without its closing quote may be incomplete, so it is dropped and the rotation
        // is empty.
        QTest::newRow("no closing quote")
            << QByteArray("S     A sv_maprotation \"map mp_toujane\n") << QString();
    }
    void rotationIsReadFromItsOwnLine()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QString, rotation);
        // Replaces the scripted answer to this one command and leaves the others as they are. The
        // total line ends the listing as the game does.
        m_game.answers["dvarlist sv_maprotation"] = listing + "\n1375 total dvars\n";
        QSignalSpy read(m_connection.get(), &ServerConnection::rotationRead);
        QCOMPARE(connect(), ServerConnection::Result::Connected);
        // The signal comes once even when the rotation is empty, so a listener can rely on it to
        // clear an older one.
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.at(0).at(0).toString(), rotation);
    }

    void noQueryAnswerEndsTheQuestionsButStaysConnected()
    {
        // The game still answers commands but not the query. The sequence stops after the status
        // command, so the rotation and the file list are never asked for, yet the result is
        // Connected.
        m_game.answerQuery = false;
        QSignalSpy rotation(m_connection.get(), &ServerConnection::rotationRead);
        QSignalSpy done(m_connection.get(), &ServerConnection::startupQueriesDone);
        QCOMPARE(connect(), ServerConnection::Result::Connected);
        QCOMPARE(m_game.commands, QList<QByteArray>{"status"});
        // The three copies of the query carry one word: an answer to any is its answer.
        QCOMPARE(m_game.queries.size(), 3);
        QCOMPARE(QSet<QByteArray>(m_game.queries.cbegin(), m_game.queries.cend()).size(), 1);
        QVERIFY(m_state->connected());
        QCOMPARE(rotation.count(), 0);
        // A connection can be made without this signal, so code that must run after every connect
        // cannot wait for it.
        QCOMPARE(done.count(), 0);
        QVERIFY(!m_link->capturingNow());
        QVERIFY(m_outputs->progressText.isEmpty());
    }

    void refusedPasswordClosesTheSocket()
    {
        // The link goes on sending "secret", which the game now refuses.
        m_game.password = "other";
        QSignalSpy made(m_state.get(), &SharedState::connectionMade);
        m_dialogs.expect(u"No connection"_s);
        QCOMPARE(connect(), ServerConnection::Result::PasswordRefused);
        QVERIFY(!m_link->isOpen());
        QVERIFY(!m_state->connected());
        // A refused password leaves no trace of a connection: the link is closed, the state
        // unchanged, nothing announced and no line logged.
        QCOMPARE(made.count(), 0);
        QVERIFY(m_outputs->log.isEmpty());
    }

    void silentServerIsNotConnected()
    {
        m_game.answers[QByteArrayLiteral("status")] = QByteArray(); // stays silent
        QSignalSpy made(m_state.get(), &SharedState::connectionMade);
        // The dialog differs from the one for a refused password, though both end with a closed
        // link and no announcement.
        m_dialogs.expect(u"No response"_s);
        QCOMPARE(connect(), ServerConnection::Result::NoAnswer);
        QVERIFY(!m_link->isOpen());
        QVERIFY(!m_state->connected());
        QCOMPARE(made.count(), 0);
        QVERIFY(m_outputs->log.isEmpty());
        // The status command was sent five times in all before the server was given up.
        QCOMPARE(m_game.commands.size(), 5);
    }

    void fileListWithoutLineFeedIsLogged()
    {
        // The answer names a file but has no line feed, so it is not taken as a listing. The
        // server counts as having no files, and the connection stays.
        m_game.answers[QByteArrayLiteral("fdir *.cfg")] = "/server.cfg";
        QSignalSpy files(m_connection.get(), &ServerConnection::cfgFilesRead);
        QCOMPARE(connect(), ServerConnection::Result::Connected);
        QCOMPARE(m_outputs->log.last(), u"Server has no CFG files - Disabling fields..."_s);
        // The signal is sent with an empty list rather than left out, so a listener learns that
        // there is nothing to offer.
        QCOMPARE(files.count(), 1);
        QVERIFY(files.at(0).at(0).toStringList().isEmpty());
    }

    void startingUpShowsNoProgress()
    {
        // The connect at start-up is the quiet one.
        QCOMPARE(connect(true), ServerConnection::Result::Connected);
        // Progress may still be recorded on a quiet connect, as long as its text is empty; what
        // must not appear is a message.
        for (const auto& step : m_outputs->progress) {
            QVERIFY2(step.first.isEmpty(), qPrintable(step.first));
        }
    }

    void disconnectClosesAndAnnounces()
    {
        QCOMPARE(connect(), ServerConnection::Result::Connected);
        // Watched from after the connect, so the count covers only what disconnect() announces.
        QSignalSpy ended(m_state.get(), &SharedState::connectionEnded);
        // Like connect(), this is the connection's own method and not the one of QObject. It
        // closes the link as well as changing the state.
        m_connection->disconnect();
        QVERIFY(!m_link->isOpen());
        QVERIFY(!m_state->connected());
        QCOMPARE(ended.count(), 1);
        // Ending what is not there announces nothing.
        m_connection->disconnect();
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
