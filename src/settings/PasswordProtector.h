#pragma once

#include "settings/IniResult.h"

#include <QString>
#include <QStringView>

#include <functional>

// Keeps rcon passwords out of the settings file in the clear. A protected value
// is kMarker followed by the base64 of a random nonce and the libsodium secretbox
// (XSalsa20-Poly1305) of the password's Windows-1252 bytes, under a random key
// kept in a file of the user's own configuration folder (never in the settings
// file). Only that user on that machine can open the values; a copied settings
// file carries no readable password.
//
// The key file is made on the first protect: folder 0700 (when this creates
// it), file 0600. It is read for each use and the key wiped afterwards.
class PasswordProtector
{
public:
    static constexpr QStringView kMarker = u"sbx1:";
    static constexpr QStringView kKeyFileName = u"rcon-passwords.key";

    // keyFolder: where the key file lives; defaultKeyFolder() for the program,
    // a temporary folder for tests.
    explicit PasswordProtector(QString keyFolder);

    // QStandardPaths::AppConfigLocation: needs the application (and
    // organisation) name set before it is called.
    static QString defaultKeyFolder();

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
    // user's or machine's key, no key file, damaged text) gives an empty
    // password and calls the unreadable notice, once per protector.
    QString reveal(QStringView stored);

    // Called the first time a stored password cannot be opened; the window
    // turns it into a message box. Never called twice by one protector.
    void setUnreadableNotice(std::function<void()> notice) { m_notice = std::move(notice); }
    bool unreadableSeen() const { return m_unreadableSeen; }

private:
    void noteUnreadable();

    QString m_folder;
    std::function<void()> m_notice;
    bool m_unreadableSeen = false;
};
