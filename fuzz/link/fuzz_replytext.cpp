// The reply helpers on arbitrary text and names: first byte = length of the
// name, then the name, then the reply text (Windows-1252).
#include "common/Cp1252.h"
#include "common/Spaces.h"
#include "protocol/ReplyText.h"

#include <cstdint>
#include <cstdlib>

// Runs four text helpers on one fuzzed name and reply and aborts when a result breaks its bound,
// so the fuzzer reports that input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The cap keeps the name inside the input: a length byte of 200 with size 11 gives a 10-byte
    // name and an empty reply.
    const size_t nameLength = qMin<size_t>(data[0], size - 1);
    const QString name = Cp1252::decode(QByteArrayView(reinterpret_cast<const char*>(data + 1),
                                                       static_cast<qsizetype>(nameLength)));
    const QString buffer =
        Cp1252::decode(QByteArrayView(reinterpret_cast<const char*>(data + 1 + nameLength),
                                      static_cast<qsizetype>(size - 1 - nameLength)));
    const auto value = ReplyText::dvarValue(buffer, name);
    if (value && value->size() > buffer.size()) {
        std::abort();
    }
    const QString info = ReplyText::infoValue(buffer, name);
    // A backslash separates the fields of an info string, so one inside a value means the read ran
    // past its end.
    if (info.contains(u'\\') || info.contains(u'\n')) {
        std::abort();
    }
    const ReplyText::CfgListing listing = ReplyText::cfgFileNames(buffer);
    for (const QString& file : listing.names) {
        if (file.size() > buffer.size()) {
            std::abort();
        }
    }
    // Runs of any length count: three spaces must not shrink to two.
    if (Spaces::collapsed(buffer).contains(QStringLiteral("  "))) {
        std::abort();
    }
    return 0;
}
