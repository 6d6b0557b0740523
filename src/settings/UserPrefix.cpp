#include "settings/UserPrefix.h"

namespace {

constexpr QStringView kSection = u"Remoteuser";
constexpr QStringView kKey = u"user";

} // namespace

namespace UserPrefix {

QString read(const IniFile& ini)
{
    return ini.read(kSection, kKey, kReadLimit, QStringLiteral("RemoteUser"));
}

IniResult write(IniFile& ini, QStringView prefix)
{
    return ini.write(kSection, kKey, prefix);
}

} // namespace UserPrefix
