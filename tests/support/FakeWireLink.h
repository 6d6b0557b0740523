#pragma once

#include "link/RconLink.h"

#include <QList>
#include <QThread>

// A link whose wire can refuse a send the way a network without a route does,
// which loopback never does. Everything else goes on the real socket.
class FakeWireLink : public RconLink
{
public:
    using RconLink::RconLink;
    using RconLink::takeDatagram;
    SendResult next = SendResult::Sent;
    QList<QByteArray> sent;
    // Gives a peer on another thread time to answer before the pump after the send.
    int pauseAfterSendMs = 0;

protected:
    SendResult transmit(const QByteArray& datagram) override
    {
        sent.append(datagram);
        const SendResult result = next == SendResult::Sent ? RconLink::transmit(datagram) : next;
        if (pauseAfterSendMs > 0) {
            QThread::msleep(static_cast<unsigned long>(pauseAfterSendMs));
        }
        return result;
    }
};
