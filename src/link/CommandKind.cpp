#include "link/CommandKind.h"

#include <array>

namespace CommandKind {

namespace {

constexpr std::array<QStringView, 9> kActs = {
    u"say",     u"tell",        u"clientkick", u"banclient", u"tempbanclient",
    u"banuser", u"tempbanuser", u"kick",       u"exec",
};
constexpr std::array<QStringView, 4> kLoads = {u"map", u"map_restart", u"map_rotate",
                                               u"fast_restart"};

} // namespace

Kind of(QStringView command)
{
    QStringView verb = command.trimmed();
    const qsizetype blank = verb.indexOf(u' ');
    if (blank >= 0) {
        verb = verb.first(blank);
    }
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
    return Kind::Question;
}

} // namespace CommandKind
