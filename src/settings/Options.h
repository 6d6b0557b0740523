#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <span>

// The options of the preferences window, one member per key of the [options]
// section, named like the key and holding its default.
struct Options
{
    bool savercon = true;
    bool savemessages = true;
    bool clearrconnew = true;
    bool clearmessnew = true;
    bool removeid = true;
    bool usequery = false;
    bool autoqplayer = false;
    qint16 autoqplayerint = 10;
    bool autokick999 = false;
    qint16 autokick999int = 3;
    bool autoconnect = false;
    QString autoconnectserv;
    QString autoconnectport;
    QString autoconnectrcon; // the password itself; protected only in the file
    bool automessage = false;
    qint16 messageset = 1;
    qint16 messagetime = 3;

    bool operator==(const Options&) const = default;
};

// The keys in the order of the key table, which is also the order in which
// the preferences window saves them.
enum class OptionKey
{
    savercon,
    savemessages,
    clearrconnew,
    clearmessnew,
    removeid,
    usequery,
    autoqplayer,
    autoqplayerint,
    autokick999,
    autokick999int,
    autoconnect,
    autoconnectserv,
    autoconnectport,
    autoconnectrcon,
    automessage,
    messageset,
    messagetime
};

enum class OptionForm
{
    Flag,        // "1" / "0"; read by its first character: "0" is off, anything else on
    WholeNumber, // decimal digits; read as the leading digits (none gives 0)
    Text,        // as typed, cut to the limit
    Password     // as Text, kept in protected form
};

struct OptionEntry
{
    OptionKey key;
    QStringView name; // the key in the file
    OptionForm form;
    qsizetype limit; // most characters read back; IniFile::kNoLimit for whole values
};

namespace OptionsIni {

inline constexpr QStringView kSection = u"options";

// Every option in table order (savercon first, messagetime last).
std::span<const OptionEntry> table();
std::span<const OptionKey> keysInOrder();
const OptionEntry& entry(OptionKey key);

// Reads every key with its limit and default (LoadPreferences).
Options read(const IniFile& ini, PasswordProtector& protector);

// Writes the one key from `options` in its form.
IniResult write(IniFile& ini, PasswordProtector& protector, const Options& options, OptionKey key);

// Single writers of the [options] section, for keys written straight from a
// control.
IniResult writeFlag(IniFile& ini, QStringView key, bool on);
IniResult writeNumber(IniFile& ini, QStringView key, qint16 number);
IniResult writeText(IniFile& ini, QStringView key, QStringView text);

// A flag's reading of a present value: off only when it starts with '0'.
bool flagValue(QStringView value);
// The leading decimal digits of `text` (none gives 0). Numbers past 32767 are
// held as 32767, the largest a 16-bit whole number can hold.
qint16 wholeNumber(QStringView text);

// What Save says when a number box holds no usable number.
struct Problem
{
    QString title; // "Invalid Entry"
    QString text;
};

// Checked before Save writes any key, so that nothing is saved half: "Message
// Set" must be a whole number and "Message Interval" a whole number of minutes
// from 1 to 10 (the message cycler's range); blanks around them are allowed.
// nullopt when both are fine.
std::optional<Problem> checkMessageNumbers(QStringView messageSetText,
                                           QStringView messageIntervalText);

} // namespace OptionsIni
