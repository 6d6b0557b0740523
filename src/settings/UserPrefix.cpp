#include "settings/UserPrefix.h"

#include "settings/MessageSetStore.h"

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
    // Blanks around the prefix are part of it: stored so that they read back.
    return ini.write(kSection, kKey, MessageSetStore::storedForm(prefix));
}

} // namespace UserPrefix
