/*
 * Sorts console commands by their verb and judges whether a datagram can open a given command's
 * answer. Both take the verb from verbOf and compare it whole, without case, against fixed tables.
 * A verb outside the load and act tables counts as a question; one outside kNeverSilent may be
 * answered with anything, even nothing.
 */
#include "link/CommandKind.h"

#include <algorithm>
#include <array>

namespace CommandKind {

namespace {

constexpr std::array<QStringView, 9> kActs = {
    u"say",     u"tell",        u"clientkick", u"banclient", u"tempbanclient",
    u"banuser", u"tempbanuser", u"kick",       u"exec",
};
constexpr std::array<QStringView, 4> kLoads = {u"map", u"map_restart", u"map_rotate",
                                               u"fast_restart"};

constexpr std::array<QStringView, 5> kNeverSilent = {u"status", u"serverinfo", u"clientkick",
                                                     u"banclient", u"tempbanclient"};

// Only a space ends the verb, so "map_restart" stays whole and is not taken for "map".
QStringView verbOf(QStringView command)
{
    QStringView verb = command.trimmed();
    const qsizetype blank = verb.indexOf(u' ');
    if (blank >= 0) {
        verb = verb.first(blank);
    }
    return verb;
}

} // namespace

bool canBeginAnswer(QStringView command, QStringView text)
{
    const QStringView verb = verbOf(command);
    const bool neverSilent =
        std::any_of(kNeverSilent.begin(), kNeverSilent.end(),
                    [verb](QStringView v) { return verb.compare(v, Qt::CaseInsensitive) == 0; });
    if (!neverSilent) {
        return true;
    }
    if (text.trimmed().isEmpty()) {
        return false;
    }
    // For status, the table or a one-line refusal will do: "map: x" passes, two lines that open
    // with other words do not.
    if (verb.compare(u"status", Qt::CaseInsensitive) != 0 || text.startsWith(u"map:")) {
        return true;
    }
    // The refusals of a password are one line without quotes; a listing of
    // values, a table or a directory is not.
    const QStringView line = text.trimmed();
    return !line.contains(u'\n') && !line.contains(u'"');
}

Kind of(QStringView command)
{
    const QStringView verb = verbOf(command);
    for (QStringView load : kLoads) {
        if (verb.compare(load, Qt::CaseInsensitive) == 0) {
            return Kind::MapLoad;
        }
    }
    for (QStringView act : kActs) {
        if (verb.compare(act, Qt::CaseInsensitive) == 0) {
            return Kind::Act;
        }
    }
    // A new command that acts must be added to kActs, or it ends up here as one that may be
    // repeated.
    return Kind::Question;
}

} // namespace CommandKind
