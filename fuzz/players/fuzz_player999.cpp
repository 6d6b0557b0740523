// The ping-999 tracking fed with cells as the server prints them, refresh after
// refresh, the way the timer tick runs it: nobody seen, one Add999 per row, the
// kicks taken, the unseen dropped. Checked: the list is never empty, one entry
// per name, counts from 1 up to the 16-bit top, a kick only for an entry seen in
// this refresh at the limit, and after the clean-up only seen entries (or the
// one blank entry) are left.
//
// Input: a limit byte, then rows "name\tping\tnum" one a line (Windows-1252);
// an empty line ends a refresh.
#include "common/Cp1252.h"
#include "players/Player999.h"

#include <QSet>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_player999: %s\n", what);
        std::abort();
    }
}

void checkList(const Player999& tracker)
{
    check(tracker.upperBound() >= tracker.lowerBound(), "the list is empty");
    QSet<QString> names;
    for (const Player999::Entry& e : tracker.entries()) {
        if (e.isBlank()) {
            continue;
        }
        check(e.count >= 1, "an entry without a count");
        check(!names.contains(e.name), "two entries for one name");
        names.insert(e.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int limit = data[0] % 8;
    const QString text = Cp1252::decode(QByteArrayView(data + 1, static_cast<qsizetype>(size - 1)));
    Player999 tracker;
    checkList(tracker);

    const QStringList refreshes = text.split(u"\n\n"_s);
    for (const QString& refresh : refreshes) {
        tracker.clearSeen();
        QSet<QString> atHighPing;
        QSet<QString> atOtherPing;
        for (const QString& line : refresh.split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            const QString name = cells.value(0);
            const QString ping = cells.value(1);
            tracker.Add999(name, ping, cells.value(2), true);
            checkList(tracker);
            QString key = name;
            while (key.startsWith(u' ')) {
                key.remove(0, 1);
            }
            while (key.endsWith(u' ')) {
                key.chop(1);
            }
            (ping == u"999"_s ? atHighPing : atOtherPing).insert(key);
            if (ping != u"999"_s) {
                for (const Player999::Entry& e : tracker.entries()) {
                    check(e.isBlank() || e.name != key, "a player at a good ping is still tracked");
                }
            }
        }
        const QList<Player999::Entry> kicks = tracker.takeKicks(limit);
        for (const Player999::Entry& e : kicks) {
            check(e.seen && e.count >= limit, "a kick for an entry not due");
            check(atHighPing.contains(e.name), "a kick for someone not at 999 in this refresh");
        }
        tracker.cleanUp();
        checkList(tracker);
        for (const Player999::Entry& e : tracker.entries()) {
            check(e.seen || (e.isBlank() && tracker.entries().size() == 1),
                  "an unseen entry survived the clean-up");
            check(e.count <= std::numeric_limits<qint16>::max(), "a count past the top");
            for (const Player999::Entry& kicked : kicks) {
                check(e.isBlank() || e.name != kicked.name, "a kicked entry survived the clean-up");
            }
        }
    }
    // The same input never kicks anyone with autokick999 off.
    Player999 off;
    off.Add999(text, u"999"_s, u"1"_s, false);
    check(off.entries().size() == 1 && off.entries().constFirst().isBlank(),
          "the tracking counted with autokick999 off");
    return 0;
}
