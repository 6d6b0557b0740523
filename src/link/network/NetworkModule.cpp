// The network as a part the program loads when it first needs it, so that
// QtNetwork and what it brings (Kerberos, the proxy library) are not loaded
// before the window is up.
#include "link/network/QtNetworkAccess.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT NetworkAccess* tallowmereNetworkAccess(int interfaceVersion)
{
    if (interfaceVersion != kNetworkInterfaceVersion) {
        return nullptr;
    }
    static QtNetworkAccess access;
    return &access;
}
