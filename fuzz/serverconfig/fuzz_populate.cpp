// The populate readers on any answer: each dvar a populate asks for (the Server
// tab's fields and friendly fire, the weapon switches, the grenade boxes, the
// rotation) read out of a dvarlist answer as the server sent it.
// Checked: a value is the text between a pair of quotes of the answer, blanks
// and all, without quotes or line ends; a dvar no line lists reads as empty,
// never as a value; the reading does not change with LF or CR LF line ends; a
// check box and the friendly-fire option take only the values they can show.
//
// Input: the answer (Windows-1252).
#include "common/Cp1252.h"
#include "common/SettingValues.h"
#include "protocol/ReplyText.h"
#include "serverconfig/QuickCommands.h"
#include "serverconfig/ServerSettings.h"
#include "weapons/WeaponTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what, const QString& dvar)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_populate: %s (%s)\n", what, qPrintable(dvar));
        std::abort();
    }
}

QStringList populatedDvars()
{
    QStringList dvars;
    for (const ServerSettings::Field& field : ServerSettings::fields()) {
        dvars.append(field.dvar);
    }
    dvars.append(u"scr_friendlyfire"_s);
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        dvars.append(weapon.dvar);
    }
    for (const QuickCommands::GrenadeBox& box : QuickCommands::grenadeBoxes()) {
        dvars.append(box.dvar);
    }
    dvars.append(u"sv_maprotation"_s);
    return dvars;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QStringList dvars = populatedDvars();
    const QString answer = Cp1252::decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QString crlf = answer;
    crlf.replace(u"\r"_s, QString()).replace(u"\n"_s, u"\r\n"_s);
    QString lf = answer;
    lf.replace(u"\r"_s, QString());

    for (const QString& dvar : dvars) {
        const std::optional<QString> value = ReplyText::listedValue(lf, dvar);
        const bool listed = ReplyText::listsDvar(lf, dvar);
        check(listed || value == QString(), "a value for a dvar no line lists", dvar);
        check(ReplyText::listedValue(crlf, dvar) == value, "CR LF reads another value", dvar);
        check(ReplyText::listsDvar(crlf, dvar) == listed, "CR LF lists another dvar", dvar);
        if (!value) {
            continue;
        }
        check(!value->contains(u'"') && !value->contains(u'\n') && !value->contains(u'\r'),
              "a value past its quotes", dvar);
        check(!listed || lf.contains(u'"' + *value + u'"'), "a value not as the answer quotes it",
              dvar);
        if (const std::optional<int> box = SettingValues::checkBoxValue(*value)) {
            check(*box >= 0 && *box <= 2, "a check box value it cannot show", dvar);
        }
        if (const std::optional<int> option = ServerSettings::friendlyFireValue(*value)) {
            check(*option >= 0 && *option <= 3, "a friendly-fire option that is not there", dvar);
        }
    }
    return 0;
}
