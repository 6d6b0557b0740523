/*
 * Shows the team's penalties as a filtered list and lets an admin lift a ban or add one by hand.
 * The filter boxes, the window being shown and changes in the database all lead to one refresh,
 * which turns the controls into a filter, reads through the team database and fills the list from
 * the answer. Lifting works on the rows of the last good read, so the list and the stored rows
 * must stay in the same order. Lifting and adding go to the ban book; where the connected server
 * holds the ban itself, an unban is also requested over the link.
 */
#include "ui/bans/BansWindow.h"

#include "ui_BansWindow.h"

#include "bans/BanBook.h"
#include "bans/BanOperations.h"
#include "bans/PenaltyQuestion.h"
#include "common/DialogService.h"
#include "common/GameCommand.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "players/ColourCodes.h"
#include "state/SharedState.h"
#include "teamdb/TeamDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The order must match the strings that showRows() gives to a new item, since an item's columns
// are filled by position.
enum Column
{
    WhenColumn,
    KindColumn,
    PlayerColumn,
    GuidColumn,
    IpColumn,
    ReasonColumn,
    LengthColumn,
    ServerColumn,
    AdminColumn,
    StateColumn,
};

// Times are kept and compared in UTC here and turned into local time just for display.
QString shown(const QDateTime& when)
{
    return when.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s);
}

// These stand at index 0 of their boxes. filter() tells "no restriction" by that index and not by
// the text.
const QString kAnyServer = u"Any server"_s;
const QString kAnyAdmin = u"Any admin"_s;

// Refills a filter's choices, keeping the one chosen.
void refill(QComboBox* box, const QString& any, const QStringList& values)
{
    // Index 0 is the "any" entry and -1 an empty box, so neither counts as a choice to keep.
    const QString current = box->currentIndex() > 0 ? box->currentText() : QString();
    // Clearing and adding entries moves the current index; the blocker keeps the box from
    // signalling those moves as if the admin had made them.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(any);
    box->addItems(values);
    const int at = current.isEmpty() ? 0 : box->findText(current);
    // The chosen value is missing from the new values. It is added again at the end, so the box
    // goes on showing the filter that the list was read with instead of falling back to "any".
    if (at < 0) {
        box->addItem(current);
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setCurrentIndex(at);
    }
}

// The order of the tests decides: a lifted penalty shows who lifted it even if its time would
// still run. Kicks and warnings have no state, so their cell stays empty. A running ban with no
// valid end is shown as plain "Active".
QString stateOf(const PenaltyRow& r, const QDateTime& now)
{
    if (r.lifted) {
        return u"Lifted by %1 %2"_s.arg(r.liftedBy, shown(r.liftedAt));
    }
    if (!r.penalty.isBan()) {
        return QString();
    }
    if (r.penalty.runsAt(now)) {
        const QDateTime end = r.penalty.end();
        return end.isValid() ? u"Active until "_s + shown(end) : u"Active"_s;
    }
    return u"Ended "_s + shown(r.penalty.end());
}

// A Ban may carry a length too; 0 seconds stands for no end. Kicks and warnings fall to the
// default and leave the cell empty.
QString lengthOf(const Penalty& p)
{
    switch (p.kind) {
    case Penalty::Kind::Ban:
        return p.durationSeconds > 0 ? PenaltyTexts::duration(p.durationSeconds) : u"for good"_s;
    case Penalty::Kind::TempBan:
        return PenaltyTexts::duration(p.durationSeconds);
    default:
        return QString();
    }
}

} // namespace

BansWindow::BansWindow(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::BansWindow>()), m_services(services)
{
    m_ui->setupUi(this);
    m_ui->lstbans->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Puts the "any" entry at index 0 before the first read, so filter() works on a filled box
    // from the start.
    refill(m_ui->cmbbanserver, kAnyServer, {});
    refill(m_ui->cmbbanadmin, kAnyAdmin, {});
    m_ui->cmbbanaddreason->addItems(services.book.usualReasons());
    // Adding items to an empty box selects the first one. Index -1 undoes that, so a usual reason
    // is not given by accident: cmdbanadd_Click() refuses an empty one.
    m_ui->cmbbanaddreason->setCurrentIndex(-1);
    m_ui->cmbbanaddreason->lineEdit()->setPlaceholderText(u"Reason"_s);

    connect(m_ui->cmdbanrefresh, &QPushButton::clicked, this, &BansWindow::cmdbanrefresh_Click);
    connect(m_ui->cmdbanlift, &QPushButton::clicked, this, &BansWindow::cmdbanlift_Click);
    connect(m_ui->cmdbanadd, &QPushButton::clicked, this, &BansWindow::cmdbanadd_Click);
    connect(m_ui->txtbanplayer, &QLineEdit::returnPressed, this, &BansWindow::cmdbanrefresh_Click);
    for (QComboBox* box : {m_ui->cmbbanwhen, m_ui->cmbbanserver, m_ui->cmbbanadmin,
                           m_ui->cmbbankind, m_ui->cmbbansince}) {
        // The activated signal comes from the user's choice and not from code that sets the index,
        // so refilling a box after a read does not start another read.
        connect(box, &QComboBox::activated, this, &BansWindow::cmdbanrefresh_Click);
    }
    connect(m_ui->cmbbanaddby, &QComboBox::currentIndexChanged, this, [this](int by) {
        m_ui->txtbanaddvalue->setPlaceholderText(by == 0   ? u"815335"_s
                                                 : by == 1 ? u"81.12.34.56"_s
                                                           : u"the name, colour codes too"_s);
    });
    // The connections below have this window as their context, so Qt drops them when the window is
    // destroyed, while the database and the book live on.
    TeamDatabase& db = services.book.database();
    // Another admin's penalty, or this one's, shows in the list as it comes.
    connect(&db, &TeamDatabase::changed, this, [this](const QString& table) {
        if (isVisible() && (table == u"penalty"_s || table == u"all"_s)) {
            cmdbanrefresh_Click();
        }
    });
    connect(&db, &TeamDatabase::stateChanged, this, &BansWindow::showState);
    // A hidden window skips the read here as well; showEvent() makes up for it.
    connect(&services.book, &BanBook::penaltyAdded, this, [this] {
        if (isVisible()) {
            cmdbanrefresh_Click();
        }
    });
    showState();
}

// Defined here because the unique_ptr needs the complete Ui::BansWindow to delete it, and the
// header just declares that type.
BansWindow::~BansWindow() = default;

QTreeWidget* BansWindow::lstbans() const
{
    return m_ui->lstbans;
}

void BansWindow::showEvent(QShowEvent* event)
{
    // Changes that came while the window was hidden were skipped, so the list is read again when
    // it is shown.
    QWidget::showEvent(event);
    cmdbanrefresh_Click();
}

// Gives "server:port", or an empty string without a connection. The text is compared with
// Penalty::server and also stored there by cmdbanadd_Click(), so both must keep the same form.
QString BansWindow::connectedServer() const
{
    const SharedState& s = m_services.state;
    return s.connected() ? s.server() + u':' + s.port() : QString();
}

void BansWindow::showState()
{
    m_ui->lblbanstate->setText(m_services.book.database().stateText());
}

PenaltyFilter BansWindow::filter() const
{
    PenaltyFilter f;
    f.when = m_ui->cmbbanwhen->currentIndex() == 0   ? PenaltyFilter::When::Active
             : m_ui->cmbbanwhen->currentIndex() == 1 ? PenaltyFilter::When::Past
                                                     : PenaltyFilter::When::All;
    f.player = m_ui->txtbanplayer->text();
    if (m_ui->cmbbanserver->currentIndex() > 0) {
        f.server = m_ui->cmbbanserver->currentText();
    }
    if (m_ui->cmbbanadmin->currentIndex() > 0) {
        f.admin = m_ui->cmbbanadmin->currentText();
    }
    // Index 0 of the kind box means any kind, so the table is shifted by one: index 2 reads
    // kinds[1], a Ban. The order must follow the entries of the box.
    static const Penalty::Kind kinds[] = {Penalty::Kind::Kick, Penalty::Kind::Ban,
                                          Penalty::Kind::TempBan, Penalty::Kind::Warning};
    const int kind = m_ui->cmbbankind->currentIndex();
    if (kind > 0) {
        f.kind = kinds[kind - 1];
    }
    // Here the index is not shifted; the 0 in front fills the place of "any time". Index 3 gives
    // 30, so the filter starts 30 days before now, in UTC.
    static const int days[] = {0, 1, 7, 30, 365};
    const int since = m_ui->cmbbansince->currentIndex();
    if (since > 0) {
        f.from = QDateTime::currentDateTimeUtc().addDays(-days[since]);
    }
    return f;
}

void BansWindow::cmdbanrefresh_Click()
{
    // One read runs at a time. Requests that come meanwhile are folded into a single flag: three
    // clicks during a read cause one more read, not three.
    if (m_reading) {
        m_again = true;
        return;
    }
    m_reading = true;
    struct Read
    {
        QList<PenaltyRow> rows;
        QStringList servers;
        QStringList admins;
        QString error;
    };
    // The filter is taken from the widgets here and copied into the reading lambda, because that
    // one runs on the database's thread and must not touch the window.
    const PenaltyFilter f = filter();
    m_services.book.database().read<Read>(
        this,
        [f](QSqlDatabase& db) {
            Read r;
            r.rows = PenaltyStore::list(db, f, QDateTime::currentDateTimeUtc(), &r.error);
            // The choices of the two boxes are read without the filter, so narrowing the list does
            // not take the other servers and admins away from them.
            r.servers = PenaltyStore::servers(db);
            r.admins = PenaltyStore::admins(db);
            return r;
        },
        [this](std::optional<Read> read) {
            // The flag falls before anything else, or the repeated call further down would see a
            // read under way and just ask again.
            m_reading = false;
            ++m_reads;
            // When the read gave nothing or an error, the old rows stay in the list and in m_rows,
            // so the two still match. The read is counted all the same.
            if (read && read->error.isEmpty()) {
                showRows(read->rows, read->servers, read->admins);
            }
            showState();
            // The repeat calls filter() anew, so it uses what the controls say now and not what
            // they said when the repeat was asked for.
            if (m_again) {
                m_again = false;
                cmdbanrefresh_Click();
            }
        });
}

void BansWindow::showRows(const QList<PenaltyRow>& rows, const QStringList& servers,
                          const QStringList& admins)
{
    refill(m_ui->cmbbanserver, kAnyServer, servers);
    refill(m_ui->cmbbanadmin, kAnyAdmin, admins);
    // Clearing the list destroys its items, so the selection is remembered by the penalty's uuid,
    // which is kept in column 0 of the item.
    const QString selected = m_ui->lstbans->currentItem()
                                 ? m_ui->lstbans->currentItem()->data(0, Qt::UserRole).toString()
                                 : QString();
    // cmdbanlift_Click() uses an item's position as an index into m_rows. Items are made in the
    // same order below; sorting the tree alone would make Lift pick another penalty.
    m_rows = rows;
    QTreeWidget* list = m_ui->lstbans;
    list->clear();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QTreeWidgetItem*> items;
    for (const PenaltyRow& r : rows) {
        const Penalty& p = r.penalty;
        auto* item = new QTreeWidgetItem(QStringList{
            shown(p.at), PenaltyKind::shown(p.kind), StripColourCodes(p.name), p.guid, p.ip,
            p.reason, lengthOf(p), p.server.isEmpty() ? u"every server"_s : p.server, p.admin,
            stateOf(r, now)});
        item->setData(0, Qt::UserRole, p.uuid);
        // The column shows the name without colour codes; the tooltip keeps it as recorded.
        item->setToolTip(PlayerColumn, p.name);
        items.append(item);
    }
    list->addTopLevelItems(items);
    for (QTreeWidgetItem* item : items) {
        if (item->data(0, Qt::UserRole).toString() == selected) {
            list->setCurrentItem(item);
        }
    }
}

void BansWindow::cmdbanlift_Click()
{
    QTreeWidgetItem* item = m_ui->lstbans->currentItem();
    const int at = item ? m_ui->lstbans->indexOfTopLevelItem(item) : -1;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Judged at the time of the click: a ban may have run out since the list was read. The same
    // message answers no selection and a row that is not active.
    if (at < 0 || at >= m_rows.size() || !m_rows.at(at).activeAt(now)) {
        m_services.dialogs.msgBox(u"Select a ban in force to lift"_s, DialogService::Buttons::Ok,
                                  DialogService::Icon::Information, u"Lift ban"_s);
        return;
    }
    // A copy, because showRows() replaces m_rows and a reference would not outlive that.
    const Penalty ban = m_rows.at(at).penalty;
    const QString name = GameCommand::commandSafe(ban.name);
    const QString here = connectedServer();
    // The unban can be sent from here just when the server holds the ban and is the very one
    // connected, port included.
    const bool atServer = ban.serverHolds && !here.isEmpty() && here == ban.server;
    QString text =
        u"Lift the ban of %1 (%2, by %3)?\rThe team keeps an unban; the ban's row "
        u"stays as it was."_s.arg(StripColourCodes(name),
                                  ban.reason.isEmpty() ? u"no reason"_s : ban.reason, ban.admin);
    if (ban.serverHolds) {
        text += atServer ? u"\rThe server holds this ban too. The game unbans by name, not by "
                           u"GUID: Tallowmere sends it unbanUser \"%1\"."_s.arg(name)
                         : u"\rThe server %1 holds this ban too, and it unbans by name: connect "
                           u"to it and send unbanUser \"%2\" there, or it keeps the GUID "
                           u"banned."_s.arg(ban.server, name);
    }
    // Nothing has been written or sent up to this point, so any answer but Ok leaves the ban as it
    // was.
    if (m_services.dialogs.msgBox(text, DialogService::Buttons::OkCancel,
                                  DialogService::Icon::Question,
                                  u"Lift ban"_s) != DialogService::Answer::Ok) {
        return;
    }
    // The team's unban is kept whether or not the game server can be reached; the server's own ban
    // is dealt with separately below.
    m_services.book.lift(ban, QString(), here);
    m_services.outputs.AddMessageLog(u"Ban lifted for ["_s + name +
                                     u"] (the team keeps an unban)"_s);
    if (atServer) {
        // The uuid makes the request's key differ from one ban to the next. The task holds its own
        // copy of the name as recorded, so it does not depend on the local variables here.
        m_services.link.exchange().request(
            u"bans-unban-"_s + ban.uuid, u"Unban "_s + StripColourCodes(name),
            [this, name = ban.name]() -> QCoro::Task<void> {
                co_await BanOperations::unbanUser(m_services.link, m_services.outputs, name);
            });
    } else if (ban.serverHolds) {
        m_services.outputs.AddMessageLog(
            u"The server %1 still holds its ban of [%2]: send unbanUser \"%2\" there"_s.arg(
                ban.server, name));
    }
}

void BansWindow::cmdbanadd_Click()
{
    const int by = m_ui->cmbbanaddby->currentIndex();
    const QString value = m_ui->txtbanaddvalue->text().trimmed();
    const QString reason = m_ui->cmbbanaddreason->currentText().simplified();
    static const QRegularExpression digits(u"^[0-9]{1,32}$"_s);
    static const QRegularExpression dotted(u"^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"_s);
    QString problem;
    // 815335 passes; "0" and "000" consist of zeros alone and are refused, as are letters and more
    // than 32 digits.
    if (by == 0 && (!digits.match(value).hasMatch() || value.count(u'0') == value.size())) {
        problem = u"A GUID is its digits, and not 0"_s;
    } else if (by == 1 && !dotted.match(value).hasMatch()) {
        // The first problem found is the one shown, so a missing reason is reported after the
        // value itself is accepted.
        problem = u"An IP address is four numbers with dots between them (81.12.34.56)"_s;
    } else if (by == 2 && StripColourCodes(value).trimmed().isEmpty()) {
        problem = u"Type the player's name"_s;
    } else if (reason.isEmpty()) {
        problem = u"Give the ban a reason"_s;
    }
    if (!problem.isEmpty()) {
        m_services.dialogs.msgBox(problem, DialogService::Buttons::Ok,
                                  DialogService::Icon::Exclamation, u"Add ban"_s);
        return;
    }
    // Seconds by the index of the length box: index 2 gives 86400, a day, and so a TempBan. Index
    // 0 gives 0, which makes a Ban without end. The index is clamped to 0 to 4, so it cannot leave
    // the table.
    static const qint64 lengths[] = {0, 3600, 86400, qint64(7) * 86400, qint64(30) * 86400};
    Penalty p;
    const qint64 seconds = lengths[qBound(0, m_ui->cmbbanaddlength->currentIndex(), 4)];
    p.kind = seconds > 0 ? Penalty::Kind::TempBan : Penalty::Kind::Ban;
    p.durationSeconds = seconds;
    // The kind of match and the field that gets the value are chosen by the same index and must
    // agree. The conditional below yields the field itself, so the assignment writes straight into
    // the penalty.
    p.match = by == 0 ? Penalty::Match::Guid : by == 1 ? Penalty::Match::Ip : Penalty::Match::Name;
    (by == 0 ? p.guid : by == 1 ? p.ip : p.name) = value;
    p.reason = reason;
    // An empty server means every server, and connectedServer() is also empty while there is no
    // connection. The log line takes its wording from the penalty that the book gives back.
    p.server = m_ui->chkbanaddall->isChecked() ? QString() : connectedServer();
    const Penalty added = m_services.book.add(p);
    m_services.outputs.AddMessageLog(u"Ban added by hand (%1 %2)%3: %4"_s.arg(
        PenaltyMatch::key(added.match), GameCommand::commandSafe(value),
        added.server.isEmpty() ? u" on every server"_s : u" on "_s + added.server,
        GameCommand::commandSafe(reason)));
    m_ui->txtbanaddvalue->clear();
}
