/*
 * Edits the program's options in a window and writes the changed ones to the settings file. Each
 * time the program shows the window, fillFromOptions resets the controls and loads the current
 * options, which leaves the changed flags and the opened values that Save compares against. Save
 * checks the message numbers, collects the changed keys into a copy of the options, writes them,
 * and replaces the shared options only when the write succeeded; the history settings follow in a
 * write of their own. Every way of closing ends in closeEvent, which asks first unless
 * closeQuietly has marked the question as answered.
 */
#include "ui/windows/PrefsWindow.h"

#include "ui_PrefsWindow.h"

#include "common/DialogService.h"
#include "players/AutoRefresh.h"
#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "ui/toolkit/EnterKey.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QShowEvent>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Ties an option key to its member in Options and to its box on the form. Both are pointers to
// members, so one table serves filling, change detection and saving.
struct FlagControl
{
    OptionKey key;
    bool Options::*option;
    TaggedCheckBox* Ui::PrefsWindow::*box;
};

// A new on/off option needs a row here and the array size raised with it. A size larger than the
// number of rows would leave entries with null member pointers, which the loops below would
// dereference.
const std::array<FlagControl, 10> kFlags = {{
    {OptionKey::savercon, &Options::savercon, &Ui::PrefsWindow::moptsr},
    {OptionKey::savemessages, &Options::savemessages, &Ui::PrefsWindow::moptsm},
    {OptionKey::clearrconnew, &Options::clearrconnew, &Ui::PrefsWindow::chkclearRnews},
    {OptionKey::clearmessnew, &Options::clearmessnew, &Ui::PrefsWindow::chkclearMnews},
    {OptionKey::removeid, &Options::removeid, &Ui::PrefsWindow::moptrc},
    {OptionKey::usequery, &Options::usequery, &Ui::PrefsWindow::moptqp},
    {OptionKey::autoqplayer, &Options::autoqplayer, &Ui::PrefsWindow::chkautoplayer},
    {OptionKey::autokick999, &Options::autokick999, &Ui::PrefsWindow::chkauto999},
    {OptionKey::autoconnect, &Options::autoconnect, &Ui::PrefsWindow::chkautoconnect},
    {OptionKey::automessage, &Options::automessage, &Ui::PrefsWindow::chkautomessages},
}};

// A null result is how callers learn that the key is not a plain on/off option and has to be
// handled by a switch of their own.
const FlagControl* flagControl(OptionKey key)
{
    for (const FlagControl& f : kFlags) {
        if (f.key == key) {
            return &f;
        }
    }
    return nullptr;
}

int limitOf(OptionKey key)
{
    return static_cast<int>(OptionsIni::entry(key).limit);
}

// The number saved with a flag's check box.
std::optional<OptionKey> sliderNumber(OptionKey flag)
{
    // These numbers have no changed flag of their own and are written whenever their flag is. An
    // option pairing a box with a slider has to be listed here and in take, or its number is not
    // saved.
    switch (flag) {
    case OptionKey::autoqplayer:
        return OptionKey::autoqplayerint;
    case OptionKey::autokick999:
        return OptionKey::autokick999int;
    default:
        return std::nullopt;
    }
}

bool ticked(const TaggedCheckBox* box)
{
    // Greyed, value 2, counts as not ticked, the same as 0.
    return box->value() == 1;
}

const QString kExitQuestion = u"Exit preferences?\r\n"
                              u"\r\n"
                              u"This will cancel any changes made\r\n"
                              u"\r\n"
                              u"Please select Save first if any changes"_s;

} // namespace

// Qt::Window makes this a window of its own even when it has a parent.
PrefsWindow::PrefsWindow(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::PrefsWindow>()), m_services(services)
{
    m_ui->setupUi(this);
    // Escape is the Exit button, as in any dialog: it asks before the window goes.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Keeps Escape to this window and its child widgets, so it does not act while another window
    // has the focus.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &PrefsWindow::cmdexit_Click);
    EnterKey::pressesFocusedButtons(this);

    // Longer texts would be cut when the file is read back, so they cannot be typed.
    m_ui->txtserv->setMaxLength(limitOf(OptionKey::autoconnectserv));
    m_ui->txtport->setMaxLength(limitOf(OptionKey::autoconnectport));
    m_ui->txtpass->setMaxLength(limitOf(OptionKey::autoconnectrcon));
    // The refresh intervals the player timer takes.
    m_ui->sldautoplayer->setRange(AutoRefresh::kMinSeconds, AutoRefresh::kMaxSeconds);

    // The value labels keep their width as the number grows to two digits, and
    // the two-character boxes are as wide as what they hold.
    const int twoDigits = fontMetrics().horizontalAdvance(u"00"_s);
    m_ui->lblautoplayerint->setMinimumWidth(twoDigits);
    m_ui->lblauto999int->setMinimumWidth(twoDigits);
    for (TaggedTextBox* box : {m_ui->txtmesset, m_ui->txtmessint}) {
        box->setFixedWidth(2 * twoDigits + box->minimumSizeHint().width());
    }

    // QLabel::setNum exists for int and for double, so the overload has to be named.
    connect(m_ui->sldautoplayer, &QSlider::valueChanged, m_ui->lblautoplayerint,
            qOverload<int>(&QLabel::setNum));
    connect(m_ui->sldauto999, &QSlider::valueChanged, m_ui->lblauto999int,
            qOverload<int>(&QLabel::setNum));
    // The password box has no changed flag of its own, so the window keeps one. The signal also
    // fires for text set by code, which is why fillFromOptions lowers it after clearing the box.
    connect(m_ui->txtpass, &QLineEdit::textChanged, this, [this] { m_passChanged = true; });

    // valueChanged comes for changes by code as well as for clicks, so loading the options also
    // enables or disables the dependent controls.
    connect(m_ui->chkautoplayer, &TaggedCheckBox::valueChanged, this,
            &PrefsWindow::chkautoplayer_Click);
    connect(m_ui->chkauto999, &TaggedCheckBox::valueChanged, this, &PrefsWindow::chkauto999_Click);
    connect(m_ui->chkautoconnect, &TaggedCheckBox::valueChanged, this,
            &PrefsWindow::chkautoconnect_Click);
    connect(m_ui->chkautomessages, &TaggedCheckBox::valueChanged, this,
            &PrefsWindow::chkautomessages_Click);
    connect(m_ui->chkhistory, &TaggedCheckBox::valueChanged, this, &PrefsWindow::chkhistory_Click);
    connect(m_ui->cmdsave, &QPushButton::clicked, this, &PrefsWindow::cmdsave_Click);
    connect(m_ui->cmdexit, &QPushButton::clicked, this, &PrefsWindow::cmdexit_Click);

    // No box has changed since the connections were made, so the handlers are run once by hand to
    // match the dependent controls to the boxes' starting state.
    chkautoplayer_Click();
    chkauto999_Click();
    chkautoconnect_Click();
    chkautomessages_Click();
    chkhistory_Click();
}

PrefsWindow::~PrefsWindow() = default;

void PrefsWindow::fillFromOptions()
{
    // Back to the empty start first, so that the changed flags raised below are
    // exactly those of the values that differ from it.
    for (const FlagControl& f : kFlags) {
        (m_ui.get()->*f.box)->setValue(0);
    }
    // The casts give the list one element type, since the password box and the tagged text boxes
    // are different classes.
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(m_ui->txtserv), static_cast<QLineEdit*>(m_ui->txtport),
          static_cast<QLineEdit*>(m_ui->txtpass), static_cast<QLineEdit*>(m_ui->txtmesset),
          static_cast<QLineEdit*>(m_ui->txtmessint)}) {
        box->clear();
    }
    // Lowered only after the resets above, because those raise the flags of controls that held
    // something else.
    for (const FlagControl& f : kFlags) {
        (m_ui.get()->*f.box)->setDataChanged(false);
    }
    for (TaggedTextBox* box : {m_ui->txtserv, m_ui->txtport, m_ui->txtmesset, m_ui->txtmessint}) {
        box->setDataChanged(false);
    }
    m_passChanged = false;

    const Options& o = m_services.state.options();
    // A stored true moves the box from 0 to 1 and raises its flag; a stored false changes nothing
    // and leaves it down. If the user then unticks the first box, its flag stays raised and Save
    // writes false.
    for (const FlagControl& f : kFlags) {
        (m_ui.get()->*f.box)->setValue(o.*f.option ? 1 : 0);
    }
    // A number outside a slider's range shows as its nearest end.
    m_ui->sldautoplayer->setValue(o.autoqplayerint);
    m_ui->sldauto999->setValue(o.autokick999int);
    m_ui->txtserv->setText(o.autoconnectserv);
    m_ui->txtport->setText(o.autoconnectport);
    m_ui->txtpass->setText(o.autoconnectrcon);
    // Even a stored 0 becomes the text "0", which differs from the cleared box. Both message
    // numbers therefore count as changed after each fill, and a Save that gets as far as writing
    // includes them.
    m_ui->txtmesset->setText(QString::number(o.messageset));
    m_ui->txtmessint->setText(QString::number(o.messagetime));
    // Kept as text, since Save compares text with text to see whether the user edited the numbers.
    m_openedMessageSet = m_ui->txtmesset->text();
    m_openedMessageInterval = m_ui->txtmessint->text();
    m_ui->chkhistory->setValue(o.historyrecord ? 1 : 0);
    m_ui->txthistdays->setValue(o.historydays);
    m_openedHistoryRecord = o.historyrecord;
    // Read back from the control and not taken from the options, so a stored number the control
    // adjusted to its range does not pass for an edit.
    m_openedHistoryDays = m_ui->txthistdays->value();
}

TaggedCheckBox* PrefsWindow::flagBox(OptionKey key) const
{
    const FlagControl* f = flagControl(key);
    return f ? m_ui.get()->*f->box : nullptr;
}

bool PrefsWindow::changed(OptionKey key) const
{
    // The on/off options are answered by their box's own flag; the switch below is for the
    // remaining keys.
    if (const TaggedCheckBox* box = flagBox(key)) {
        return box->dataChanged();
    }
    switch (key) {
    case OptionKey::autoconnectserv:
        return m_ui->txtserv->dataChanged();
    case OptionKey::autoconnectport:
        return m_ui->txtport->dataChanged();
    case OptionKey::autoconnectrcon:
        return m_passChanged;
    case OptionKey::messageset:
        return m_ui->txtmesset->dataChanged();
    case OptionKey::messagetime:
        return m_ui->txtmessint->dataChanged();
    default:
        // The slider numbers are saved with their check boxes.
        return false;
    }
}

void PrefsWindow::take(OptionKey key, Options& o) const
{
    // Sets the on/off options. Their keys have no case in the switch below, so they then fall to
    // its default.
    if (const FlagControl* f = flagControl(key)) {
        o.*f->option = ticked(m_ui.get()->*f->box);
    }
    switch (key) {
    case OptionKey::autoqplayerint:
        o.autoqplayerint = static_cast<qint16>(m_ui->sldautoplayer->value());
        break;
    case OptionKey::autokick999int:
        o.autokick999int = static_cast<qint16>(m_ui->sldauto999->value());
        break;
    case OptionKey::autoconnectserv:
        o.autoconnectserv = m_ui->txtserv->text();
        break;
    case OptionKey::autoconnectport:
        o.autoconnectport = m_ui->txtport->text();
        break;
    case OptionKey::autoconnectrcon:
        o.autoconnectrcon = m_ui->txtpass->text();
        break;
    case OptionKey::messageset:
        // When Save calls this, the text has either passed checkMessageNumbers or is still what
        // QString::number put in the box at opening, so it is not arbitrary typing.
        o.messageset = OptionsIni::wholeNumber(m_ui->txtmesset->text().trimmed());
        break;
    case OptionKey::messagetime:
        o.messagetime = OptionsIni::wholeNumber(m_ui->txtmessint->text().trimmed());
        break;
    default:
        break;
    }
}

void PrefsWindow::cmdsave_Click()
{
    DialogService& dialogs = m_services.dialogs;
    // Cancel goes back to the open window with everything typed still in place.
    if (dialogs.msgBox(u"Save any changes made"_s, DialogService::Buttons::OkCancel,
                       DialogService::Icon::Question,
                       u"Save Changes"_s) == DialogService::Answer::Cancel) {
        return;
    }

    // The numbers are checked before any key is written, so a bad one saves
    // nothing. Numbers the user left as they came from the file behind an
    // unticked box are not checked: they are written back as the boxes show
    // them, and an odd stored value cannot block saving the other options.
    const QString messageSet = m_ui->txtmesset->text();
    const QString messageInterval = m_ui->txtmessint->text();
    // If the stored number is 0 and the box is unticked, an untouched "0" skips the check. Ticking
    // the box or editing either text brings both numbers under it, even when only one was edited.
    if (ticked(m_ui->chkautomessages) || messageSet != m_openedMessageSet ||
        messageInterval != m_openedMessageInterval) {
        if (const auto problem = OptionsIni::checkMessageNumbers(messageSet, messageInterval)) {
            dialogs.msgBox(problem->text, DialogService::Buttons::Ok,
                           DialogService::Icon::Exclamation, problem->title);
            // The window stays open so the number can be corrected, unlike the failed writes
            // below, which close it.
            return;
        }
    }

    // The changed keys in the table's order, each slider's number right after
    // its box, all in one write of the file. A Save that fails changes nothing,
    // in memory either: the running program keeps what the file holds.
    Options next = m_services.state.options();
    QList<OptionKey> keys;
    for (const OptionKey key : OptionsIni::keysInOrder()) {
        if (!changed(key)) {
            continue;
        }
        take(key, next);
        keys.append(key);
        // A slider can be moved only while its box is ticked, and ticking it from the cleared
        // start raises the flag, by loading or by a click. A moved slider is therefore written
        // even if the box was unticked again afterwards.
        if (const std::optional<OptionKey> number = sliderNumber(key)) {
            take(*number, next);
            keys.append(*number);
        }
    }
    const OptionsIni::SaveOutcome outcome =
        OptionsIni::save(m_services.ini, m_services.protector, next, keys);
    if (outcome.ok()) {
        m_services.state.setOptions(next);
    }
    // Tested before the general failure because it has its own message. When other keys failed
    // along with it, this is still the only message shown.
    if (outcome.notSaved.contains(OptionKey::savercon)) {
        dialogs.msgBox(
            u"Failed to write new save rcon to INI file\r\n"_s + outcome.result.errorLine(),
            DialogService::Buttons::Ok, DialogService::Icon::Exclamation, u"INI Write Fail"_s);
        // Closes without the exit question. What was typed is dropped, since the next showing
        // fills the window from the options again.
        closeQuietly();
        return;
    }
    if (!outcome.ok()) {
        // "Preferences saved." only when they are: say which were not.
        QStringList names;
        for (const OptionKey key : outcome.notSaved) {
            names.append(OptionsIni::entry(key).name.toString());
        }
        dialogs.msgBox(u"Failed to write these preferences to the INI file: "_s +
                           names.join(u", "_s) + u"\r\n"_s + outcome.result.errorLine(),
                       DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                       u"INI Write Fail"_s);
        closeQuietly();
        return;
    }

    // The history's keys are outside the table: written on their own, when changed.
    const bool historyRecord = ticked(m_ui->chkhistory);
    const int historyDays = m_ui->txthistdays->value();
    // Compared with the values at opening, not through a changed flag. If either differs, both go
    // into the write, so the pair in the file stays together.
    if (historyRecord != m_openedHistoryRecord || historyDays != m_openedHistoryDays) {
        // Taken from the state again, because the save above may just have replaced the options
        // there. Starting from an older copy would undo that save in memory.
        Options withHistory = m_services.state.options();
        withHistory.historyrecord = historyRecord;
        withHistory.historydays = static_cast<qint16>(historyDays);
        const IniResult written = OptionsIni::writeHistory(m_services.ini, withHistory);
        if (!written.ok()) {
            dialogs.msgBox(
                u"Failed to write these preferences to the INI file: "_s +
                    OptionsIni::kHistoryRecordKey.toString() + u", "_s +
                    OptionsIni::kHistoryDaysKey.toString() + u"\r\n"_s + written.errorLine(),
                DialogService::Buttons::Ok, DialogService::Icon::Exclamation, u"INI Write Fail"_s);
            closeQuietly();
            return;
        }
        // Replaces the shared options only after the write succeeded, so a failed write leaves the
        // former history settings in force.
        m_services.state.setOptions(withHistory);
    }

    // What other parts keep in the Preferences is saved with them.
    Q_EMIT saved();
    dialogs.msgBox(u"Preferences saved."_s, DialogService::Buttons::Ok,
                   DialogService::Icon::Information, u"Saved"_s);
    closeQuietly();
}

bool PrefsWindow::askExit()
{
    // Any answer other than OK means staying in the window.
    return m_services.dialogs.msgBox(kExitQuestion, DialogService::Buttons::OkCancel,
                                     DialogService::Icon::Information,
                                     u"Have you Saved?"_s) == DialogService::Answer::Ok;
}

void PrefsWindow::cmdexit_Click()
{
    if (askExit()) {
        closeQuietly();
    }
}

void PrefsWindow::closeQuietly()
{
    // close() delivers the close event before it returns, so closeEvent sees the flag and does not
    // ask a second time. Lowering it afterwards makes a later close from the title bar ask again.
    m_closeAnswered = true;
    close();
    m_closeAnswered = false;
}

void PrefsWindow::showEvent(QShowEvent* event)
{
    // A window brought back by the desktop (from minimized) keeps what is typed.
    if (!event->spontaneous()) {
        // Reached when the program itself shows the window; whatever was left in the controls from
        // last time is replaced by the current options.
        fillFromOptions();
    }
    QWidget::showEvent(event);
}

void PrefsWindow::closeEvent(QCloseEvent* event)
{
    // The title bar's close is the Exit button.
    if (m_closeAnswered || askExit()) {
        event->accept();
    } else {
        // Ignoring the event keeps the window open with its contents.
        event->ignore();
    }
}

void PrefsWindow::chkautoplayer_Click()
{
    const bool on = ticked(m_ui->chkautoplayer);
    // Disabling the slider keeps its value, so the number is still saved with the box when the
    // box's flag is raised.
    m_ui->sldautoplayer->setEnabled(on);
    m_ui->lblautoplayerint->setEnabled(on);
}

void PrefsWindow::chkauto999_Click()
{
    const bool on = ticked(m_ui->chkauto999);
    m_ui->sldauto999->setEnabled(on);
    m_ui->lblauto999int->setEnabled(on);
}

void PrefsWindow::chkautoconnect_Click()
{
    const bool on = ticked(m_ui->chkautoconnect);
    // The texts stay in the disabled boxes, so unticking does not erase the stored connection
    // details, and Save still writes those marked as changed.
    m_ui->txtserv->setEnabled(on);
    m_ui->txtport->setEnabled(on);
    m_ui->txtpass->setEnabled(on);
}

void PrefsWindow::chkautomessages_Click()
{
    // The same tick also decides in Save whether unedited message numbers are checked.
    const bool on = ticked(m_ui->chkautomessages);
    m_ui->txtmesset->setEnabled(on);
    m_ui->txtmessint->setEnabled(on);
}

void PrefsWindow::chkhistory_Click()
{
    const bool on = ticked(m_ui->chkhistory);
    // The disabled field keeps its number of days, and Save still compares and writes it.
    m_ui->txthistdays->setEnabled(on);
    m_ui->lblhistdays->setEnabled(on);
}
