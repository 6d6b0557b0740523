#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

// A bare client on a loopback port: sends raw datagrams and keeps every datagram that
// comes back.
class UdpPeer : public QObject
{
    Q_OBJECT

public:
    explicit UdpPeer(quint16 serverPort, QObject* parent = nullptr);

    bool isBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    void send(const QByteArray& datagram);
    // Four 0xFF bytes in front of `text`.
    void sendOutOfBand(const QByteArray& text);

    QList<QByteArray> received;

private:
    QUdpSocket m_socket;
    quint16 m_serverPort;
};
