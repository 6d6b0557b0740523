/*
 * Gives text boxes and check boxes one interface, so a settings table can be emptied, filled from
 * a reply and sent without asking which kind each row is. The dvar is read from the widget's Tag,
 * so bind has to run before populate can look a row up. The widget's changed flag is the state the
 * steps share: filling lowers it, pending picks the controls where it is raised, and lowerSent
 * lowers it for those that went through. Plans refer to controls by index, so the list must keep
 * its order during a Send.
 */
#include "ui/toolkit/SettingControls.h"

#include "common/SettingValues.h"
#include "protocol/ReplyText.h"
#include "serverconfig/FieldReading.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QLabel>

#include <optional>

using namespace Qt::StringLiterals;

SettingControl::SettingControl(TaggedTextBox* box) : m_text(box) {}

SettingControl::SettingControl(TaggedCheckBox* box) : m_check(box) {}

QWidget* SettingControl::widget() const
{
    // Both members are QPointers and turn null when their widget is destroyed. This then returns
    // null, dvar gives an empty string and fill refuses, so no dangling pointer is used.
    if (m_check) {
        return m_check;
    }
    return m_text;
}

QString SettingControl::dvar() const
{
    const QWidget* w = widget();
    return w ? tagOf(w) : QString();
}

bool SettingControl::changed() const
{
    return m_check ? m_check->dataChanged() : m_text && m_text->dataChanged();
}

void SettingControl::setChanged(bool changed) const
{
    if (m_check) {
        m_check->setDataChanged(changed);
    } else if (m_text) {
        m_text->setDataChanged(changed);
    }
}

QString SettingControl::value() const
{
    if (m_check) {
        return QString::number(m_check->value());
    }
    return m_text ? m_text->text() : QString();
}

bool SettingControl::fill(const QString& value) const
{
    if (m_check) {
        const std::optional<int> digit = SettingValues::checkBoxValue(value);
        if (!digit) {
            return false;
        }
        m_check->setValue(*digit);
        // Has to follow setValue, which raises the flag when the value changes; the other way
        // round, a value just read would look like an edit to send.
        m_check->setDataChanged(false);
        return true;
    }
    if (m_text) {
        m_text->setText(value);
        m_text->setDataChanged(false);
        return true;
    }
    return false;
}

namespace SettingControls {

void forgetValues(const QList<SettingControl>& controls)
{
    for (const SettingControl& control : controls) {
        // Greyed is a state a click cannot produce, so a box not yet read differs from a clear
        // one.
        control.fill(control.isCheckBox() ? QStringLiteral("2") : QString());
        control.setChanged(false);
    }
}

QLabel* labelOf(const QWidget* page, const QWidget* control)
{
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            return label;
        }
    }
    return nullptr;
}

void bind(const QWidget* page, QWidget* control, const QString& dvar, const QString& caption,
          const QString& toolTip)
{
    setTag(control, dvar);
    control->setToolTip(toolTip);
    if (QLabel* label = labelOf(page, control)) {
        setTag(label, dvar);
        label->setText(caption);
        label->setToolTip(toolTip);
    }
}

Populated populate(const QList<SettingControl>& controls, const QString& reply, EmptyValue empty,
                   const std::function<void(int)>& beforeEach)
{
    // With four controls, EmptyValue::Keep and only the second missing from the reply, the loop
    // ends with filled 3, one name in notSent and complete true. If instead the third value cannot
    // be taken, it returns with filled 2 and complete false.
    Populated result;
    for (int i = 0; i < controls.size(); ++i) {
        const SettingControl& control = controls[i];
        if (beforeEach) {
            beforeEach(i);
        }
        const std::optional<QString> value = ReplyText::listedValue(reply, control.dvar());
        if (!value) {
            return result;
        }
        if (value->isEmpty() && !ReplyText::listsDvar(reply, control.dvar())) {
            // No line of the answer lists it: nothing was read for it, so the
            // control keeps its value and flag, and the caller says so.
            result.notSent.append(control.dvar());
            if (empty == EmptyValue::Fail) {
                return result;
            }
            continue;
        }
        if (value->isEmpty() && control.isCheckBox()) {
            if (empty == EmptyValue::Fail) {
                return result;
            }
            if (empty == EmptyValue::Keep) {
                // Counted as filled although the box is untouched, because the reply did list its
                // dvar.
                ++result.filled;
                continue;
            }
        }
        // A check box gets here with an empty value only under EmptyValue::Zero; a text box takes
        // the empty text itself.
        const QString taken =
            value->isEmpty() && control.isCheckBox() ? QStringLiteral("0") : *value;
        if (!control.fill(taken)) {
            return result;
        }
        ++result.filled;
    }
    result.complete = true;
    return result;
}

QString notSentLine(const QString& populate, const QStringList& dvars)
{
    return FieldReading::notSentLine(populate, dvars);
}

QList<ChangedSend::Pending>
pending(const QList<SettingControl>& controls,
        const std::function<SendPlan(int, const SettingControl&)>& planFor)
{
    QList<ChangedSend::Pending> result;
    for (int i = 0; i < controls.size(); ++i) {
        const SettingControl& control = controls[i];
        if (control.changed()) {
            result.append({i, planFor(i, control)});
        }
    }
    return result;
}

void lowerSent(const QList<SettingControl>& controls, const QList<int>& sent)
{
    for (const int i : sent) {
        if (i >= 0 && i < controls.size()) {
            controls.at(i).setChanged(false);
        }
    }
}

// The list and stepsFor are taken by value, so the coroutine keeps its own copies while it waits.
// The link and the runner are references and must outlive the task.
QCoro::Task<Sent>
sendChanged(QList<SettingControl> controls, RconLink& link, CommandRunner& runner,
            std::function<QList<CommandStep>(int, const SettingControl&)> stepsFor)
{
    // The values as they are now; the flags come down once the commands went through.
    QList<ChangedSend::Pending> plans =
        pending(controls, [&stepsFor](int i, const SettingControl& control) {
            return SendPlan::of(stepsFor(i, control));
        });
    const ChangedSend::Result done = co_await ChangedSend::send(link, runner, std::move(plans));
    lowerSent(controls, done.sent);
    co_return Sent{.sent = static_cast<int>(done.sent.size()), .complete = done.complete};
}

} // namespace SettingControls
