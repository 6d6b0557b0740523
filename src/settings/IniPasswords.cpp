/*
 * Moves passwords between the settings file and their protected form. Reading takes the whole
 * stored text from IniFile and has the protector open it; writing compares the new password with
 * the stored text and seals it only when that text cannot be kept.
 */
#include "settings/IniPasswords.h"

namespace IniPasswords {

Stored readStored(const IniFile& ini, PasswordProtector& protector, QStringView section,
                  QStringView key)
{
    Stored stored;
    stored.text = ini.read(section, key, IniFile::kNoLimit).value_or(QString());
    if (stored.text.isEmpty()) {
        // An absent key opens to an empty password rather than nullopt, which is reserved for text
        // that could not be opened.
        stored.opened = QString();
        return stored;
    }
    stored.opened = protector.tryReveal(stored.text);
    if (!stored.opened) {
        // Once more through reveal(), which tells the user.
        static_cast<void>(protector.reveal(stored.text));
    }
    return stored;
}

QString read(const IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
             qsizetype limit)
{
    QString password = readStored(ini, protector, section, key).opened.value_or(QString());
    if (limit >= 0 && password.size() > limit) {
        password.truncate(limit);
    }
    return password;
}

PasswordProtector::Protected keep(PasswordProtector& protector, const QString& storedText)
{
    if (storedText.isEmpty() || PasswordProtector::isProtected(storedText)) {
        return {IniResult::success(), storedText};
    }
    return protector.protect(storedText);
}

PasswordProtector::Protected storedForm(PasswordProtector& protector, QStringView current,
                                        QStringView password)
{
    if (PasswordProtector::isProtected(current)) {
        const std::optional<QString> opened = protector.tryReveal(current);
        // Keeping the current text avoids sealing the same password again. An empty password
        // cannot clear a value that fails to open, since it reads the same as nothing typed.
        if ((opened && *opened == password) || (!opened && password.isEmpty())) {
            return {IniResult::success(), current.toString()};
        }
    }
    return protector.protect(password);
}

IniResult write(IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
                QStringView password)
{
    // Read whole because storedForm() may return this text to be written back; a cut copy would
    // overwrite the full value.
    const QString current = ini.read(section, key, IniFile::kNoLimit).value_or(QString());
    PasswordProtector::Protected sealed = storedForm(protector, current, password);
    if (!sealed.result) {
        return std::move(sealed.result);
    }
    return ini.write(section, key, sealed.stored);
}

} // namespace IniPasswords
