// The game log's splitter and line reader on any bytes. Checked: the lines the
// splitter gives are the same however the bytes are cut into reads (every
// read a piece, the unfinished last line held back alike), none is longer
// than MaxLine or holds a line feed; the reader takes every line without
// failing, a kill or damage it reads carries its means of death, and chat
// text never keeps its 0x15 byte.
//
// Input: one byte of read size (0: the whole input at once, else 1 to 255
// bytes a read), then the log's bytes.
#include "gamelog/LogLineReader.h"
#include "gamelog/LogSplitter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_logreader: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const qsizetype step = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));

    LogSplitter whole;
    const QList<QByteArray> lines = whole.feed(bytes);
    LogSplitter pieces;
    QList<QByteArray> cut;
    if (step == 0) {
        cut = pieces.feed(bytes);
    } else {
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            cut += pieces.feed(bytes.sliced(at, qMin(step, bytes.size() - at)));
        }
    }
    check(cut == lines, "the lines depend on how the reads cut the bytes");
    check(pieces.pending() == whole.pending(), "the unfinished line depends on the reads");

    for (const QByteArray& line : lines) {
        check(line.size() <= LogSplitter::MaxLine, "a line longer than MaxLine");
        check(!line.contains('\n'), "a line holds a line feed");
        const auto e = LogLineReader::read(line);
        if (!e) {
            continue;
        }
        if (e->kind == LogEvent::Kind::Kill || e->kind == LogEvent::Kind::Damage) {
            check(e->means.startsWith(QStringLiteral("MOD_")), "a hit without its means of death");
        }
        if (e->isChat()) {
            check(!e->text.startsWith(QChar(0x15)), "chat text keeps its 0x15");
        }
    }
    return 0;
}
