#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <functional>

// A scripted game server on 127.0.0.1 for tests: records each datagram it gets
// and answers with whatever the test's handler returns.
class UdpResponder : public QObject
{
    Q_OBJECT

public:
    struct Received
    {
        QByteArray bytes;
        qint64 atMs = 0; // on the responder's own monotonic timer
    };
    // Returns the datagrams to send back, in order (none = stay silent).
    using Handler = std::function<QList<QByteArray>(const QByteArray& request)>;

    explicit UdpResponder(QObject* parent = nullptr);

    quint16 port() const { return m_socket.localPort(); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Received>& received() const { return m_received; }
    void clear() { m_received.clear(); }

    // Sends `bytes` to the last peer that wrote to the responder.
    void sendToPeer(const QByteArray& bytes);
    quint16 peerPort() const { return m_peerPort; }
    // Sends `bytes` from the responder's socket to a port on 127.0.0.1.
    void sendToPeerFrom(const QByteArray& bytes, quint16 port);

    // The game's answer framing: four 0xFF bytes, "print", a line feed, the text.
    static QByteArray print(const QByteArray& text);
    // The body of an rcon request after "rcon <password> ", or empty.
    static QByteArray command(const QByteArray& request);
    static QByteArray password(const QByteArray& request);

private:
    void readPending();

    QUdpSocket m_socket{this};
    Handler m_handler;
    QList<Received> m_received;
    QHostAddress m_peer;
    quint16 m_peerPort = 0;
    QElapsedTimer m_timer;
};
