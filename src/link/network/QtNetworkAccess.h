/*
 * Declares the network access that opens UDP ports, parses literal addresses and resolves host
 * names, with each lookup reporting through a callback.
 */
#pragma once

#include "link/Network.h"

// The network through QtNetwork: QUdpSocket and QHostInfo.
class QtNetworkAccess final : public NetworkAccess
{
public:
    std::unique_ptr<UdpPort> makeUdpPort() override;
    std::optional<Address> literal(const QString& text) const override;
    int lookUp(const QString& name, QObject* context,
               std::function<void(const Lookup&)> done) override;
    void abortLookup(int id) override;
};
