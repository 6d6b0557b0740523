// The stored passwords of the settings file, opened with the user's key: any
// stored text, a protected value with any payload, and the round trip of any
// password. Checked: a plain value comes back as it is; a protected value that
// was not made with this key, or was changed by one byte, opens to nothing and
// is told once; what protect() makes, reveal() opens to the same password.
//
// Input: one mode byte, then the bytes (Windows-1252). Mode 0: the bytes are
// the stored text. Mode 1: the marker and the base64 of the bytes. Mode 2: the
// bytes are a password to protect, reveal, and reveal with one byte changed.
#include "common/Cp1252.h"
#include "settings/PasswordProtector.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_password_reveal: %s\n", what);
        std::abort();
    }
}

QTemporaryDir& keyFolder()
{
    static QTemporaryDir folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    check(keyFolder().isValid(), "no temporary folder for the key");
    PasswordProtector protector(keyFolder().path());
    int notices = 0;
    protector.setUnreadableNotice([&notices] { ++notices; });
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));

    switch (data[0] % 3) {
    case 0: {
        const QString stored = Cp1252::decode(bytes);
        const QString password = protector.reveal(stored);
        if (!PasswordProtector::isProtected(stored)) {
            check(password == stored, "a plain value did not come back as it is");
            check(notices == 0, "a plain value was told as unreadable");
        } else {
            check(notices <= 1, "told more than once");
            check(!password.isEmpty() || notices == 1, "an unopened value was not told");
        }
        break;
    }
    case 1: {
        const QString stored =
            PasswordProtector::kMarker.toString() + QString::fromLatin1(bytes.toBase64());
        // The fuzzer cannot forge the authentication: nothing opens.
        check(protector.reveal(stored).isEmpty(), "a forged protected value opened");
        check(protector.reveal(stored).isEmpty(), "a forged protected value opened");
        check(notices == 1, "an unopened value was not told exactly once");
        break;
    }
    default: {
        const QString password = Cp1252::decode(bytes);
        const PasswordProtector::Protected made = protector.protect(password);
        check(made.result.ok(), "the password could not be protected");
        check(password.isEmpty() == made.stored.isEmpty(), "an empty password was not kept empty");
        if (password.isEmpty()) {
            break;
        }
        check(PasswordProtector::isProtected(made.stored), "a protected value without its marker");
        check(!made.stored.contains(password) || password.size() < 8,
              "the password readable in its protected form");
        check(protector.reveal(made.stored) == password, "the round trip lost the password");
        check(notices == 0, "a good value was told as unreadable");
        // One byte of the sealed box changed: the value no longer opens.
        QByteArray box = QByteArray::fromBase64(
            made.stored.sliced(PasswordProtector::kMarker.size()).toLatin1());
        const qsizetype at = qsizetype(data[0] / 3) % box.size();
        box[at] = static_cast<char>(box[at] ^ 0x01);
        const QString changed =
            PasswordProtector::kMarker.toString() + QString::fromLatin1(box.toBase64());
        check(protector.reveal(changed).isEmpty(), "a changed protected value opened");
        check(notices == 1, "a changed value was not told");
        break;
    }
    }
    return 0;
}
