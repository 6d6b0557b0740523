/*
 * Seals and opens stored passwords with a key file whose owner, mode and type are checked at each
 * use. protect and open both reach the key through loadKey, which checks the folder, then the
 * file, and may move a key over from a former folder; only protect goes on to createKey when none
 * is found. Each step reports a Status, and its state decides whether to carry on, make a key or
 * fail. The object keeps no key bytes, just the folders, the notices and the flags that hold the
 * user to one message.
 */
#include "settings/PasswordProtector.h"

#include "common/Cp1252.h"
#include "common/PrivateFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;

// sodium_init gives 0 on first success, 1 when the library is already up and -1 on failure, so 0
// and 1 both count. The static keeps the first answer for the whole run.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Key bytes on the stack, wiped however the function that holds them ends.
struct SecretKey
{
    unsigned char bytes[kKeySize];
    // Leaves the bytes unset. They hold a key only once readKey or crypto_secretbox_keygen has
    // filled them, so look at the Status first.
    SecretKey() = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

// data() detaches a shared QByteArray, which would wipe a fresh copy and leave the original in
// memory. Pass only an array that shares its bytes with no other.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Decides what callers do next. Missing alone lets loadKey try the former folder and protect make
// a key; the other failures stop there, so a key file that exists but cannot be used is not
// replaced. From checkFolder, Loaded means just that the folder passed.
enum class State
{
    Loaded,
    Missing,
    Damaged,
    Unreadable,
    Refused
};

// How a look at the key ended; `why` is the text for the user (for Refused,
// the whole notice: what is wrong and what to do).
struct Status
{
    State state = State::Loaded;
    QString why;
};

constexpr QStringView kUntilThen =
    u"Until then saved passwords cannot be opened and new ones cannot be saved; the saved "
    u"ones are kept in the settings file as they are.";

Status refused(const QString& problem, const QString& fix)
{
    return {State::Refused, problem + u"\r\n"_s + fix + u"\r\n"_s + kUntilThen.toString()};
}

Status checkFolder(const QString& folder)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            return {State::Missing, {}};
        }
        return {State::Unreadable,
                u"Cannot use the folder %1: %2"_s.arg(native(folder), systemError(error))};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {State::Unreadable, u"%1 is not a folder"_s.arg(native(folder))};
    }
    if (st.st_uid != ::geteuid()) {
        return refused(u"The folder %1 of the password key belongs to another user, so the "
                       u"key in it is not used."_s.arg(native(folder)),
                       u"Keep the key in a folder of your own, then start Tallowmere again."_s);
    }
    // Only write access counts for the folder. Mode 0755 passes, since others can list it but not
    // swap the key; 0775 has the group write bit 0020 and is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return refused(u"Other users can change the folder %1 of the password key, so the key "
                       u"in it is not used."_s.arg(native(folder)),
                       u"Make the folder yours alone (chmod 700 \"%1\"), then start Tallowmere "
                       u"again."_s.arg(native(folder)));
    }
    return {};
}

// Opens the key file without following a link and takes it only when it is a
// plain file of the user's that nobody else can read or write.
Status readKey(const QString& path, SecretKey& key)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW fails on a link at the last part of the path. Without O_NONBLOCK a FIFO at this
    // name would hang the program until a writer came; its type is turned down further on.
    const Descriptor fd(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int error = errno;
        struct stat st
        {};
        if (error == ENOENT) {
            return {State::Missing, {}};
        }
        // ELOOP also comes from too many links in the folders above, so lstat confirms that the
        // last name is itself a link before the user is told so.
        if (error == ELOOP && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return refused(u"The password key file %1 is a symbolic link, so it is not used."_s.arg(
                               native(path)),
                           u"Put the key file itself in place of the link, then start Tallowmere "
                           u"again."_s);
        }
        return {State::Unreadable, systemError(error)};
    }
    struct stat st
    {};
    // Asks the open descriptor, not the path, so type, owner, mode and size belong to the very
    // file read below, even if the name changes meanwhile.
    if (::fstat(fd.get(), &st) != 0) {
        return {State::Unreadable, systemError(errno)};
    }
    // A folder can be opened for reading without an error, so the type needs its own test.
    // Damaged, unlike Missing, keeps protect from trying to make a key here.
    if (!S_ISREG(st.st_mode)) {
        return {State::Damaged, {}};
    }
    if (st.st_uid != ::geteuid()) {
        return refused(
            u"The password key file %1 belongs to another user, so it is not used."_s.arg(
                native(path)),
            u"Make it yours alone (chown to your user, chmod 600), then start Tallowmere "
            u"again."_s);
    }
    if ((st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        return refused(
            u"Other users can read or change the password key file %1, so it is not "
            u"used."_s.arg(native(path)),
            u"Make it yours alone (chmod 600 \"%1\"), then start Tallowmere again."_s.arg(
                native(path)));
    }
    if (st.st_size != kKeySize) {
        return {State::Damaged, {}};
    }
    qsizetype done = 0;
    // read may give fewer bytes than asked, so the loop adds them up: 20 and then 12 make the 32
    // of a key. EINTR is tried again; 0 means the file was cut short after fstat.
    while (done < kKeySize) {
        const ssize_t got =
            ::read(fd.get(), key.bytes + done, static_cast<size_t>(kKeySize - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return {State::Damaged, {}};
        }
        done += got;
    }
    return {};
}

QString keyPath(const QString& folder)
{
    return QDir(folder).filePath(PasswordProtector::kKeyFileName.toString());
}

// Puts `from` at `to` unless something (a file, a link) is there already:
// EEXIST then. Where the file system cannot rename without replacing, a hard
// link does the same.
int moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    // These three can mean that the kernel or file system lacks the flag. Other errors, EEXIST
    // among them, are the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
    if (::link(source.constData(), target.constData()) != 0) {
        return errno;
    }
    ::unlink(source.constData());
    return 0;
}

// The key folder, made 0700 when it is missing; refused when others can change it.
Status ensureFolder(const QString& folder)
{
    Status status = checkFolder(folder);
    if (status.state != State::Missing) {
        return status;
    }
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    // The folders made above the key's are the user's alone too.
    if (!QFileInfo(parent).isDir() && !PrivateFiles::makeFolder(parent)) {
        return {State::Unreadable, u"Cannot make the folder %1"_s.arg(native(parent))};
    }
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(name.constData(), S_IRWXU) == 0) {
        // Whatever the umask, the owner needs all three and nobody else any.
        ::chmod(name.constData(), S_IRWXU);
    } else if (errno != EEXIST) {
        return {State::Unreadable,
                u"Cannot make the folder %1: %2"_s.arg(native(folder), systemError(errno))};
    }
    // Checked again because with EEXIST another program made the folder after the first look, and
    // it must pass the same owner and mode tests.
    return checkFolder(folder);
}

// The key in keyFolder, or the one an older version left in formerFolder,
// moved to keyFolder on the way (and still used from where it is when it cannot
// be moved).
Status loadKey(const QString& keyFolder, const QString& formerFolder, SecretKey& key)
{
    Status status = checkFolder(keyFolder);
    if (status.state == State::Loaded) {
        status = readKey(keyPath(keyFolder), key);
    }
    // Missing may come from the folder or from the file in it. A damaged or refused key stops
    // here, so an old key cannot quietly take its place.
    if (status.state != State::Missing || formerFolder.isEmpty()) {
        return status;
    }
    Status former = checkFolder(formerFolder);
    if (former.state == State::Loaded) {
        former = readKey(keyPath(formerFolder), key);
    }
    // With no former key either, the caller gets Missing and may make one. A former key that
    // exists but cannot be used is reported instead, since a new key would not open passwords
    // sealed with it.
    if (former.state != State::Loaded) {
        return former.state == State::Missing ? status : former;
    }
    // `key` already holds the former key here, so a failed move loses nothing: the key is used
    // from its old place and the next load tries again.
    if (ensureFolder(keyFolder).state != State::Loaded) {
        return former;
    }
    const int moved = moveWithoutReplacing(keyPath(formerFolder), keyPath(keyFolder));
    if (moved == 0) {
        QDir().rmdir(formerFolder); // only when empty
        return former;
    }
    if (moved == EEXIST) {
        // A key was made in its place meanwhile; that one counts now.
        return readKey(keyPath(keyFolder), key);
    }
    return former;
}

// Makes a new key file (0600) in the folder (0700 when this makes it). The key
// is written to a file of its own name first and then put in place without
// replacing, so two programs starting at once end up with the same key, and a
// link planted at the key's name is never written through.
Status createKey(const QString& folder, SecretKey& key)
{
    Status place = ensureFolder(folder);
    if (place.state == State::Refused) {
        return place;
    }
    if (place.state != State::Loaded) {
        return {State::Unreadable, place.why};
    }
    const QString path = keyPath(folder);
    crypto_secretbox_keygen(key.bytes);
    unsigned char tag[8];
    randombytes_buf(tag, sizeof tag);
    const QString tempPath =
        path + u".new-"_s +
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(tag), sizeof tag).toHex());
    const QByteArray tempName = QFile::encodeName(tempPath);
    {
        // O_EXCL fails if the name is taken, even by a link, so the key goes only into a file made
        // here. The block closes it before the move.
        const Descriptor fd(::open(tempName.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   S_IRUSR | S_IWUSR));
        if (fd.get() < 0) {
            return {State::Unreadable, u"Cannot make the password key file %1: %2"_s.arg(
                                           native(path), systemError(errno))};
        }
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
        // fsync comes before the move, so that a crash does not leave the final name on a file
        // whose bytes never reached the disk.
        const bool written =
            ::write(fd.get(), key.bytes, sizeof key.bytes) == static_cast<ssize_t>(kKeySize) &&
            ::fsync(fd.get()) == 0;
        if (!written) {
            const int error = errno;
            ::unlink(tempName.constData());
            return {State::Unreadable, u"Cannot write the password key file %1: %2"_s.arg(
                                           native(path), systemError(error))};
        }
    }
    const int moved = moveWithoutReplacing(tempPath, path);
    if (moved == 0) {
        return {};
    }
    ::unlink(tempName.constData());
    if (moved != EEXIST) {
        return {State::Unreadable, u"Cannot make the password key file %1: %2"_s.arg(
                                       native(path), systemError(moved))};
    }
    // Someone else made the key first (or put something at its name): theirs
    // counts, if it passes.
    return readKey(path, key);
}

IniResult keyFailure(const QString& text)
{
    return IniResult::failure(IniResult::KeyFile, text);
}

} // namespace

// Only the default folder gets a former one. With any other folder it stays empty, so a test in a
// temporary folder cannot pick up and move the user's real key.
PasswordProtector::PasswordProtector(const QString& keyFolder)
    : PasswordProtector(keyFolder, keyFolder == defaultKeyFolder() && !keyFolder.isEmpty()
                                       ? formerDefaultKeyFolder()
                                       : QString())
{}

PasswordProtector::PasswordProtector(QString keyFolder, QString formerKeyFolder)
    : m_folder(std::move(keyFolder)), m_formerFolder(std::move(formerKeyFolder))
{}

QString PasswordProtector::defaultKeyFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + u"/Tallowmere"_s;
}

QString PasswordProtector::formerDefaultKeyFolder()
{
    const QString folder = defaultKeyFolder();
    return folder.isEmpty() ? QString() : folder + u"/Tallowmere"_s;
}

QString PasswordProtector::keyFilePath() const
{
    return keyPath(m_folder);
}

QString PasswordProtector::keyRefusedTitle()
{
    return u"Password key not used"_s;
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
        return {
            IniResult::failure(IniResult::Protection, u"The password protection could not start"_s),
            {}};
    }
    if (m_folder.isEmpty()) {
        return {keyFailure(u"There is no configuration folder for the password key file"_s), {}};
    }
    const QString path = keyFilePath();
    SecretKey key;
    Status status = loadKey(m_folder, m_formerFolder, key);
    if (status.state == State::Missing) {
        status = createKey(m_folder, key);
    }
    switch (status.state) {
    case State::Loaded:
        break;
    // Missing is still possible after createKey, if another program's key was there for the move
    // but gone before readKey. It carries no text, hence the first wording.
    case State::Missing:
    case State::Unreadable:
        return {keyFailure(status.why.isEmpty()
                               ? u"Cannot read the password key file %1"_s.arg(native(path))
                               : u"Cannot use the password key file %1: %2"_s.arg(native(path),
                                                                                  status.why)),
                {}};
    case State::Damaged:
        // Replacing it would make every password saved under it unreadable for
        // good; the user decides by removing the file.
        return {keyFailure(u"The password key file %1 is damaged; remove it to make a new one "
                           u"(saved passwords must then be typed again)"_s.arg(native(path))),
                {}};
    case State::Refused:
        noteRefused(status.why);
        return {keyFailure(status.why.section(u"\r\n"_s, 0, 0)), {}};
    }

    QByteArray plain = Cp1252::encode(password);
    // Laid out as nonce (24 bytes), tag (16) and ciphertext. Eight plain bytes make a box of 48,
    // which base64 turns into 64 characters, 69 with the marker.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not be used twice under one key, so each call draws a new one. It is not secret
    // and travels in front, where open finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    const int sealed =
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.constData()),
                              static_cast<unsigned long long>(plain.size()), nonce, key.bytes);
    wipe(plain);
    if (sealed != 0) {
        return {IniResult::failure(IniResult::Protection, u"The password could not be protected"_s),
                {}};
    }
    return {IniResult::success(), kMarker.toString() + QString::fromLatin1(box.toBase64())};
}

std::optional<QString> PasswordProtector::open(QStringView stored, QString* refusal)
{
    if (!isProtected(stored)) {
        return stored.toString();
    }
    if (!sodiumReady() || m_folder.isEmpty()) {
        return std::nullopt;
    }
    SecretKey key;
    // Unlike protect, this makes no key on Missing: a new key could not open what another one
    // sealed.
    const Status status = loadKey(m_folder, m_formerFolder, key);
    if (status.state != State::Loaded) {
        if (status.state == State::Refused && refusal) {
            *refusal = status.why;
        }
        return std::nullopt;
    }
    // By default Qt skips characters that are not base64, which would turn damaged text into other
    // bytes. Here the first bad character is an error.
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(kMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Under 40 bytes there is no room for nonce and tag, and the size of `plain` would go
    // negative. Exactly 40 is a sealed empty text.
    if (!decoded || decoded.decoded.size() < overhead) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, Qt::Uninitialized);
    // The tag is checked first, so a wrong key or an altered byte fails here instead of giving a
    // garbled password. The length passed counts the tag but not the nonce.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(decoded.decoded.size() - crypto_secretbox_NONCEBYTES),
            nonce, key.bytes) != 0) {
        return std::nullopt;
    }
    QString password = Cp1252::decode(plain);
    wipe(plain);
    return password;
}

QString PasswordProtector::reveal(QStringView stored)
{
    QString refusal;
    std::optional<QString> password = open(stored, &refusal);
    if (password) {
        return *std::move(password);
    }
    if (!refusal.isEmpty()) {
        // Set here because noteRefused leaves it alone: protect calls that too, when no stored
        // value has failed to open.
        m_unreadableSeen = true;
        noteRefused(refusal);
    } else {
        noteUnreadable();
    }
    return {};
}

std::optional<QString> PasswordProtector::tryReveal(QStringView stored)
{
    return open(stored, nullptr);
}

void PasswordProtector::noteUnreadable()
{
    m_unreadableSeen = true;
    if (m_told) {
        return;
    }
    // Set before the call, so a notice that reveals another value cannot bring up a second one. It
    // is set even when no notice is installed, so install them before the first reveal or protect.
    m_told = true;
    if (m_notice) {
        m_notice();
    }
}

void PasswordProtector::noteRefused(const QString& text)
{
    if (m_refusedText.isEmpty()) {
        m_refusedText = text;
    }
    if (m_told) {
        return;
    }
    m_told = true;
    if (m_refusedNotice) {
        m_refusedNotice(m_refusedText);
    } else if (m_notice) {
        m_notice();
    }
}
