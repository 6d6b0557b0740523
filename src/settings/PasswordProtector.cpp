#include "settings/PasswordProtector.h"

#include "common/Cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Key bytes on the stack, wiped however the function that holds them ends.
struct SecretKey
{
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    SecretKey() = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
}

enum class KeyState
{
    Loaded,
    Missing,
    Damaged,
    Unreadable
};

// Unbuffered, so that no copy of the key is left in a device buffer.
KeyState loadKey(const QString& path, SecretKey& key, QString* why = nullptr)
{
    QFile file(path);
    if (!file.exists()) {
        return KeyState::Missing;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (why) {
            *why = file.errorString();
        }
        return KeyState::Unreadable;
    }
    constexpr qint64 size = sizeof key.bytes;
    if (file.size() != size || file.read(reinterpret_cast<char*>(key.bytes), size) != size) {
        return KeyState::Damaged;
    }
    return KeyState::Loaded;
}

IniResult keyFailure(const QString& text)
{
    return IniResult::failure(IniResult::KeyFile, text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Makes the folder (0700) and a new key file (0600). The key is written to a
// file of its own name first and then renamed without replacing, so two
// programs starting at once end up with the same key.
IniResult createKey(const QString& folder, const QString& path, SecretKey& key)
{
    if (!QFileInfo(folder).isDir()) {
        const QFileInfo info(folder);
        const QDir parent = info.absoluteDir();
        if (!parent.exists() && !QDir().mkpath(parent.absolutePath())) {
            return keyFailure(QStringLiteral("Cannot make the folder %1").arg(native(folder)));
        }
        if (!parent.mkdir(info.fileName(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(folder).isDir()) {
            return keyFailure(QStringLiteral("Cannot make the folder %1").arg(native(folder)));
        }
    }

    crypto_secretbox_keygen(key.bytes);
    unsigned char tag[8];
    randombytes_buf(tag, sizeof tag);
    const QString tempPath =
        path + QStringLiteral(".new-") +
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(tag), sizeof tag).toHex());
    {
        QFile temp(tempPath);
        if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                       QFile::ReadOwner | QFile::WriteOwner)) {
            return keyFailure(QStringLiteral("Cannot make the password key file %1: %2")
                                  .arg(native(path), temp.errorString()));
        }
        constexpr qint64 size = sizeof key.bytes;
        bool written = temp.write(reinterpret_cast<const char*>(key.bytes), size) == size;
#ifdef Q_OS_UNIX
        written = written && ::fsync(temp.handle()) == 0;
#endif
        if (!written) {
            const QString why = temp.errorString();
            temp.close();
            QFile::remove(tempPath);
            return keyFailure(
                QStringLiteral("Cannot write the password key file %1: %2").arg(native(path), why));
        }
    }
    if (QFile::rename(tempPath, path)) {
        return IniResult::success();
    }
    QFile::remove(tempPath);
    // Someone else made the key first: use theirs.
    QString why;
    switch (loadKey(path, key, &why)) {
    case KeyState::Loaded:
        return IniResult::success();
    case KeyState::Damaged:
        return keyFailure(QStringLiteral("The password key file %1 is damaged").arg(native(path)));
    case KeyState::Missing:
    case KeyState::Unreadable:
        break;
    }
    return keyFailure(
        QStringLiteral("Cannot make the password key file %1 %2").arg(native(path), why).trimmed());
}

} // namespace

PasswordProtector::PasswordProtector(QString keyFolder) : m_folder(std::move(keyFolder)) {}

QString PasswordProtector::defaultKeyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString PasswordProtector::keyFilePath() const
{
    return QDir(m_folder).filePath(kKeyFileName.toString());
}

bool PasswordProtector::isProtected(QStringView stored)
{
    return stored.startsWith(kMarker);
}

PasswordProtector::Protected PasswordProtector::protect(QStringView password)
{
    if (password.isEmpty()) {
        return {};
    }
    if (!sodiumReady()) {
        return {IniResult::failure(IniResult::Protection,
                                   QStringLiteral("The password protection could not start")),
                {}};
    }
    if (m_folder.isEmpty()) {
        return {keyFailure(QStringLiteral("There is no configuration folder for the "
                                          "password key file")),
                {}};
    }
    const QString path = keyFilePath();
    SecretKey key;
    QString why;
    switch (loadKey(path, key, &why)) {
    case KeyState::Loaded:
        break;
    case KeyState::Missing:
        if (IniResult made = createKey(m_folder, path, key); !made) {
            return {std::move(made), {}};
        }
        break;
    case KeyState::Damaged:
        // Replacing it would make every password saved under it unreadable for
        // good; the user decides by removing the file.
        return {keyFailure(QStringLiteral("The password key file %1 is damaged; remove it to "
                                          "make a new one (saved passwords must then be typed "
                                          "again)")
                               .arg(native(path))),
                {}};
    case KeyState::Unreadable:
        return {
            keyFailure(
                QStringLiteral("Cannot read the password key file %1: %2").arg(native(path), why)),
            {}};
    }

    QByteArray plain = Cp1252::encode(password);
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    const int sealed =
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.constData()),
                              static_cast<unsigned long long>(plain.size()), nonce, key.bytes);
    wipe(plain);
    if (sealed != 0) {
        return {IniResult::failure(IniResult::Protection,
                                   QStringLiteral("The password could not be protected")),
                {}};
    }
    return {IniResult::success(), kMarker.toString() + QString::fromLatin1(box.toBase64())};
}

QString PasswordProtector::reveal(QStringView stored)
{
    if (!isProtected(stored)) {
        return stored.toString();
    }
    if (!sodiumReady() || m_folder.isEmpty()) {
        noteUnreadable();
        return {};
    }
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(kMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || decoded.decoded.size() < overhead) {
        noteUnreadable();
        return {};
    }
    SecretKey key;
    if (loadKey(keyFilePath(), key) != KeyState::Loaded) {
        noteUnreadable();
        return {};
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(decoded.decoded.size() - crypto_secretbox_NONCEBYTES),
            nonce, key.bytes) != 0) {
        noteUnreadable();
        return {};
    }
    QString password = Cp1252::decode(plain);
    wipe(plain);
    return password;
}

void PasswordProtector::noteUnreadable()
{
    if (m_unreadableSeen) {
        return;
    }
    m_unreadableSeen = true;
    if (m_notice) {
        m_notice();
    }
}
