#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"

#include <QList>
#include <QString>

#include <optional>

// What one operation of the configuration tabs sends, or why it sends nothing.
// A tab shows the refusal (when there is one) and otherwise hands the steps to
// CommandRunner::run.
struct SendPlan
{
    QList<CommandStep> steps;
    // The box to show instead of sending; the steps are empty then.
    std::optional<BoxText> refusal;

    bool refused() const { return refusal.has_value(); }

    static SendPlan of(QList<CommandStep> steps) { return {std::move(steps), std::nullopt}; }
    static SendPlan refuse(BoxText box) { return {{}, std::move(box)}; }
};

namespace SendPlanBoxes {

// A value that goes to the server between double quotes holds a double quote
// itself: the server would end the value there. `field` is the caption the
// user knows the field by.
BoxText doubleQuoteIn(const QString& field);
// The box for a value holding a character the server would not keep as sent
// (GameCommand::unsendableIn): the double quote's box, or the percent sign's.
BoxText unsendableIn(const QString& field, QChar character);

} // namespace SendPlanBoxes
