// The arrival path: the bytes of one or more datagrams become the reply buffer
// and the pane's text. Input: a capture flag byte, then datagrams separated by
// the byte sequence "\x00\xfe" (so the fuzzer can build multi-datagram answers).
#include "link/ReplyText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool capture = (data[0] & 1) != 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    QString buffer;
    qsizetype from = 0;
    while (from <= input.size()) {
        qsizetype cut = input.indexOf(QByteArrayView("\x00\xfe", 2), from);
        if (cut < 0) {
            cut = input.size();
        }
        // Datagrams past the receive buffer are cut as the link cuts them.
        const QByteArray datagram = input.mid(from, qMin<qsizetype>(cut - from, 8192));
        const QString text = ReplyText::arrivedText(datagram, capture);
        if (capture && text.contains(QStringLiteral("  "))) {
            std::abort();
        }
        if (!capture) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
                    std::abort();
                }
            }
        }
        buffer += text;
        from = cut + 2;
    }
    // What the features read out of the collected reply.
    (void)ReplyText::dvarValue(buffer, QStringLiteral("sv_maprotation"));
    (void)ReplyText::infoValue(buffer, QStringLiteral("mapname"));
    (void)ReplyText::cfgFileNames(buffer);
    return 0;
}
