// The colour runs a player name is drawn in, on any name the server supplies.
// Checked: the runs joined are the name without its colour codes, no run is
// empty, each run's code is a digit (or none before the first code), and the
// name holds codes exactly when stripping them shortens it. Built with the
// window toolkit's colour type at hand, each run's colour and outline are
// worked out as the grid draws them, from the window code itself.
//
// Input: the name's bytes (Windows-1252).
#include "common/Cp1252.h"
#include "players/ColourCodes.h"

#ifdef TM_FUZZ_GAME_COLOURS
#include "ui/players/GameColours.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_colour_runs: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = Cp1252::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    const QString stripped = StripColourCodes(name);
    const QList<ColourRun> runs = colourRuns(name);

    QString joined;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const ColourRun& run = runs.at(i);
        check(!run.text.isEmpty(), "an empty run");
        check(run.code >= -1 && run.code <= 9, "a run with a code that is no digit");
        check(run.code != -1 || i == 0, "a run without a code after the first");
        joined += run.text;
#ifdef TM_FUZZ_GAME_COLOURS
        const QColor colour = GameColours::colour(run.code);
        check(colour.isValid(), "a run without a colour");
        const double contrast = GameColours::contrast(colour, GameColours::background());
        check(contrast >= 1.0 && contrast <= 21.0, "a contrast outside 1 to 21");
        check(GameColours::needsOutline(colour) == (contrast < 4.5), "an outline decided apart");
#endif
    }
    check(joined == stripped, "the runs are not the name without its codes");
    check(hasColourCodes(name) == (stripped.size() < name.size()),
          "codes found where stripping changes nothing, or the other way");
    check(StripColourCodes(stripped).size() <= stripped.size(), "stripping made it longer");
    return 0;
}
