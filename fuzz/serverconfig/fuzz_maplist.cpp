// Feeds arbitrary text to the map-listing reader as if it had been collected in
// the reply buffer, and to the rotation sender as if typed into the EDIT box,
// and checks what every result must look like.
#include "common/Cp1252.h"
#include "serverconfig/MapList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void checkListing(const QString& text)
{
    const MapList::Listing listing = MapList::parseListing(text);
    if (!listing.listed && !listing.names.isEmpty()) {
        std::abort();
    }
    // One name a line, never the line of dashes.
    if (listing.names.size() > text.count(u'\n')) {
        std::abort();
    }
    for (const QString& name : listing.names) {
        if (name.isEmpty() || name != name.trimmed()) {
            std::abort();
        }
        for (QChar c : name) {
            if (c.unicode() < 0x20) {
                std::abort();
            }
        }
        if (!text.contains(name)) {
            std::abort();
        }
    }
}

void checkRotation(const QString& text)
{
    const SendPlan plan = MapList::rotationSteps(text);
    // A refusal sends nothing; otherwise only an empty box sends nothing.
    if (plan.refused() && !plan.steps.isEmpty()) {
        std::abort();
    }
    if (!plan.refused() && plan.steps.isEmpty() != text.isEmpty()) {
        std::abort();
    }
    if (plan.steps.isEmpty()) {
        return;
    }
    if (plan.steps.size() != 1) {
        std::abort();
    }
    const QString& command = plan.steps.constFirst().command;
    // One line, with the value in one pair of quotes.
    if (!command.startsWith(u"sv_maprotationcurrent \""_s) || !command.endsWith(u'"') ||
        command.count(u'"') != 2 || command.contains(u'\n') || command.contains(u'\r') ||
        command.contains(QChar(0))) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = Cp1252::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    checkListing(text);
    checkRotation(text);
    return 0;
}
