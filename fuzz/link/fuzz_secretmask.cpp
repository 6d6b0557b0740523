// Password masking on text that arrives in pieces cut anywhere. Checked: the
// password (that of the server in use) never survives, however the pieces cut
// it, nor the value typed after "set rcon_password" on a line of its own.
//
// Input: one byte of password length, the password, one byte of cut step (1 to
// 255), then the text (Windows-1252).
#include "common/Cp1252.h"
#include "link/SecretMask.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_secretmask: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::size_t length = qMin<std::size_t>(data[0], size - 1);
    const QString password = Cp1252::decode(
        QByteArrayView(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(length)));
    if (1 + length >= size) {
        return 0;
    }
    const qsizetype step = qMax<qsizetype>(1, data[1 + length]);
    const QString text =
        Cp1252::decode(QByteArrayView(reinterpret_cast<const char*>(data + 2 + length),
                                      static_cast<qsizetype>(size - 2 - length)));

    SecretMask mask(password);
    QString shown;
    for (qsizetype at = 0; at < text.size(); at += step) {
        shown += mask.take(QStringView(text).sliced(at, qMin(step, text.size() - at)));
    }
    shown += mask.flush();

    // A password with a mask character, a line end or a blank may be made
    // again by the mask and the text around it, or be split by the line rules.
    const bool plain = !password.isEmpty() && !password.contains(u'*') &&
                       !password.contains(u'\n') && !password.contains(u'\r') &&
                       !password.contains(u' ');
    if (plain) {
        check(!shown.contains(password), "the password survived the pieces");
        check(!SecretMask::mask(text, password).contains(password), "the password survived whole");
    }
    // A value set on a line of its own is masked, in pieces and whole.
    const QString masked = SecretMask::mask(text, QString());
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const QStringView set = u"set rcon_password ";
        if (!line.startsWith(set)) {
            continue;
        }
        const QStringView value = line.sliced(set.size());
        if (value.size() < 2 || value.contains(u' ') || value.contains(u'*') ||
            value.contains(u'"') || value.contains(u'\r')) {
            continue;
        }
        const QString said = set.toString() + value.toString();
        check(!shown.contains(said) && !masked.contains(said), "a password typed in a set shown");
    }
    return 0;
}
