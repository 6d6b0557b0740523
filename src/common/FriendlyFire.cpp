/*
 * Turns a setting's number into its word and text into its number; the word list must keep kValues
 * entries for both to agree.
 */
#include "common/FriendlyFire.h"

#include "common/SettingValues.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace FriendlyFire {

QString word(int value)
{
    static const QStringList words = {u"Off"_s, u"On"_s, u"Reflective"_s, u"Shared"_s};
    return value >= 0 && value < words.size() ? words.at(value) : QString();
}

std::optional<int> valueOf(QStringView text)
{
    return SettingValues::wholeNumberIn(text, 0, kValues - 1);
}

} // namespace FriendlyFire
