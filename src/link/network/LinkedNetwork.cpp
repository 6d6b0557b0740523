// The network linked into the program: for the tests, the benchmarks and the
// tools, which have QtNetwork loaded from the start anyway.
#include "link/network/QtNetworkAccess.h"

NetworkAccess* NetworkAccess::instance()
{
    static QtNetworkAccess access;
    return &access;
}

QString NetworkAccess::unavailableReason()
{
    return QString();
}
