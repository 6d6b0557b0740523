#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"

#include <QList>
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
    // The player history, under keys of their own (kHistoryKeys): recording
    // on or off, and how many days a player is kept after he was last seen.
    bool historyrecord = true;
    qint16 historydays = 180;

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

// The player history's keys, in the same section but outside the table: the
// preferences window writes them on their own, after the table's keys.
inline constexpr QStringView kHistoryRecordKey = u"historyrecord";
inline constexpr QStringView kHistoryDaysKey = u"historydays";
// Days outside this range read as the default.
inline constexpr qint16 kHistoryDaysMin = 1;
inline constexpr qint16 kHistoryDaysMax = 3650;
// Writes both history keys from `options` in one replacement of the file.
IniResult writeHistory(IniFile& ini, const Options& options);

// Every option in table order (savercon first, messagetime last).
std::span<const OptionEntry> table();
std::span<const OptionKey> keysInOrder();
const OptionEntry& entry(OptionKey key);

// Reads every key with its limit and default (LoadPreferences).
Options read(const IniFile& ini, PasswordProtector& protector);

// The changes that write `keys` from `options`, each in its form, for one
// IniFile::write (with sealClearPasswords for the keys left out).
// autoconnectrcon goes in protected; a stored value that
// cannot be opened here stays as it is while the password is empty (nothing
// was typed over it). A key whose password cannot be protected is left out,
// with the reason.
struct OptionChanges
{
    QList<IniChange> changes;
    QList<OptionKey> included; // the keys that `changes` writes
    QList<OptionKey> leftOut;  // the keys that could not go in
    IniResult problem;         // why the first of leftOut was left out
};
OptionChanges changesFor(const IniFile& ini, PasswordProtector& protector, const Options& options,
                         const QList<OptionKey>& keys);

// The changes that put a password key's clear value (autoconnectrcon written
// by hand, or by an old version) in protected form, for every password key
// but those of `except`: each write that can protect goes along with them, as
// the [rcon] entries are protected at each write of the server list. A value
// that cannot be protected now stays as it is, for the next write.
QList<IniChange> sealClearPasswords(const IniFile& ini, PasswordProtector& protector,
                                    const QList<OptionKey>& except = {});

// The outcome of a Save of several keys.
struct SaveOutcome
{
    IniResult result;          // success, or the reason the first unsaved key was not saved
    QList<OptionKey> saved;    // in the file now
    QList<OptionKey> notSaved; // not written: left out, or all of them when the file could not
                               // be replaced
    bool ok() const { return notSaved.isEmpty(); }
};
// Writes `keys` (in the order given) in one replacement of the file: a failed
// replacement writes none of them and leaves the file as it was; a password
// that cannot be protected keeps only its own key out.
SaveOutcome save(IniFile& ini, PasswordProtector& protector, const Options& options,
                 const QList<OptionKey>& keys);

// Writes the one key from `options` in its form (save() of that key).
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

// The message cycler's interval, in whole minutes.
inline constexpr int kMinMessageInterval = 1;
inline constexpr int kMaxMessageInterval = 10;

// Checked before Save writes any key, so that nothing is saved half: "Message
// Set" must be a whole number and "Message Interval" a whole number of minutes
// in the cycler's range; blanks around them are allowed.
// nullopt when both are fine.
std::optional<Problem> checkMessageNumbers(QStringView messageSetText,
                                           QStringView messageIntervalText);

} // namespace OptionsIni
