// The arrival path of the link as the program runs it: datagrams leave a socket
// of the target's on 127.0.0.1, from the server's own address and port or from a
// stranger's, towards a link opened for that server, and the target waits until
// the link has judged each one. Checked: only a datagram from the server that
// starts with the four 0xFF bytes gets in; only the header at its start is
// removed; the status query's answer is never taken for the command's; the
// reply stays within its bound; the "Truncated data" box never opens
// while datagrams are being read off the socket, and never two at once.
//
// Input: records of one flag byte, a two-byte length and that many bytes.
// Flags: 1 sent by a stranger, 2 capture on, 4 padded past the receive buffer,
// 8 the reply first filled to near its bound (first record only).
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/DialogService.h"
#include "link/RconLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_arrival: %s\n", what);
        std::abort();
    }
}

class WatchingDialogs final : public DialogService
{
public:
    const RconLink* link = nullptr;
    int open = 0;
    int shown = 0;

    Answer msgBox(const QString&, Buttons, Icon, const QString& title) override
    {
        check(title == u"Truncated data"_s, "a box other than \"Truncated data\"");
        check(link && !link->isReading(), "a box opened while the socket was being read");
        check(open == 0, "two boxes at once");
        ++open;
        ++shown;
        --open;
        return Answer::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        check(false, "an input box");
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&) override
    {
        check(false, "a save dialog");
        return {};
    }
};

// What one datagram adds to the reply, stated apart from the link's code.
QString rawText(const QByteArray& kept)
{
    const QByteArray header = QByteArray(4, '\xff') + "print\n";
    return Cp1252::decode(kept.startsWith(header) ? kept.mid(header.size()) : kept);
}

QString expectedText(const QByteArray& kept, bool capture)
{
    const QByteArray header = QByteArray(4, '\xff') + "print\n";
    const QString text = Cp1252::decode(kept.startsWith(header) ? kept.mid(header.size()) : kept);
    QString out;
    for (const QChar c : text) {
        if (capture && c == u' ' && out.endsWith(u' ')) {
            continue;
        }
        if (!capture && c == u'\n') {
            out += u'\r';
        }
        out += c;
    }
    return out;
}

// The link with its arrival steps' state open to the checks.
class FuzzLink final : public RconLink
{
public:
    using RconLink::answerArrived;
    using RconLink::answerEnded;
    using RconLink::answerSoFar;
    using RconLink::expectAnswer;
    using RconLink::RconLink;
    using RconLink::seedAnswer;
    using RconLink::setCapture;
};

void pumpUntil(const std::function<bool()>& done, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        check(waited.elapsed() < 5000, what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct Rig
{
    SteadyClock clock;
    WatchingDialogs dialogs;
    QUdpSocket server;
    QUdpSocket stranger;
    FuzzLink* link = nullptr;
    QString shown;

    Rig()
    {
        check(server.bind(QHostAddress::LocalHost, 0), "binding the server's socket");
        check(stranger.bind(QHostAddress::LocalHost, 0), "binding the stranger's socket");
        link = new FuzzLink(dialogs, clock);
        dialogs.link = link;
        // Opened the way the program opens it: as an operation of the line.
        std::optional<QString> opened;
        link->exchange().request(u"Open"_s, u"Open"_s, [this, &opened]() -> QCoro::Task<void> {
            opened = co_await link->open(u"127.0.0.1"_s, server.localPort());
        });
        pumpUntil([&] { return opened.has_value() && !link->exchange().busy(); },
                  "the link did not open");
        check(opened->isEmpty(), "opening the link");
        QObject::connect(link, &RconLink::outputText, [this](const QString& t) { shown += t; });
    }
};

Rig& rig()
{
    static int argc = 1;
    static char name[] = "fuzz_arrival";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Rig r;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& r = rig();
    FuzzLink& link = *r.link;
    // As if a command had just been sent: what arrives is its answer.
    link.expectAnswer();
    // Each input starts clean: a box the last input's big datagrams queued
    // after the one it waited for (one box at a time, the next due when the
    // first closes) is shown now, not during this input.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    const int boxesBefore = r.dialogs.shown;
    bool boxDue = false;

    std::size_t at = 0;
    for (int record = 0; at + 3 <= size; ++record) {
        const std::uint8_t flags = data[at];
        const std::size_t length =
            qMin<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        QByteArray bytes(reinterpret_cast<const char*>(data + at + 3),
                         static_cast<qsizetype>(length));
        at += 3 + length;

        const bool fromStranger = flags & 1;
        const bool capture = flags & 2;
        link.setCapture(capture);
        if ((flags & 4) && !bytes.isEmpty()) {
            const qsizetype target = RconLink::ReceiveBufferSize + 1 + qsizetype(length % 600);
            while (bytes.size() < target) {
                bytes += bytes.left(target - bytes.size());
            }
        }
        if ((flags & 8) && record == 0) {
            link.seedAnswer(QString(RconLink::ReplyBufferLimit - qsizetype(length % 300), u'p'));
        }

        const QString before = link.answerSoFar();
        const bool arrivedBefore = link.answerArrived();
        const bool endedBefore = link.answerEnded();
        r.shown.clear();
        const quint64 taken = link.datagramsTaken();
        QUdpSocket& from = fromStranger ? r.stranger : r.server;
        check(from.writeDatagram(bytes, QHostAddress::LocalHost, link.localPort()) == bytes.size(),
              "sending a datagram");
        pumpUntil([&] { return link.datagramsTaken() > taken; }, "a datagram was never taken");
        check(link.datagramsTaken() == taken + 1, "one datagram taken twice");

        check(link.answerSoFar().size() <= RconLink::ReplyBufferLimit, "the reply past its bound");
        const QByteArray kept = bytes.left(RconLink::ReceiveBufferSize);
        const bool genuine = !fromStranger && kept.startsWith(QByteArray(4, '\xff'));
        if (!genuine) {
            check(link.answerSoFar() == before, "a stranger's or headerless datagram got in");
            check(link.answerArrived() == arrivedBefore,
                  "a stranger's or headerless datagram counted as an answer");
            check(r.shown.isEmpty(), "a stranger's or headerless datagram reached the pane");
            continue;
        }
        if (endedBefore) {
            // From a server that speaks the game's dialect, the answer ended at
            // its shorter last piece: this one is late.
            check(link.answerSoFar() == before, "a datagram after the answer's end got in");
            check(r.shown.contains(RconLink::lateNote()),
                  "a datagram after the end not shown late");
            boxDue = boxDue || bytes.size() > RconLink::ReceiveBufferSize;
            continue;
        }
        if (kept.startsWith(QByteArray(4, '\xff') + "statusResponse\n")) {
            // The status query's answer is never a console command's: one that
            // comes after its query gave up on it is shown late.
            check(link.answerSoFar() == before, "a query's answer taken for a command's");
            check(link.answerArrived() == arrivedBefore,
                  "a query's answer counted as a command's answer");
            check(r.shown.contains(RconLink::lateNote()), "a query's answer not shown late");
            boxDue = boxDue || bytes.size() > RconLink::ReceiveBufferSize;
            continue;
        }
        check(link.answerArrived(), "a reply did not count as an answer");
        check(link.answerSoFar().startsWith(before), "the reply lost what it held");
        // The answer keeps the text as it came; the pane shows it with CR LF.
        const QString raw = rawText(kept);
        const qsizetype room = RconLink::ReplyBufferLimit - before.size();
        check(QStringView(link.answerSoFar()).sliced(before.size()) == QStringView(raw).left(room),
              "the reply got other text than the datagram held");
        check(r.shown == (capture ? QString() : expectedText(kept, false)),
              "the pane got other text");
        boxDue = boxDue || bytes.size() > RconLink::ReceiveBufferSize;
    }

    if (boxDue) {
        pumpUntil([&] { return r.dialogs.shown > boxesBefore; }, "no \"Truncated data\" box");
    } else {
        QCoreApplication::processEvents();
        check(r.dialogs.shown == boxesBefore, "a \"Truncated data\" box for no big datagram");
    }
    link.setCapture(false);
    return 0;
}
