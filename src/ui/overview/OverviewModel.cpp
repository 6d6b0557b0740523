/*
 * Shows the polled servers as a table and orders them. Rows are not copied: cells are read from
 * the poller and the saved list by the same row number, so both must keep the same order. m_keys
 * holds only text and ports prepared for sorting, and OverviewSortModel passes its comparisons to
 * OverviewModel::lessThan. Changes reach rowChanged, which widens a pending range; a one-shot
 * timer then lets flush announce that range in one go, so a burst of answers does not signal row
 * by row.
 */
#include "ui/overview/OverviewModel.h"

#include "common/Clock.h"
#include "link/GlancePoller.h"
#include "players/ColourCodes.h"
#include "state/SharedState.h"
#include "ui/main/SavedServerList.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString playersText(const ServerGlance& g)
{
    // 12 players with room for 32, 1 bot and 2 connecting read "12/32 (1 bot, 2 connecting)"; a
    // negative maxClients puts "?" after the slash.
    QString text = QString::number(g.players) + u'/' +
                   (g.maxClients >= 0 ? QString::number(g.maxClients) : u"?"_s);
    QStringList extra;
    if (g.bots > 0) {
        extra << (g.bots == 1 ? u"1 bot"_s : QString::number(g.bots) + u" bots"_s);
    }
    if (g.connecting > 0) {
        extra << QString::number(g.connecting) + u" connecting"_s;
    }
    if (!extra.isEmpty()) {
        text += u" ("_s + extra.join(u", "_s) + u')';
    }
    return text;
}

// "40 s", "12 min", "3 h", "2 days": how long ago, as a glance wants it.
QString ageText(qint64 ms)
{
    // A negative age counts as 0 s. The divisions below round down: 3599 seconds read "59 min".
    const qint64 seconds = qMax<qint64>(0, ms / 1000);
    if (seconds < 60) {
        return QString::number(seconds) + u" s"_s;
    }
    if (seconds < 3600) {
        return QString::number(seconds / 60) + u" min"_s;
    }
    // Hours run up to 47, so the days start at 2 and need no singular: 172799 seconds give "47 h",
    // 172800 give "2 days".
    if (seconds < qint64(48) * 3600) {
        return QString::number(seconds / 3600) + u" h"_s;
    }
    return QString::number(seconds / 86400) + u" days"_s;
}

template <typename T> int compared(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

OverviewModel::OverviewModel(const GlancePoller& poller, SavedServerList& saved,
                             const SharedState& state, const Clock& clock, QObject* parent)
    : QAbstractTableModel(parent), m_poller(poller), m_saved(saved), m_state(state), m_clock(clock)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &OverviewModel::flush);
    makeKeys();
}

int OverviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_poller.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool OverviewModel::isConnected(int row) const
{
    if (!m_state.connected()) {
        return false;
    }
    // The match is on text, without looking up names: the same server under another name does not
    // count. The port is compared as digits, so 28960 matches " 28960 " but not "028960".
    const GlancePoller::Target& t = m_poller.row(row).target;
    return t.host.compare(m_state.server().trimmed(), Qt::CaseInsensitive) == 0 &&
           QString::number(t.port) == m_state.port().trimmed();
}

bool OverviewModel::isStale(int row) const
{
    return m_poller.row(row).state == GlancePoller::State::NoAnswer;
}

QString OverviewModel::stateText(int row) const
{
    const GlancePoller::Row& r = m_poller.row(row);
    switch (r.state) {
    case GlancePoller::State::NotAsked:
        return {};
    case GlancePoller::State::Asking:
        return u"asking"_s;
    case GlancePoller::State::Answering:
        // Its answers do not echo the query's word: they cannot be told from
        // ones sent by someone else.
        return r.unchecked ? u"answering (unchecked)"_s : u"answering"_s;
    case GlancePoller::State::NoAnswer:
        // The age is worked out at each call, so a drawn cell goes out of date by itself;
        // agesChanged has it drawn again.
        return u"no answer, last "_s + ageText(m_clock.nowMs() - r.answeredAtMs) + u" ago"_s;
    case GlancePoller::State::NeverAnswered:
        return u"never answered"_s;
    }
    return {};
}

QString OverviewModel::text(int row, int column) const
{
    const GlancePoller::Row& r = m_poller.row(row);
    const std::optional<ServerGlance>& g = r.glance;
    // What a server that stopped answering said is shown greyed, without the
    // players and ping that would pass for live ones.
    const bool stale = isStale(row);
    switch (column) {
    case Connected:
        return isConnected(row) ? u"\u25cf"_s : QString();
    case Label:
        return m_saved.servers().label(row);
    case Server:
        return r.target.host + u':' + QString::number(r.target.port);
    case HostName:
        if (!g) {
            return {};
        }
        // Greyed as a whole, its colours gone.
        return stale ? StripColourCodes(g->hostName) : g->hostName;
    case Map:
        return g ? g->map : QString();
    case GameType:
        return g ? g->gameType : QString();
    case Players:
        return g && !stale ? playersText(*g) : QString();
    case Ping:
        return r.pingMs >= 0 && !stale ? QString::number(r.pingMs) : QString();
    case State:
        return stateText(row);
    default:
        return {};
    }
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_poller.size()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, column);
    case Qt::FontRole:
        if (isConnected(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (isStale(row)) {
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        }
        return {};
    case Qt::ToolTipRole: {
        // The order decides: the connection hides the silence, and the silence hides the unchecked
        // note, which belongs to the State column alone.
        if (isConnected(row)) {
            return u"Connected to this server"_s;
        }
        const GlancePoller::Row& r = m_poller.row(row);
        if (isStale(row)) {
            return u"No answer since %1: the name, map and game type are what it said then"_s.arg(
                r.answeredAt.toString(u"HH:mm:ss"_s));
        }
        if (column == State && r.unchecked) {
            return u"This server does not echo the query's challenge, so its answers cannot be "
                   u"told from forged ones"_s;
        }
        return {};
    }
    case Qt::TextAlignmentRole:
        if (column == Ping || column == Connected) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

OverviewModel::Keys OverviewModel::keysOf(int row) const
{
    Keys keys;
    const GlancePoller::Target& t = m_poller.row(row).target;
    // Addresses are mostly written in small letters already: shared, not copied.
    const QString label = m_saved.servers().label(row);
    keys.label = label.isLower() ? label : label.toLower();
    keys.host = t.host.isLower() ? t.host : t.host.toLower();
    keys.port = t.port;
    return keys;
}

void OverviewModel::makeKeys()
{
    m_keys.clear();
    m_keys.reserve(static_cast<std::size_t>(m_poller.size()));
    // The position in m_keys equals the row in the poller; after a change of the rows the keys
    // have to be built again before they fit.
    for (int row = 0; row < m_poller.size(); ++row) {
        m_keys.push_back(keysOf(row));
    }
}

const QString& OverviewModel::hostNameKey(int row) const
{
    const Keys& keys = m_keys[static_cast<std::size_t>(row)];
    // Stripping and lowering happen once per name, not once per comparison, until rowChanged
    // lowers the flag. The reference returned points into m_keys and is no longer valid once
    // makeKeys rebuilds it.
    if (!keys.hostNameMade) {
        const std::optional<ServerGlance>& g = m_poller.row(row).glance;
        keys.hostName = g ? StripColourCodes(g->hostName).toLower() : QString();
        keys.hostNameMade = true;
    }
    return keys.hostName;
}

bool OverviewModel::lessThan(int a, int b, int column) const
{
    // Rows that have no keys fall back to the plain row order, so m_keys is not read out of range.
    if (a < 0 || b < 0 || static_cast<std::size_t>(qMax(a, b)) >= m_keys.size()) {
        return a < b;
    }
    const GlancePoller::Row& ra = m_poller.row(a);
    const GlancePoller::Row& rb = m_poller.row(b);
    const Keys& ka = m_keys[static_cast<std::size_t>(a)];
    const Keys& kb = m_keys[static_cast<std::size_t>(b)];
    const auto glanceText = [](const GlancePoller::Row& r, QString ServerGlance::*field) {
        // No glance gives a null view, which sorts before every non-empty text, so in ascending
        // order servers without one come first by map and game type.
        return r.glance ? QStringView((*r.glance).*field) : QStringView();
    };
    int order = 0;
    switch (column) {
    case Connected:
        // The connected server first.
        order = compared(isConnected(a) ? 0 : 1, isConnected(b) ? 0 : 1);
        break;
    case State:
        // By state, then the longest silent first within it.
        order = compared(static_cast<int>(ra.state), static_cast<int>(rb.state));
        if (order == 0) {
            // answeredAtMs is a time, not an age: the smaller value is the longer silence.
            order = compared(ra.answeredAtMs, rb.answeredAtMs);
        }
        break;
    case Label:
        order = ka.label.compare(kb.label);
        break;
    case Server:
        break;
    case HostName:
        order = hostNameKey(a).compare(hostNameKey(b));
        break;
    case Map:
        order = glanceText(ra, &ServerGlance::map)
                    .compare(glanceText(rb, &ServerGlance::map), Qt::CaseInsensitive);
        break;
    case GameType:
        order = glanceText(ra, &ServerGlance::gameType)
                    .compare(glanceText(rb, &ServerGlance::gameType), Qt::CaseInsensitive);
        break;
    case Players:
        order = compared(ra.glance ? ra.glance->players : -1, rb.glance ? rb.glance->players : -1);
        break;
    case Ping:
        // Unanswered after every ping.
        order = compared(ra.pingMs >= 0 ? ra.pingMs : std::numeric_limits<int>::max(),
                         rb.pingMs >= 0 ? rb.pingMs : std::numeric_limits<int>::max());
        break;
    default:
        break;
    }
    // Ties, and the Server column itself: by address, then by port as a number.
    if (order == 0) {
        order = ka.host.compare(kb.host);
    }
    if (order == 0) {
        order = compared(ka.port, kb.port);
    }
    // Two rows with the same address and port are settled by row number, so different rows never
    // tie, and a row compared with itself gives false, as sorting requires.
    return order != 0 ? order < 0 : a < b;
}

bool OverviewSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Both indexes belong to the source model, so their rows are the poller's rows, whatever order
    // the view shows. The cast is unchecked: the source has to be an OverviewModel.
    const auto* model = static_cast<const OverviewModel*>(sourceModel());
    return model->lessThan(left.row(), right.row(), left.column());
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Listed by column number, so a moved column needs its caption moved too; value() gives an
    // empty text for a number past the end.
    static const QStringList captions{u""_s,          u"State"_s,     u"Label"_s,
                                      u"Server"_s,    u"Host name"_s, u"Map"_s,
                                      u"Game type"_s, u"Players"_s,   u"Ping"_s};
    return captions.value(section);
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Label) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool OverviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != Label) {
        return false;
    }
    m_saved.setLabel(index.row(), value.toString());
    // The label is read back from the saved list, so the key follows what was stored and not what
    // was typed. It is updated before the signal, because a sorter may compare rows while handling
    // it.
    m_keys[static_cast<std::size_t>(index.row())].label =
        m_saved.servers().label(index.row()).toLower();
    Q_EMIT dataChanged(index, index);
    return true;
}

void OverviewModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    if (static_cast<std::size_t>(row) < m_keys.size()) {
        // An answer can change the host name, so the cached key is dropped at once, without
        // waiting for the batch.
        m_keys[static_cast<std::size_t>(row)].hostNameMade = false;
    }
    // -1 means no pending range. Rows 7, 3 and 5 in one batch give 3 to 7, so 4 and 6 are
    // announced as well.
    m_firstChanged = m_firstChanged < 0 ? row : qMin(m_firstChanged, row);
    m_lastChanged = qMax(m_lastChanged, row);
    // A running timer is not started again, so steady answers cannot keep putting the flush off.
    if (!m_batch.isActive()) {
        m_batch.start();
    }
}

void OverviewModel::flush()
{
    // The rows may have become fewer since the range was noted; a range that no longer fits is
    // dropped whole.
    if (m_firstChanged < 0 || m_lastChanged >= rowCount()) {
        m_firstChanged = m_lastChanged = -1;
        return;
    }
    const int first = m_firstChanged;
    const int last = m_lastChanged;
    // Reset before the signals, so that a rowChanged called while they are handled starts a new
    // range.
    m_firstChanged = m_lastChanged = -1;
    // Only what an answer changes: a table sorted by label or address is not
    // sorted again.
    Q_EMIT dataChanged(index(first, State), index(last, State));
    Q_EMIT dataChanged(index(first, HostName), index(last, ColumnCount - 1));
}

void OverviewModel::connectionChanged()
{
    if (rowCount() > 0) {
        // All columns, because the bold font and the tool-tip of the connected row apply to each
        // of its cells.
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

void OverviewModel::agesChanged()
{
    if (rowCount() > 0) {
        // Ages are shown in this column alone, so a table sorted by another one need not be sorted
        // again.
        Q_EMIT dataChanged(index(0, State), index(rowCount() - 1, State));
    }
}
