/*
 * Binds a system-chosen loopback port and moves incoming datagrams into `received` from the event
 * loop, so a test sees a reply only after it has let events run.
 */
#include "support/UdpPeer.h"

#include <QNetworkDatagram>

UdpPeer::UdpPeer(quint16 serverPort, QObject* parent) : QObject(parent), m_serverPort(serverPort)
{
    m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
        while (m_socket.hasPendingDatagrams())
            received.append(m_socket.receiveDatagram().data());
    });
}

void UdpPeer::send(const QByteArray& datagram)
{
    m_socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), m_serverPort);
}

void UdpPeer::sendOutOfBand(const QByteArray& text)
{
    send(QByteArray(4, '\xff') + text);
}
