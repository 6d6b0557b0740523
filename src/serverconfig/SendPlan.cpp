/*
 * Builds the boxes shown when a typed value can't be sent as it stands, each naming the field by
 * its caption.
 */
#include "serverconfig/SendPlan.h"

using namespace Qt::StringLiterals;

namespace SendPlanBoxes {

BoxText doubleQuoteIn(const QString& field)
{
    return {u"Double quote not allowed"_s,
            u"\""_s + field +
                u"\" holds a double quote (\").\r"
                u"The server reads the value up to the next double quote, so it cannot be "
                u"sent.\rRemove it and try again; nothing was sent for this field."_s,
            DialogService::Icon::Exclamation};
}

// Anything other than a double quote gets the percent sign's box, so call this only with a
// character that GameCommand::unsendableIn() reported.
BoxText unsendableIn(const QString& field, QChar character)
{
    if (character == u'"') {
        return doubleQuoteIn(field);
    }
    return {u"Percent sign not allowed"_s,
            u"\""_s + field +
                u"\" holds a percent sign (%).\r"
                u"The server reads it as a full stop, so it would keep another value than the "
                u"one sent.\rRemove it and try again; nothing was sent for this field."_s,
            DialogService::Icon::Exclamation};
}

} // namespace SendPlanBoxes
