#pragma once

#include "link/CommandRunner.h"
#include "serverconfig/ChangedSend.h"
#include "serverconfig/SendPlan.h"

#include <QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;
class TaggedCheckBox;
class TaggedTextBox;

// A control of a settings table: a text box or a check box whose Tag holds the
// server variable (dvar) it stands for, with the toolkit's changed flag.
class SettingControl
{
public:
    explicit SettingControl(TaggedTextBox* box);
    explicit SettingControl(TaggedCheckBox* box);

    QWidget* widget() const;
    bool isCheckBox() const { return m_check != nullptr; }
    // The Tag, read at run time as the operations do.
    QString dvar() const;
    bool changed() const;
    void setChanged(bool changed) const;
    // The text as typed, or the box's digit 0, 1 or 2.
    QString value() const;
    // Puts a value read from the server and lowers the changed flag. A check
    // box takes 0, 1 or 2, read as a whole number; anything else is refused
    // and the box and its flag stay as they were.
    bool fill(const QString& value) const;

private:
    QPointer<TaggedTextBox> m_text;
    QPointer<TaggedCheckBox> m_check;
};

namespace SettingControls {

// What a check box does with a dvar whose value the reply lists empty; with
// Fail also with one the reply does not list. Text boxes take an empty value.
enum class EmptyValue
{
    Keep, // the box and its flag stay as they were
    Fail, // the populate ends there
    Zero  // counts as "0"
};

// A new connection: the values shown were another server's (or this one's
// from before), so none of them may look read or be sent. Text boxes are
// emptied, check boxes greyed, every changed flag lowered.
void forgetValues(const QList<SettingControl>& controls);

// The label on `page` whose buddy is `control`; nullptr when none.
QLabel* labelOf(const QWidget* page, const QWidget* control);

// Puts one row of a tab's table on its control and on the label beside it
// (the one whose buddy it is): the dvar as the Tag of both, which the
// operations and the tests read; the tool-tip on both; the caption on the
// label. The layouts hold the controls, the tables what they stand for.
void bind(const QWidget* page, QWidget* control, const QString& dvar, const QString& caption,
          const QString& toolTip);

struct Populated
{
    // Controls filled, from the first on.
    int filled = 0;
    // The populate went through every control.
    bool complete = false;
    // The dvars of the controls no line of the reply lists (the answer cut
    // short, or a server without them), in order: those controls keep their
    // values and changed flags.
    QStringList notSent;
};

// Fills the controls in order from a reply of "dvarlist" as the server sent it:
// each takes the quoted value on the line that lists its dvar
// (ReplyText::listedValue), blanks kept. A control whose dvar no line lists is
// left as it is and named in `notSent`. Stops at the first control whose value
// cannot be taken (the closing quote missing, a value a check box cannot hold,
// an empty or absent value with EmptyValue::Fail); the controls filled before
// it keep their new values. `beforeEach` runs before each control with its
// index (progress lines).
Populated populate(const QList<SettingControl>& controls, const QString& reply, EmptyValue empty,
                   const std::function<void(int)>& beforeEach = {});

// The one message-log line of a Populate whose answers did not list some of
// its dvars; empty when they listed all.
QString notSentLine(const QString& populate, const QStringList& dvars);

struct Sent
{
    // Controls whose steps all went through (their flags lowered).
    int sent = 0;
    // No control was left unsent for want of an answer.
    bool complete = true;
};

// What a Send clicked now would send: for each control in order whose flag is
// raised, its index in `controls` with `planFor(index, control)`, read from the
// control at once.
QList<ChangedSend::Pending>
pending(const QList<SettingControl>& controls,
        const std::function<SendPlan(int, const SettingControl&)>& planFor);
// Lowers the flags of the controls a Send went through (ChangedSend::Result::sent).
void lowerSent(const QList<SettingControl>& controls, const QList<int>& sent);

// The delta of a Send, inside its operation: the steps of each control whose
// flag is raised are taken when it is called (`stepsFor(index, control)`), then
// run with ChangedSend::send; the flags of those that went through come down.
// A command without an answer ends the Send there: that control's flag stays
// raised, so the next Send tries it again, and nothing after it is sent. No
// steps for a control (its value was refused) sends nothing for it and leaves
// its flag raised; the Send goes on with the next one.
[[nodiscard]] QCoro::Task<Sent>
sendChanged(QList<SettingControl> controls, RconLink& link, CommandRunner& runner,
            std::function<QList<CommandStep>(int, const SettingControl&)> stepsFor);

} // namespace SettingControls
