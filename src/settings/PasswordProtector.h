#pragma once

#include "settings/IniResult.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Keeps rcon passwords out of the settings file in the clear. A protected value
// is kMarker followed by the base64 of a random nonce and the libsodium secretbox
// (XSalsa20-Poly1305) of the password's Windows-1252 bytes, under a random key
// kept in a file of the user's own configuration folder (never in the settings
// file). Only that user on that machine can open the values; a copied settings
// file carries no readable password.
//
// The key is the user's alone. The folder is made 0700 and the key file 0600 on
// the first protect. A key is not used (and not made) when its folder can be
// written by other users or belongs to another user, or when the key file can
// be read or written by other users, belongs to another user or is a symbolic
// link (it is opened without following links): another user could read the
// passwords with it, or put a key of their own in its place and read every
// password saved after. The user is told once what to fix (setKeyRefusedNotice).
// The key is read for each use and wiped afterwards.
class PasswordProtector
{
public:
    static constexpr QStringView kMarker = u"sbx1:";
    static constexpr QStringView kKeyFileName = u"rcon-passwords.key";

    // keyFolder: where the key file lives; defaultKeyFolder() for the program,
    // a temporary folder for tests. With defaultKeyFolder(), a key still in
    // formerDefaultKeyFolder() is used and moved to its place.
    explicit PasswordProtector(const QString& keyFolder);
    // formerKeyFolder: where an older version kept the key. A key found there
    // (and none in keyFolder) is moved into keyFolder on first use, and the
    // emptied former folder removed.
    PasswordProtector(QString keyFolder, QString formerKeyFolder);

    // "Tallowmere" in the user's configuration folder (~/.config/Tallowmere).
    static QString defaultKeyFolder();
    // Where earlier versions put the key: "Tallowmere/Tallowmere" there.
    static QString formerDefaultKeyFolder();

    QString keyFilePath() const;

    // Whether a stored value is in the protected form (else it is a plain
    // password from an older file, taken as it is).
    static bool isProtected(QStringView stored);

    struct Protected
    {
        IniResult result;
        QString stored; // kMarker + base64; empty when result failed
    };
    // The stored form of a password; an empty password stays empty. Makes the
    // key file when there is none yet.
    Protected protect(QStringView password);

    // The password of a stored value: a plain value as it is, a protected one
    // opened with the key. A protected value that cannot be opened (another
    // user's or machine's key, no key file, a key that is not used, damaged
    // text) gives an empty password and tells the user once (see the notices).
    QString reveal(QStringView stored);
    // The same without telling anyone: nullopt when a protected value cannot be
    // opened. Makes no key.
    std::optional<QString> tryReveal(QStringView stored);

    // Called the first time a stored password cannot be opened; the window
    // turns it into a message box. Never called twice by one protector, and not
    // at all once the key refused notice has been given.
    void setUnreadableNotice(std::function<void()> notice) { m_notice = std::move(notice); }
    bool unreadableSeen() const { return m_unreadableSeen; }

    // Called, once per protector and with keyRefusedText(), the first time the
    // key is not used because others could read or change it; it stands in for
    // the unreadable notice (which is called instead when this one is not set).
    void setKeyRefusedNotice(std::function<void(const QString& text)> notice)
    {
        m_refusedNotice = std::move(notice);
    }
    // What the user must fix, as the box shows it: empty while the key has not
    // been refused.
    const QString& keyRefusedText() const { return m_refusedText; }
    static QString keyRefusedTitle(); // "Password key not used"

private:
    std::optional<QString> open(QStringView stored, QString* refusal);
    void noteUnreadable();
    void noteRefused(const QString& text);

    QString m_folder;
    QString m_formerFolder;
    std::function<void()> m_notice;
    std::function<void(const QString&)> m_refusedNotice;
    QString m_refusedText;
    bool m_unreadableSeen = false;
    bool m_told = false;
};
