/*
 * Joins the message editor's widgets to two models: MessageSets for the sets and their texts,
 * MessageCycler for sending them at an interval. User actions call the models, and the models'
 * signals lead back to the show methods, which redraw with signals blocked where a redraw would
 * look like user input. An event filter turns a real loss of focus into the LostFocus handlers,
 * which let the models accept or refuse what a box holds. Flags raised only by typing tell those
 * handlers whether the user changed the text. The prefix box and the send button belong to the
 * main window and are attached later.
 */
#include "ui/messages/MessagesTab.h"

#include "ui_MessagesTab.h"

#include "messages/MessageCycler.h"
#include "messages/MessageSets.h"
#include "messages/MessageTexts.h"
#include "ui/players/GameColours.h"
#include "ui/toolkit/ClickLabel.h"
#include "ui/toolkit/EnterKey.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A focus change that is no leaving of the box: its own drop-down list opening,
// another window (a message box) coming up, or the menu bar taking the keys.
bool leavesTheBox(const QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    // Tab, a mouse click and a setFocus from the program all count as leaving.
    default:
        return true;
    }
}

// The icon is asked for 4 pixels above the style's small size and gets a margin of 4 more: a small
// size of 16 gives a picture of 20 in a label of at least 24. The name is set for screen readers,
// since a picture has no text.
void showPicture(ClickLabel* picture, QStyle::StandardPixmap which, const QString& name)
{
    const int size = picture->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
    picture->setPixmap(picture->style()->standardIcon(which).pixmap(size, size));
    picture->setAccessibleName(name);
    picture->setMinimumSize(size + 4, size + 4);
    picture->setAlignment(Qt::AlignCenter);
}

} // namespace

// The cycler is built on *m_sets, so the class must declare m_sets before m_cycler: members are
// initialised in the order of their declaration, whatever order this list has.
MessagesTab::MessagesTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MessagesTab>()), m_services(services),
      m_sets(std::make_unique<MessageSets>(services.dialogs, services.outputs)),
      m_cycler(std::make_unique<MessageCycler>(services.link, services.state, services.outputs,
                                               services.dialogs, services.clock, *m_sets))
{
    m_ui->setupUi(this);
    // The texts the settings file gives back whole; the boxes refuse more.
    m_ui->commessset->lineEdit()->setMaxLength(static_cast<int>(MessageTexts::kMaxSetName));
    m_ui->txtmess->setMaxLength(static_cast<int>(MessageTexts::kMaxMessage));
    // Set before the connections are made, so this first text is not sent back to the cycler as a
    // change.
    m_ui->txtinterval->setText(m_cycler->intervalText());

    // The colour codes on the ground the game draws its text on.
    QPalette ground = m_ui->frmcolours->palette();
    ground.setColor(QPalette::Window, GameColours::background());
    m_ui->frmcolours->setPalette(ground);
    QFont bold = m_ui->frmcolours->font();
    bold.setBold(true);
    m_ui->frmcolours->setFont(bold);

    showPicture(m_ui->imgup, QStyle::SP_ArrowUp, u"Move up"_s);
    showPicture(m_ui->imgdown, QStyle::SP_ArrowDown, u"Move down"_s);
    showPicture(m_ui->imgdel, QStyle::SP_TrashIcon, u"Remove"_s);

    // With a dialog in front, that dialog's window is asked. When no window of the program is
    // active, as when another program has the focus, the tab's own top window is asked instead.
    m_cycler->setMinimizedProbe([this] {
        const QWidget* active = QApplication::activeWindow();
        return (active ? active : window())->isMinimized();
    });

    // The models report every later change through these signals, so most handlers below only call
    // the model and leave the drawing to it.
    connect(m_sets.get(), &MessageSets::setListChanged, this, &MessagesTab::showSetList);
    connect(m_sets.get(), &MessageSets::messagesChanged, this, &MessagesTab::showMessages);
    connect(m_sets.get(), &MessageSets::pendingChanged, this, &MessagesTab::showPending);
    connect(m_sets.get(), &MessageSets::messageBoxEmptied, this,
            [this] { setMessageText(QString()); });
    connect(m_cycler.get(), &MessageCycler::runningChanged, this, &MessagesTab::showRunning);
    connect(m_cycler.get(), &MessageCycler::intervalTextChanged, m_ui->txtinterval,
            &QLineEdit::setText);

    connect(m_ui->commessset, &QComboBox::editTextChanged, m_sets.get(),
            &MessageSets::setSetBoxText);
    connect(m_ui->commessset, &QComboBox::activated, m_sets.get(), &MessageSets::chooseSetEntry);
    // textEdited comes from typing only, not from setText, so a text put in by the program does
    // not count as changed.
    connect(m_ui->txtmess, &QLineEdit::textEdited, this, [this] { m_messageChanged = true; });
    // Enter in the editor's boxes moves on, as Tab does: leaving the box is
    // what keeps what it holds.
    EnterKey::movesOn(m_ui->txtmess);
    EnterKey::movesOn(m_ui->commessset);
    // The selection, not the current row: the list makes its first row current
    // when it takes the focus, and a picture must not act on a row nobody chose.
    connect(m_ui->lstmess, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_ui->lstmess->selectedItems();
        // -1 tells the model that nothing is selected, for example after the selection was
        // cleared.
        m_sets->selectMessage(chosen.isEmpty() ? -1 : m_ui->lstmess->row(chosen.constFirst()));
    });
    connect(m_ui->lstmess, &QListWidget::itemDoubleClicked, this, &MessagesTab::lstmess_DblClick);
    connect(m_ui->imgup, &ClickLabel::clicked, this, &MessagesTab::imgup_Click);
    connect(m_ui->imgdown, &ClickLabel::clicked, this, &MessagesTab::imgdown_Click);
    connect(m_ui->imgdel, &ClickLabel::clicked, this, &MessagesTab::imgdel_Click);
    connect(m_ui->cmdsetsave, &QPushButton::clicked, this, &MessagesTab::cmdsetsave_Click);
    connect(m_ui->cmdsetdel, &QPushButton::clicked, this, &MessagesTab::cmdsetdel_Click);
    connect(m_ui->cmdsetdis, &QPushButton::clicked, this, &MessagesTab::cmdsetdis_Click);
    connect(m_ui->cmdmessstart, &QPushButton::clicked, this, &MessagesTab::cmdmessstart_Click);
    connect(m_ui->cmdmessstop, &QPushButton::clicked, this, &MessagesTab::cmdmessstop_Click);
    // This and intervalTextChanged above form a circle. It ends because QLineEdit sends
    // textChanged only when the text really differs.
    connect(m_ui->txtinterval, &QLineEdit::textChanged, m_cycler.get(),
            &MessageCycler::setIntervalText);
    connect(m_ui->txtinterval, &QLineEdit::textEdited, this, [this] { m_intervalChanged = true; });

    for (QWidget* box :
         {static_cast<QWidget*>(m_ui->commessset), static_cast<QWidget*>(m_ui->txtmess),
          static_cast<QWidget*>(m_ui->txtinterval)}) {
        // An editable combo box takes the focus on behalf of its inner line edit, so the filter
        // belongs on the combo box itself.
        box->installEventFilter(this);
    }
    // The models existed before the connections, so their present state is drawn once by hand.
    showSetList();
    showMessages();
    showPending(m_sets->pending());
    showRunning(m_cycler->running());
}

MessagesTab::~MessagesTab() = default;

void MessagesTab::attachMainControls(const MainControls& controls)
{
    // Either control may be null and is then skipped. Meant for one call: a second one with the
    // same widgets would connect them twice, and one click would send two messages.
    m_main = controls;
    if (QLineEdit* prefix = m_main.txtprefix) {
        prefix->setMaxLength(static_cast<int>(MessageTexts::kMaxPrefix));
        prefix->setText(m_cycler->prefixText());
        connect(prefix, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_prefixChanged = true;
            m_cycler->setPrefixText(text);
        });
        prefix->installEventFilter(this);
    }
    if (m_main.cmdmessage) {
        connect(m_main.cmdmessage, &QPushButton::clicked, this, &MessagesTab::cmdmessage_Click);
    }
}

void MessagesTab::load()
{
    // The sets are read first, since the cycler works on them.
    m_sets->load(m_services.ini);
    m_cycler->load(m_services.ini);
    if (m_main.txtprefix) {
        // No signal of the cycler is connected to the prefix box, as one is to the interval box,
        // so the loaded prefix is copied here. setText does not raise the changed flag.
        m_main.txtprefix->setText(m_cycler->prefixText());
    }
}

bool MessagesTab::startAtLaunch()
{
    return m_cycler->startAtLaunch();
}

bool MessagesTab::unload()
{
    // Asked before the cycler is stopped: when the sets refuse the close, the result is false and
    // the messages go on running.
    if (!m_sets->mayClose()) {
        return false;
    }
    m_cycler->stop();
    return true;
}

bool MessagesTab::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, because the cast to QFocusEvent is valid only for focus events.
    if (event->type() == QEvent::FocusOut && leavesTheBox(static_cast<QFocusEvent*>(event))) {
        if (watched == m_ui->commessset) {
            commessset_LostFocus();
        } else if (watched == m_ui->txtmess) {
            txtmess_LostFocus();
        } else if (watched == m_ui->txtinterval) {
            txtinterval_LostFocus();
        } else if (m_main.txtprefix && watched == m_main.txtprefix) {
            txtprefix_LostFocus();
        }
    }
    // The event is passed on, not swallowed, so the box still does its own focus work after the
    // handler has run.
    return QWidget::eventFilter(watched, event);
}

// --- Controls -------------------------------------------------------------

QComboBox* MessagesTab::commessset() const
{
    // The form keeps the widget; this pointer and those of the accessors below are valid only as
    // long as the tab lives.
    return m_ui->commessset;
}

QLineEdit* MessagesTab::txtmess() const
{
    return m_ui->txtmess;
}

QListWidget* MessagesTab::lstmess() const
{
    return m_ui->lstmess;
}

QLineEdit* MessagesTab::txtfreesets() const
{
    return m_ui->txtfreesets;
}

QLineEdit* MessagesTab::txtinterval() const
{
    return m_ui->txtinterval;
}

ClickLabel* MessagesTab::imgup() const
{
    return m_ui->imgup;
}

ClickLabel* MessagesTab::imgdown() const
{
    return m_ui->imgdown;
}

ClickLabel* MessagesTab::imgdel() const
{
    return m_ui->imgdel;
}

QPushButton* MessagesTab::cmdsetsave() const
{
    return m_ui->cmdsetsave;
}

QPushButton* MessagesTab::cmdsetdel() const
{
    return m_ui->cmdsetdel;
}

QPushButton* MessagesTab::cmdsetdis() const
{
    return m_ui->cmdsetdis;
}

QPushButton* MessagesTab::cmdmessstart() const
{
    return m_ui->cmdmessstart;
}

QPushButton* MessagesTab::cmdmessstop() const
{
    return m_ui->cmdmessstop;
}

// --- Drawing the model ----------------------------------------------------

void MessagesTab::showSetList()
{
    QComboBox* box = m_ui->commessset;
    // Without this, refilling the box would send editTextChanged and write half-finished texts
    // into the model as if the user had typed them.
    const QSignalBlocker quiet(box);
    const QStringList& names = m_sets->setList();
    // The entries are rebuilt only when the count or a name differs.
    bool same = box->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i) {
        same = box->itemText(i) == names.at(i);
    }
    if (!same) {
        box->clear();
        box->addItems(names);
    }
    // Choosing an entry also puts its name into the edit field, so the model's text must come
    // after it. With the entry "night" selected and "nightly" typed, the field ends with
    // "nightly".
    box->setCurrentIndex(m_sets->selectedSetEntry());
    if (box->currentText() != m_sets->setBoxText()) {
        box->setEditText(m_sets->setBoxText());
    }
    m_ui->txtfreesets->setText(QString::number(m_sets->freeSlots()));
}

void MessagesTab::showMessages()
{
    QListWidget* list = m_ui->lstmess;
    // Clearing the list drops its selection. Unblocked, that would tell the model -1 and lose the
    // selected message which is restored below.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(m_sets->shownMessages());
    if (const int row = m_sets->selectedMessage(); row >= 0) {
        // The row is selected as well as made current, since the pictures act on the selection.
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
}

void MessagesTab::showPending(bool pending)
{
    // Saving and discarding make sense only with unsaved changes, so both follow the same flag.
    m_ui->cmdsetsave->setEnabled(pending);
    m_ui->cmdsetdis->setEnabled(pending);
}

void MessagesTab::showRunning(bool running)
{
    m_ui->cmdmessstart->setEnabled(!running);
    m_ui->cmdmessstop->setEnabled(running);
}

void MessagesTab::setMessageText(const QString& text)
{
    m_ui->txtmess->setText(text);
    // setText does not touch the flag, so it is lowered by hand: leaving the box without typing
    // then reports an unchanged text.
    m_messageChanged = false;
}

void MessagesTab::refocus(QWidget* box)
{
    // Put off to the next turn of the event loop, because the callers run while the focus is still
    // moving and the next widget would take it again. By then the box may be deleted, hidden with
    // its page or disabled, hence the tests.
    QTimer::singleShot(0, box, [box = QPointer<QWidget>(box)] {
        if (box && box->isVisible() && box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
        }
    });
}

// --- Handlers -------------------------------------------------------------

void MessagesTab::commessset_LostFocus()
{
    // Any change this causes comes back through the signals of the sets.
    m_sets->leaveSetBox();
}

void MessagesTab::txtmess_LostFocus()
{
    // Keep leaves both the text and its changed flag as they are. The other two outcomes empty the
    // box, and the last also brings the user back to it for another try.
    switch (m_sets->leaveMessageBox(m_ui->txtmess->text(), m_messageChanged)) {
    case MessageSets::AfterMessageBox::Keep:
        break;
    case MessageSets::AfterMessageBox::Empty:
        setMessageText(QString());
        break;
    case MessageSets::AfterMessageBox::EmptyAndRefocus:
        setMessageText(QString());
        refocus(m_ui->txtmess);
        break;
    }
}

void MessagesTab::lstmess_DblClick()
{
    if (const std::optional<QString> text = m_sets->openMessageForEditing()) {
        // Filled before the focus moves, so the box opens with an unchanged text. Without a
        // message to open, the box and the focus stay as they were.
        setMessageText(*text);
        m_ui->txtmess->setFocus(Qt::OtherFocusReason);
    }
}

void MessagesTab::imgup_Click()
{
    m_sets->moveUp();
}

void MessagesTab::imgdown_Click()
{
    m_sets->moveDown();
}

void MessagesTab::imgdel_Click()
{
    m_sets->removeMessage();
}

void MessagesTab::cmdsetsave_Click()
{
    m_sets->saveSets();
}

void MessagesTab::cmdsetdel_Click()
{
    m_sets->deleteSet();
}

void MessagesTab::cmdsetdis_Click()
{
    m_sets->discardChanges();
}

void MessagesTab::cmdmessstart_Click()
{
    // The Start and Stop buttons are not switched here but by runningChanged, so they show what
    // the cycler does and not what was pressed.
    m_cycler->start();
}

void MessagesTab::cmdmessstop_Click()
{
    m_cycler->stop();
}

void MessagesTab::txtinterval_LostFocus()
{
    // False means the interval was not accepted, and the user is taken back to the box.
    if (!m_cycler->leaveIntervalBox(m_intervalChanged)) {
        refocus(m_ui->txtinterval);
    }
}

void MessagesTab::txtprefix_LostFocus()
{
    // As with the settings file's other single writes, the result is not reported.
    static_cast<void>(m_cycler->leavePrefixBox(m_prefixChanged));
}

void MessagesTab::cmdmessage_Click()
{
    // The cycler already has the prefix, which was passed on at each keystroke, so it need not be
    // read from the box here.
    m_cycler->sendMessage();
}
