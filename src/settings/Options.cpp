/*
 * Carries the preferences between an Options object and the [options] section of the settings
 * file. A single table gives each listed key its name, form and length limit; the form then picks
 * which member lookup fetches the matching field, for reading and for saving alike. Saving runs in
 * two steps: changesFor() turns the chosen keys into a list of changes, and save() hands that list
 * to one file write and reports which keys went in. The two history keys stand outside the table
 * and have their own reading and writing code.
 */
#include "settings/Options.h"

#include "common/SettingValues.h"
#include "settings/IniPasswords.h"

#include <array>

namespace {

using namespace Qt::StringLiterals;

// Row order must follow OptionKey, since entry() uses the enum value as the index. The form must
// also agree with the member's type: it decides which lookup below is called, and a lookup returns
// null for a key of another kind. Flags need one character because only the first is judged.
// Numbers are read whole so that a long run of digits reaches wholeNumber() and is held at its
// ceiling there, not cut to a smaller number.
constexpr std::array<OptionEntry, 17> kTable = {{
    {OptionKey::savercon, u"savercon", OptionForm::Flag, 1},
    {OptionKey::savemessages, u"savemessages", OptionForm::Flag, 1},
    {OptionKey::clearrconnew, u"clearrconnew", OptionForm::Flag, 1},
    {OptionKey::clearmessnew, u"clearmessnew", OptionForm::Flag, 1},
    {OptionKey::removeid, u"removeid", OptionForm::Flag, 1},
    {OptionKey::usequery, u"usequery", OptionForm::Flag, 1},
    {OptionKey::autoqplayer, u"autoqplayer", OptionForm::Flag, 1},
    {OptionKey::autoqplayerint, u"autoqplayerint", OptionForm::WholeNumber, IniFile::kNoLimit},
    {OptionKey::autokick999, u"autokick999", OptionForm::Flag, 1},
    {OptionKey::autokick999int, u"autokick999int", OptionForm::WholeNumber, IniFile::kNoLimit},
    {OptionKey::autoconnect, u"autoconnect", OptionForm::Flag, 1},
    {OptionKey::autoconnectserv, u"autoconnectserv", OptionForm::Text, 29},
    {OptionKey::autoconnectport, u"autoconnectport", OptionForm::Text, 6},
    {OptionKey::autoconnectrcon, u"autoconnectrcon", OptionForm::Password, 19},
    {OptionKey::automessage, u"automessage", OptionForm::Flag, 1},
    {OptionKey::messageset, u"messageset", OptionForm::WholeNumber, IniFile::kNoLimit},
    {OptionKey::messagetime, u"messagetime", OptionForm::WholeNumber, IniFile::kNoLimit},
}};

constexpr std::array<OptionKey, kTable.size()> makeKeys()
{
    std::array<OptionKey, kTable.size()> keys{};
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        keys[i] = kTable[i].key;
    }
    return keys;
}
// Kept at namespace scope because keysInOrder() returns a span, which owns nothing and needs an
// array that outlives the call.
constexpr std::array<OptionKey, kTable.size()> kKeys = makeKeys();

// Compares each row's key with its position, at compile time. Only existing rows are walked, so a
// new enumerator at the end of OptionKey needs its row and a larger array size along with it.
constexpr bool tableInEnumOrder()
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].key) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableInEnumOrder(), "entry() indexes the table by the key");

// The member of `options` that a flag, number or text key stands for; O is
// Options or const Options.
template <class O> auto flagMember(O& o, OptionKey key) -> decltype(&o.savercon)
{
    // Callers dereference the result unchecked, so a new flag key needs a case here as well as its
    // row. With a const Options the returned pointer is to const, which lets reading and saving
    // share one lookup.
    switch (key) {
    case OptionKey::savercon:
        return &o.savercon;
    case OptionKey::savemessages:
        return &o.savemessages;
    case OptionKey::clearrconnew:
        return &o.clearrconnew;
    case OptionKey::clearmessnew:
        return &o.clearmessnew;
    case OptionKey::removeid:
        return &o.removeid;
    case OptionKey::usequery:
        return &o.usequery;
    case OptionKey::autoqplayer:
        return &o.autoqplayer;
    case OptionKey::autokick999:
        return &o.autokick999;
    case OptionKey::autoconnect:
        return &o.autoconnect;
    case OptionKey::automessage:
        return &o.automessage;
    default:
        return nullptr;
    }
}

// The same lookup for the 16-bit number keys; null for keys of other forms.
template <class O> auto numberMember(O& o, OptionKey key) -> decltype(&o.autoqplayerint)
{
    switch (key) {
    case OptionKey::autoqplayerint:
        return &o.autoqplayerint;
    case OptionKey::autokick999int:
        return &o.autokick999int;
    case OptionKey::messageset:
        return &o.messageset;
    case OptionKey::messagetime:
        return &o.messagetime;
    default:
        return nullptr;
    }
}

// Serves both Text and Password keys, since the password is held in the clear in Options.
template <class O> auto textMember(O& o, OptionKey key) -> decltype(&o.autoconnectserv)
{
    switch (key) {
    case OptionKey::autoconnectserv:
        return &o.autoconnectserv;
    case OptionKey::autoconnectport:
        return &o.autoconnectport;
    case OptionKey::autoconnectrcon:
        return &o.autoconnectrcon;
    default:
        return nullptr;
    }
}

} // namespace

namespace OptionsIni {

std::span<const OptionEntry> table()
{
    return kTable;
}

std::span<const OptionKey> keysInOrder()
{
    return kKeys;
}

const OptionEntry& entry(OptionKey key)
{
    return kTable[static_cast<std::size_t>(key)];
}

// Judges the first character alone: "0" and "01" are off, "1" and "no" are on. An empty text would
// count as on, but read() never passes one, as an empty value reads as absent.
bool flagValue(QStringView value)
{
    return !value.startsWith(u'0');
}

qint16 wholeNumber(QStringView text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        // Capping at each digit keeps the sum within int however long the text is: "40000" goes 4,
        // 40, 400, 4000, then 32767, and further digits leave it there.
        n = qMin(n * 10 + (c.unicode() - u'0'), 32767);
    }
    return static_cast<qint16>(n);
}

Options read(const IniFile& ini, PasswordProtector& protector)
{
    Options options;
    for (const OptionEntry& s : kTable) {
        // Passwords take their own path so that the limit of 19 counts characters of the opened
        // password. An absent or unreadable one gives an empty text.
        if (s.form == OptionForm::Password) {
            *textMember(options, s.key) =
                IniPasswords::read(ini, protector, kSection, s.name, s.limit);
            continue;
        }
        const std::optional<QString> value = ini.read(kSection, s.name, s.limit);
        if (!value) {
            continue; // the default stays
        }
        switch (s.form) {
        case OptionForm::Flag:
            *flagMember(options, s.key) = flagValue(*value);
            break;
        case OptionForm::WholeNumber:
            *numberMember(options, s.key) = wholeNumber(*value);
            break;
        case OptionForm::Text:
        case OptionForm::Password:
            *textMember(options, s.key) = *value;
            break;
        }
    }
    if (const std::optional<QString> value = ini.read(kSection, kHistoryRecordKey, 1)) {
        options.historyrecord = flagValue(*value);
    }
    if (const std::optional<QString> value =
            ini.read(kSection, kHistoryDaysKey, IniFile::kNoLimit)) {
        // Trimmed first because wholeNumber() stops at a leading blank and would give 0. A text
        // without leading digits also gives 0, which is below the range, so the default of 180
        // stays; 4000 is refused likewise.
        const qint16 days = wholeNumber(value->trimmed());
        if (days >= kHistoryDaysMin && days <= kHistoryDaysMax) {
            options.historydays = days;
        }
    }
    return options;
}

OptionChanges changesFor(const IniFile& ini, PasswordProtector& protector, const Options& options,
                         const QList<OptionKey>& keys)
{
    OptionChanges out;
    const QString section = kSection.toString();
    for (const OptionKey key : keys) {
        const OptionEntry& s = entry(key);
        QString value;
        switch (s.form) {
        case OptionForm::Flag:
            value = *flagMember(options, key) ? u"1"_s : u"0"_s;
            break;
        case OptionForm::WholeNumber:
            value = QString::number(*numberMember(options, key));
            break;
        case OptionForm::Text:
            value = *textMember(options, key);
            break;
        case OptionForm::Password: {
            // Read whole, not with the table's limit: storedForm() may hand this text back to be
            // stored again, and a cut protected text could no longer be opened.
            const QString current =
                ini.read(kSection, s.name, IniFile::kNoLimit).value_or(QString());
            PasswordProtector::Protected sealed =
                IniPasswords::storedForm(protector, current, *textMember(options, key));
            if (!sealed.result) {
                // Tested before the key is appended, so only the first failure's reason is kept.
                if (out.leftOut.isEmpty()) {
                    out.problem = std::move(sealed.result);
                }
                out.leftOut.append(key);
                // Moves on to the next key of the loop, passing over the two appends below, so the
                // key's stored value is left alone.
                continue;
            }
            value = std::move(sealed.stored);
            break;
        }
        }
        out.changes.append({section, s.name.toString(), std::move(value)});
        out.included.append(key);
    }
    // Sealing only accompanies a write that happens anyway. Passing `keys` as the exception keeps
    // a password key handled above from being written twice, or tried again after it was left out.
    // The added changes are not listed in `included`.
    if (!out.changes.isEmpty()) {
        out.changes.append(sealClearPasswords(ini, protector, keys));
    }
    return out;
}

QList<IniChange> sealClearPasswords(const IniFile& ini, PasswordProtector& protector,
                                    const QList<OptionKey>& except)
{
    QList<IniChange> out;
    for (const OptionEntry& s : kTable) {
        if (s.form != OptionForm::Password || except.contains(s.key)) {
            continue;
        }
        const QString stored = ini.read(kSection, s.name, IniFile::kNoLimit).value_or(QString());
        if (stored.isEmpty() || PasswordProtector::isProtected(stored)) {
            continue;
        }
        PasswordProtector::Protected sealed = IniPasswords::keep(protector, stored);
        if (sealed.result) {
            out.append({kSection.toString(), s.name.toString(), std::move(sealed.stored)});
        }
    }
    return out;
}

// With no changes, either because `keys` is empty or because its passwords were all left out, the
// file is not touched.
SaveOutcome save(IniFile& ini, PasswordProtector& protector, const Options& options,
                 const QList<OptionKey>& keys)
{
    OptionChanges built = changesFor(ini, protector, options, keys);
    SaveOutcome outcome;
    if (!built.changes.isEmpty()) {
        if (IniResult written = ini.write(built.changes); !written) {
            outcome.result = std::move(written);
            // One replacement carries all the changes, so its failure means none of the keys went
            // in, and its reason takes the place of any password problem.
            outcome.notSaved = keys;
            return outcome;
        }
    }
    // May hold a password's failure even though the other keys were saved; `saved` and `notSaved`
    // tell them apart.
    outcome.result = std::move(built.problem);
    outcome.saved = std::move(built.included);
    outcome.notSaved = std::move(built.leftOut);
    return outcome;
}

IniResult write(IniFile& ini, PasswordProtector& protector, const Options& options, OptionKey key)
{
    return save(ini, protector, options, {key}).result;
}

// Days are written as they stand, without a range check; a number outside the range would read
// back as the default.
IniResult writeHistory(IniFile& ini, const Options& options)
{
    const QString section = kSection.toString();
    return ini.write(QList<IniChange>{
        {section, kHistoryRecordKey.toString(), options.historyrecord ? u"1"_s : u"0"_s},
        {section, kHistoryDaysKey.toString(), QString::number(options.historydays)}});
}

IniResult writeFlag(IniFile& ini, QStringView key, bool on)
{
    return ini.write(kSection, key, on ? u"1" : u"0");
}

IniResult writeNumber(IniFile& ini, QStringView key, qint16 number)
{
    return ini.write(kSection, key, QString::number(number));
}

// Stores the text as given, so a password key must go through save() to be protected.
IniResult writeText(IniFile& ini, QStringView key, QStringView text)
{
    return ini.write(kSection, key, text);
}

std::optional<Problem> checkMessageNumbers(QStringView messageSetText,
                                           QStringView messageIntervalText)
{
    if (!SettingValues::isDigits(messageSetText.trimmed())) {
        return Problem{u"Invalid Entry"_s, u"Message Set must be a whole number"_s};
    }
    const QStringView interval = messageIntervalText.trimmed();
    const qint16 minutes = wholeNumber(interval);
    // The digit test is needed beside the range: "5x" would otherwise pass as 5. A huge number
    // such as 99999 is held at 32767 and so still fails the upper bound, while an empty box gives
    // 0 and fails the lower one.
    if (!SettingValues::isDigits(interval) || minutes < kMinMessageInterval ||
        minutes > kMaxMessageInterval) {
        return Problem{u"Invalid Entry"_s,
                       u"Message Interval must be a whole number of minutes from 1 to 10"_s};
    }
    return std::nullopt;
}

} // namespace OptionsIni
