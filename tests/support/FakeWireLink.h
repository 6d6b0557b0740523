#pragma once

#include "common/Clock.h"
#include "link/RconLink.h"

#include <QList>
#include <QThread>

// A link whose wire can refuse a send the way a network without a route does,
// which loopback never does. Everything else goes on the real socket.
class FakeWireLink : public RconLink
{
public:
    FakeWireLink(DialogService& dialogs, const Clock& clock, QObject* parent = nullptr)
        : RconLink(dialogs, clock, parent), m_clock(clock)
    {}
    using RconLink::answerArrived;
    using RconLink::answerSoFar;
    using RconLink::expectAnswer;
    using RconLink::setCapture;
    using RconLink::takeDatagram;
    SendResult next = SendResult::Sent;
    QList<QByteArray> sent;
    // When each datagram of `sent` went on the wire, on the link's clock.
    QList<qint64> sentAtMs;
    // Gives a peer on another thread time to answer before the pump after the send.
    int pauseAfterSendMs = 0;

protected:
    SendResult transmit(const QByteArray& datagram) override
    {
        sent.append(datagram);
        sentAtMs.append(m_clock.nowMs());
        const SendResult result = next == SendResult::Sent ? RconLink::transmit(datagram) : next;
        if (pauseAfterSendMs > 0) {
            QThread::msleep(static_cast<unsigned long>(pauseAfterSendMs));
        }
        return result;
    }

private:
    const Clock& m_clock;
};
