#include "settings/IniPasswords.h"

namespace IniPasswords {

QString read(const IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
             qsizetype limit)
{
    const std::optional<QString> stored = ini.read(section, key, IniFile::kNoLimit);
    if (!stored) {
        return {};
    }
    QString password = protector.reveal(*stored);
    if (limit >= 0 && password.size() > limit) {
        password.truncate(limit);
    }
    return password;
}

IniResult write(IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
                QStringView password)
{
    PasswordProtector::Protected sealed = protector.protect(password);
    if (!sealed.result) {
        return std::move(sealed.result);
    }
    return ini.write(section, key, sealed.stored);
}

} // namespace IniPasswords
