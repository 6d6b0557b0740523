// The practice server's handling of one request datagram, through its own
// socket on 127.0.0.1 as tests and users reach it. Checked: what does not start
// with the four 0xFF bytes gets no answer; every answer is framed as the game
// frames it ("print" pieces no longer than the cut, one "statusResponse"); and
// afterwards the server still answers a plain "status".
//
// Input: the request datagram.
#include "practice-server/PracticeServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_practice_request: %s\n", what);
        std::abort();
    }
}

const QByteArray kOutOfBand(4, '\xff');
const QByteArray kPrint = kOutOfBand + "print\n";
const QByteArray kStatus = kOutOfBand + "statusResponse\n";
constexpr int kChunk = 1294;

QUdpSocket& client()
{
    static int argc = 1;
    static char name[] = "fuzz_practice_request";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QUdpSocket socket;
    static const bool bound = socket.bind(QHostAddress::LocalHost, 0);
    check(bound, "binding the client's socket");
    return socket;
}

void pumpUntil(const std::function<bool()>& done, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        check(waited.elapsed() < 5000, what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Sends one request and collects the answers the server's log says it sent.
QList<QByteArray> exchange(PracticeServer& server, const QStringList& log,
                           const QByteArray& request)
{
    QUdpSocket& socket = client();
    const QString peer = u"127.0.0.1:"_s + QString::number(socket.localPort()) + u' ';
    const qsizetype from = log.size();
    check(socket.writeDatagram(request, QHostAddress::LocalHost, server.port()) == request.size(),
          "sending the request");
    pumpUntil(
        [&] {
            for (qsizetype i = from; i < log.size(); ++i) {
                if (log.at(i).startsWith(peer + u"<-"_s)) {
                    return true;
                }
            }
            return false;
        },
        "the server never took the request");
    qsizetype sent = 0;
    for (qsizetype i = from; i < log.size(); ++i) {
        sent += log.at(i).startsWith(peer + u"-> ["_s) ? 1 : 0;
    }
    QList<QByteArray> answers;
    pumpUntil(
        [&] {
            while (socket.hasPendingDatagrams()) {
                answers.append(socket.receiveDatagram().data());
            }
            return answers.size() >= sent;
        },
        "answers the server sent never came");
    check(answers.size() == sent, "more answers than the server sent");
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray request(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    client();
    PracticeOptions options;
    options.password = QByteArrayLiteral("pw");
    options.chunkSize = kChunk;
    options.throttle = false;
    options.loadSeconds = 0;
    options.simulate = false;
    options.fillerDvars = 0;
    PracticeServer server(options);
    QStringList log;
    QObject::connect(&server, &PracticeServer::logged, [&log](const QString& l) { log << l; });
    check(server.listen(QHostAddress::LocalHost, 0), "listening");

    const QList<QByteArray> answers = exchange(server, log, request);
    if (!request.startsWith(kOutOfBand)) {
        check(answers.isEmpty(), "an answer to a datagram that is no request");
    }
    qsizetype statusAnswers = 0;
    for (const QByteArray& answer : answers) {
        if (answer.startsWith(kStatus)) {
            ++statusAnswers;
            continue;
        }
        check(answer.startsWith(kPrint), "an answer framed otherwise");
        check(answer.size() <= kPrint.size() + kChunk, "a printed piece longer than the cut");
    }
    check(statusAnswers == 0 || answers.size() == 1, "a status answer split or mixed");

    // Whatever it was asked, the server still answers.
    server.setPassword(QByteArrayLiteral("pw"));
    const QList<QByteArray> status = exchange(server, log, kOutOfBand + "rcon pw status");
    check(!status.isEmpty() && status.constFirst().startsWith(kPrint + "map:"),
          "no status after the request");
    return 0;
}
