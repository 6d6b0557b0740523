/*
 * Carries UDP datagrams and host name lookups over QtNetwork, behind an interface that passes
 * addresses as plain text and keeps Qt's socket types out of the callers' sight. A name goes
 * through lookUp, which answers later through a callback, while a numeric address is parsed at
 * once by literal. Both, like the sender of a received datagram, pass through addressOf, so the
 * same host has the same text whichever way it came. A port has to be bound to the address family
 * of its peer before it can exchange datagrams with it.
 */
#include "link/network/QtNetworkAccess.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>
#include <QVariant>

#include <cerrno>

namespace {

NetworkAccess::Address addressOf(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        return {QHostAddress(v4).toString(), false};
    }
    return {address.toString(), address.protocol() == QAbstractSocket::IPv6Protocol};
}

class QtUdpPort final : public UdpPort
{
public:
    QtUdpPort()
    {
        // The handler is looked up at each signal, so it can be set or replaced after
        // construction.
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            if (m_readable) {
                m_readable();
            }
        });
    }

    bool bind(bool ipv6) override
    {
        // Port 0 lets the system choose a free port, which localPort then reports.
        return m_socket.bind(
            ipv6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0);
    }
    void close() override
    {
        if (m_socket.state() != QAbstractSocket::UnconnectedState) {
            m_socket.close();
        }
    }
    bool isBound() const override
    {
        const QAbstractSocket::SocketState s = m_socket.state();
        return s == QAbstractSocket::BoundState || s == QAbstractSocket::ConnectedState;
    }
    quint16 localPort() const override { return m_socket.localPort(); }
    QString errorString() const override { return m_socket.errorString(); }
    void setReceiveBufferSize(int bytes) override
    {
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(bytes));
    }
    void onReadable(std::function<void()> handler) override { m_readable = std::move(handler); }
    bool hasPendingDatagrams() const override { return m_socket.hasPendingDatagrams(); }

    std::optional<Datagram> read(qint64 maxSize) override
    {
        QByteArray bytes(maxSize, Qt::Uninitialized);
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 n = m_socket.readDatagram(bytes.data(), maxSize, &from, &fromPort);
        if (n < 0) {
            return std::nullopt;
        }
        // An empty datagram is valid and gives empty bytes; only a negative count means failure.
        // Whatever exceeds maxSize is lost.
        bytes.truncate(n);
        return Datagram{std::move(bytes), addressOf(from).text, fromPort};
    }

    SendOutcome send(const QByteArray& datagram, const QString& address, quint16 port) override
    {
        // Cleared first, so that a value left by an earlier call is not taken for this send's
        // failure.
        errno = 0;
        if (m_socket.writeDatagram(datagram, QHostAddress(address), port) == datagram.size()) {
            SendOutcome sent;
            sent.sent = true;
            return sent;
        }
        // Qt folds "network unreachable" and "host unreachable" into NetworkError;
        // errno still tells the two no-route cases apart from the rest.
        const int err = errno;
        if (m_socket.error() == QAbstractSocket::NetworkError &&
            (err == ENETUNREACH || err == EHOSTUNREACH)) {
            SendOutcome noRoute;
            noRoute.noRoute = true;
            return noRoute;
        }
        SendOutcome failed;
        // The code is the system's errno or, when that is 0, Qt's own socket error number.
        failed.code = err != 0 ? err : static_cast<int>(m_socket.error());
        failed.text = m_socket.errorString();
        return failed;
    }

private:
    QUdpSocket m_socket;
    std::function<void()> m_readable;
};

} // namespace

std::unique_ptr<UdpPort> QtNetworkAccess::makeUdpPort()
{
    return std::make_unique<QtUdpPort>();
}

std::optional<NetworkAccess::Address> QtNetworkAccess::literal(const QString& text) const
{
    QHostAddress address;
    if (!address.setAddress(text)) {
        return std::nullopt;
    }
    return addressOf(address);
}

int QtNetworkAccess::lookUp(const QString& name, QObject* context,
                            std::function<void(const Lookup&)> done)
{
    // Qt drops the callback if context is destroyed first. The id returned here comes back in the
    // answer, so a caller can match the two.
    return QHostInfo::lookupHost(name, context, [done = std::move(done)](const QHostInfo& info) {
        Lookup answer;
        answer.id = info.lookupId();
        if (info.error() != QHostInfo::NoError) {
            answer.error = info.errorString();
        }
        for (const QHostAddress& a : info.addresses()) {
            answer.addresses.append(addressOf(a));
        }
        done(answer);
    });
}

void QtNetworkAccess::abortLookup(int id)
{
    QHostInfo::abortHostLookup(id);
}
