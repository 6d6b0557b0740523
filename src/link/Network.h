#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// What the link and the servers overview need of the network: UDP ports and
// the lookup of host names. Addresses travel as text in one form for each
// address (an IPv4 address mapped into IPv6 reads as the IPv4 one), so that
// two texts are the same address exactly when they are equal.
//
// The program loads the implementation the first time it needs it, after its
// window is up (NetworkAccess::instance); the tests and the tools have it
// linked in. Nothing in here is a QObject: the two sides share Qt itself and
// nothing else.

// One UDP socket.
class UdpPort
{
public:
    struct Datagram
    {
        QByteArray bytes;
        QString from;
        quint16 fromPort = 0;
    };

    struct SendOutcome
    {
        bool sent = false;
        // The system found no route to the address (network or host unreachable).
        bool noRoute = false;
        // Otherwise, why not: the system's error number where there is one.
        int code = 0;
        QString text;
    };

    virtual ~UdpPort() = default;

    // Binds to any local address of the family (IPv6 or IPv4), on any port.
    virtual bool bind(bool ipv6) = 0;
    virtual void close() = 0;
    virtual bool isBound() const = 0;
    // 0 while not bound.
    virtual quint16 localPort() const = 0;
    virtual QString errorString() const = 0;
    virtual void setReceiveBufferSize(int bytes) = 0;
    // Runs whenever datagrams are waiting to be read.
    virtual void onReadable(std::function<void()> handler) = 0;
    virtual bool hasPendingDatagrams() const = 0;
    // The next datagram, cut at `maxSize` bytes; nothing on a receive error.
    virtual std::optional<Datagram> read(qint64 maxSize) = 0;
    virtual SendOutcome send(const QByteArray& datagram, const QString& address, quint16 port) = 0;
};

class NetworkAccess
{
public:
    struct Address
    {
        QString text;
        bool ipv6 = false;
    };

    struct Lookup
    {
        int id = -1;
        QList<Address> addresses;
        // Empty when the name was found.
        QString error;
    };

    virtual ~NetworkAccess() = default;

    virtual std::unique_ptr<UdpPort> makeUdpPort() = 0;
    // The address `text` names when it is a literal address, else nothing.
    virtual std::optional<Address> literal(const QString& text) const = 0;
    // Looks the host name up in the background and hands the answer to `done`
    // on this thread, while `context` lives. Returns the lookup's id (the one in
    // the answer), for abortLookup.
    virtual int lookUp(const QString& name, QObject* context,
                       std::function<void(const Lookup&)> done) = 0;
    virtual void abortLookup(int id) = 0;

    // The program's one network access; nothing when it cannot be had, and then
    // unavailableReason() says why.
    static NetworkAccess* instance();
    static QString unavailableReason();
};

// Checked by the loadable network part against the program that loads it.
inline constexpr int kNetworkInterfaceVersion = 1;
