// A first meeting with a real engine: Debian's openarena-server, the ioquake3 dedicated
// server, answers the same connectionless protocol as the game. Checks the public query, an
// rcon command, the wrong-password refusal and a long answer in several datagrams, and
// prints what the engine sent so that the log records its exact answers.

#include "support/OpenArenaServer.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

namespace {

// The constructor repeats the byte, giving four 0xff bytes, the mark of a connectionless packet in
// this protocol. It must stay above Header, since constants in one file are initialised in the
// order they are written.
const QByteArray OutOfBand(4, '\xff');
// Ten bytes: the four marker bytes and the six of "print\n". Rcon answers repeat it in each
// datagram, so a long answer carries it several times.
const QByteArray Header = OutOfBand + "print\n";

// Makes an answer readable in the log: a newline becomes a visible \n plus a real line break,
// printable ASCII stays, and other bytes become two hex digits, so 7 gives \x07. A backslash
// passes unchanged, which keeps info strings legible.
QByteArray shown(const QByteArray& bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        // Where char is signed, 0xff would be -1 and would not come out as two hex digits.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n')
            text += "\\n\n";
        else if (b >= 32 && b < 127)
            text += c;
        else
            text += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    return text;
}

} // namespace

class OpenArenaSmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void answersGetstatus();
    void answersRconWithThePassword();
    void refusesAWrongPassword();
    void sendsCvarlistInSeveralDatagrams();

private:
    void send(const QByteArray& text);
    QByteArray printed() const;

    OpenArenaServer m_server;
    QUdpSocket m_socket;
    QList<QByteArray> m_received;
};

void OpenArenaSmokeTest::initTestCase()
{
    // A skip here, before the first test, skips the tests of the whole class.
    if (OpenArenaServer::binaryPath().isEmpty())
        QSKIP("openarena-server is not installed (apt-get install openarena-server); "
              "the real-engine tests do not run");
    QVERIFY2(m_server.start(),
             qPrintable(m_server.errorString() + QLatin1Char('\n') +
                        QString::fromLatin1(m_server.consoleOutput().right(4000))));
    // Port 0 lets the system pick a free port, and the loopback address keeps the socket local.
    QVERIFY(m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
        // One signal may stand for several datagrams, so the queue is emptied each time. They are
        // stored separately because the tests count them and check each header.
        while (m_socket.hasPendingDatagrams())
            m_received.append(m_socket.receiveDatagram().data());
    });
}

void OpenArenaSmokeTest::init()
{
    // Without this, the waits for exactly one datagram would count answers to an earlier test.
    m_received.clear();
}

void OpenArenaSmokeTest::cleanupTestCase()
{
    m_server.stop();
}

void OpenArenaSmokeTest::send(const QByteArray& text)
{
    // Returns without waiting. The answer comes back to the same socket, and only a running event
    // loop, as in the QTRY macros, moves it into m_received.
    m_socket.writeDatagram(OutOfBand + text, m_server.address(), m_server.port());
}

QByteArray OpenArenaSmokeTest::printed() const
{
    QByteArray text;
    // Joins the pieces in order of arrival, so text split between two datagrams can still be
    // matched. Ten bytes are cut from each unchecked, which is why the rcon tests check the header
    // themselves.
    for (const QByteArray& datagram : m_received)
        text += datagram.mid(Header.size());
    return text;
}

void OpenArenaSmokeTest::answersGetstatus()
{
    send("getstatus");
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 1, 5000);
    const QByteArray answer = m_received.first();
    qInfo().noquote() << "getstatus answer:\n" << shown(answer);
    QVERIFY(answer.startsWith(OutOfBand + "statusResponse\n\\"));
    const QList<QByteArray> lines = answer.mid(OutOfBand.size()).split('\n');
    const QByteArray info = lines.value(1);
    QVERIFY(info.contains("\\mapname\\" + m_server.options().map.toLatin1()));
    QVERIFY(info.contains("\\sv_maxclients\\"));
    QVERIFY(info.contains("\\g_gametype\\"));
    QVERIFY(info.contains("\\sv_hostname\\"));
    for (const QString& bot : m_server.options().bots)
        QVERIFY(answer.contains(" \"" + bot.toLatin1() + "\"\n"));
}

void OpenArenaSmokeTest::answersRconWithThePassword()
{
    send("rcon " + m_server.password() + " status");
    // The blank line at the end marks a complete table, however many datagrams it took.
    QTRY_VERIFY_WITH_TIMEOUT(printed().endsWith("\n\n"), 5000);
    qInfo().noquote() << "status answer:\n" << shown(m_received.first());
    for (const QByteArray& datagram : std::as_const(m_received))
        QVERIFY(datagram.startsWith(Header));
    const QByteArray text = printed();
    QVERIFY(text.startsWith("map: " + m_server.options().map.toLatin1() + '\n'));
    QVERIFY(text.contains("\ncl score ping name "));
    for (const QString& bot : m_server.options().bots)
        QVERIFY(text.contains(bot.toLatin1()));
}

void OpenArenaSmokeTest::refusesAWrongPassword()
{
    // The prefix guarantees a password different from the real one, whatever that is.
    send("rcon not" + m_server.password() + " status");
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 1, 5000);
    qInfo().noquote() << "wrong password answer:" << shown(m_received.first());
    QCOMPARE(m_received.first(), Header + "Bad rconpassword.\n");
}

void OpenArenaSmokeTest::sendsCvarlistInSeveralDatagrams()
{
    send("rcon " + m_server.password() + " cvarlist");
    QTRY_VERIFY_WITH_TIMEOUT(printed().contains(" total cvars\n"), 5000);
    // This line follows the cvar total and may arrive in a later datagram, so it gets its own
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(printed().endsWith(" cvar indexes\n"), 2000);
    QByteArray sizes;
    for (const QByteArray& datagram : std::as_const(m_received)) {
        QVERIFY(datagram.startsWith(Header));
        sizes += QByteArray::number(datagram.size()) + ' ';
    }
    qInfo().noquote() << "cvarlist datagram sizes (header included):" << sizes;
    qInfo().noquote() << "cvarlist ends with:" << shown(printed().right(120));
    QVERIFY(m_received.size() > 1);
}

QTEST_GUILESS_MAIN(OpenArenaSmokeTest)
#include "OpenArenaSmokeTest.moc"
