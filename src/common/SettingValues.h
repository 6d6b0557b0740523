#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// How the tabs read the numbers typed into their fields and the values the
// server gives back for its variables.
namespace SettingValues {

// One or more decimal digits and nothing else.
bool isDigits(QStringView text);

// A text is numeric when it reads as a decimal number: an optional sign, digits
// with an optional decimal fraction, blanks allowed around it. An empty text is
// not numeric, nor is an exponent or a thousands separator.
bool isNumeric(QStringView text);

// The whole-number reading of a numeric text: the nearest whole number, halves
// going to the even neighbour (0.5 -> 0, 1.5 -> 2, 1440.5 -> 1440). nullopt for a
// text that is not numeric or is beyond a 64-bit whole number.
std::optional<qint64> wholeNumber(QStringView text);

// The whole-number reading where it fits a 16-bit whole number, else nullopt.
std::optional<qint16> wholeNumber16(QStringView text);

// A check box's value read from the server: 0 (clear), 1 (ticked) or 2
// (greyed), read as a whole number; nullopt for anything else.
std::optional<int> checkBoxValue(QStringView text);

// The whole-number reading when it lies in [low, high], else nullopt.
std::optional<int> wholeNumberIn(QStringView text, int low, int high);

} // namespace SettingValues
