/*
 * Answers UDP requests on a system-chosen loopback port from the event loop. Each datagram read
 * sets the current peer, is recorded with its arrival time and then goes to the handler, whose
 * results are sent back to that peer. `sendToPeer` relies on the same stored peer, so a request
 * must have come in first; `sendToPeerFrom` needs none.
 */
#include "support/UdpResponder.h"

#include <QVariant>

UdpResponder::UdpResponder(QObject* parent) : QObject(parent)
{
    m_timer.start();
    m_socket.bind(QHostAddress::LocalHost, 0);
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpResponder::readPending);
}

QByteArray UdpResponder::print(const QByteArray& text)
{
    return QByteArray(4, '\xff') + QByteArrayLiteral("print\n") + text;
}

QByteArray UdpResponder::command(const QByteArray& request)
{
    const QByteArray prefix = QByteArray(4, '\xff') + QByteArrayLiteral("rcon ");
    if (!request.startsWith(prefix)) {
        return QByteArray();
    }
    const QByteArray rest = request.mid(prefix.size());
    const qsizetype space = rest.indexOf(' ');
    // `rcon pw say hi` gives `say hi`: the first space after the prefix ends the password, later
    // ones belong to the command.
    return space < 0 ? QByteArray() : rest.mid(space + 1);
}

QByteArray UdpResponder::password(const QByteArray& request)
{
    const QByteArray prefix = QByteArray(4, '\xff') + QByteArrayLiteral("rcon ");
    if (!request.startsWith(prefix)) {
        return QByteArray();
    }
    const QByteArray rest = request.mid(prefix.size());
    return rest.left(rest.indexOf(' '));
}

void UdpResponder::sendToPeer(const QByteArray& bytes)
{
    m_socket.writeDatagram(bytes, m_peer, m_peerPort);
}

void UdpResponder::sendToPeerFrom(const QByteArray& bytes, quint16 port)
{
    m_socket.writeDatagram(bytes, QHostAddress::LocalHost, port);
}

void UdpResponder::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        QByteArray bytes(qMax<qint64>(0, m_socket.pendingDatagramSize()), Qt::Uninitialized);
        const qint64 n = m_socket.readDatagram(bytes.data(), bytes.size(), &m_peer, &m_peerPort);
        if (n < 0) {
            continue;
        }
        bytes.truncate(n);
        m_received.append({bytes, m_timer.elapsed()});
        if (m_handler) {
            // The peer is already stored here, so a handler may call `sendToPeer` itself; what it
            // returns goes out after that.
            for (const QByteArray& answer : m_handler(bytes)) {
                m_socket.writeDatagram(answer, m_peer, m_peerPort);
            }
        }
    }
}
