/*
 * Reads typed or received text as whole numbers, strictly. isNumeric checks the shape first,
 * wholeNumber then converts and rounds, and the narrower readings go through wholeNumber and test
 * their range on the rounded result. Failure is an empty optional, and no state is kept between
 * calls.
 */
#include "common/SettingValues.h"

#include "common/Spaces.h"

#include <QString>

#include <cfenv>
#include <cmath>
#include <limits>

namespace SettingValues {

namespace {

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && Spaces::isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && Spaces::isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

// QChar::isDigit would also accept the decimal digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isDigits(QStringView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// Digits are counted on both sides of the point, so "5." and ".5" pass and "." fails. "1e5" stops
// at the e, short of the end, and fails.
bool isNumeric(QStringView text)
{
    text = trimmedBlanks(text);
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        text = text.sliced(1);
    }
    qsizetype i = 0;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == text.size();
}

std::optional<qint64> wholeNumber(QStringView text)
{
    if (!isNumeric(text)) {
        return std::nullopt;
    }
    QString normal = trimmedBlanks(text).toString();
    if (normal.startsWith(u'+')) {
        normal.remove(0, 1);
    }
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // std::nearbyint rounds in the current mode; the default, to nearest, takes
    // halves to the even neighbour.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    // 2^63 is the first double beyond qint64.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(rounded);
}

std::optional<qint16> wholeNumber16(QStringView text)
{
    const std::optional<qint64> n = wholeNumber(text);
    // "32767.4" rounds to 32767 and fits; "32767.5" rounds to 32768 and does not.
    if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max()) {
        return std::nullopt;
    }
    return static_cast<qint16>(*n);
}

std::optional<int> wholeNumberIn(QStringView text, int low, int high)
{
    const std::optional<qint64> n = wholeNumber(text);
    // Compared as 64-bit values, so the cast below cannot cut the number short.
    if (!n || *n < low || *n > high) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<int> checkBoxValue(QStringView text)
{
    // "2.5" passes, as it rounds to 2.
    return wholeNumberIn(text, 0, 2);
}

} // namespace SettingValues
