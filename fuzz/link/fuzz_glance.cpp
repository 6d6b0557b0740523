// Feeds arbitrary bytes to the Servers tab's reading of a status answer, as
// one datagram from the socket: it must end on its own, never fail, accept
// only what starts with the header, and keep every text and count within its
// bounds.
#include "link/ServerGlance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView datagram(data, static_cast<qsizetype>(size));
    const std::optional<ServerGlance> glance = parseServerGlance(datagram);
    if (!glance) {
        return 0;
    }
    if (!datagram.startsWith("\xff\xff\xff\xffstatusResponse")) {
        std::abort();
    }
    for (const QString* text : {&glance->hostName, &glance->map, &glance->gameType}) {
        if (text->size() > ServerGlance::kTextLimit || text->contains(u'\n') ||
            text->contains(u'\\')) {
            std::abort();
        }
    }
    if (glance->players < 0 || glance->players > ServerGlance::kPlayerLimit || glance->bots < 0 ||
        glance->connecting < 0 || glance->bots + glance->connecting > glance->players ||
        glance->maxClients < -1) {
        std::abort();
    }
    // Each counted player took a line of its own after the info line.
    if (glance->players > datagram.count('\n')) {
        std::abort();
    }
    return 0;
}
