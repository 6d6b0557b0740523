#include "ui/overview/OverviewModel.h"

#include "link/GlancePoller.h"
#include "players/ColourCodes.h"
#include "state/SharedState.h"
#include "ui/main/SavedServerList.h"

#include <QFont>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString playersText(const ServerGlance& g)
{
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

QString stateText(const GlancePoller::Row& row)
{
    switch (row.state) {
    case GlancePoller::State::NotAsked:
        return {};
    case GlancePoller::State::Asking:
        return u"asking"_s;
    case GlancePoller::State::Answering:
        // Its answers do not echo the query's word: they cannot be told from
        // ones sent by someone else.
        return row.unchecked ? u"answering (unchecked)"_s : u"answering"_s;
    case GlancePoller::State::NoAnswer:
        return u"no answer since "_s + row.answeredAt.toString(u"HH:mm"_s);
    case GlancePoller::State::NeverAnswered:
        return u"never answered"_s;
    }
    return {};
}

} // namespace

OverviewModel::OverviewModel(const GlancePoller& poller, SavedServerList& saved,
                             const SharedState& state, QObject* parent)
    : QAbstractTableModel(parent), m_poller(poller), m_saved(saved), m_state(state)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &OverviewModel::flush);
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
    const GlancePoller::Target& t = m_poller.row(row).target;
    return t.host.compare(m_state.server().trimmed(), Qt::CaseInsensitive) == 0 &&
           QString::number(t.port) == m_state.port().trimmed();
}

QString OverviewModel::text(int row, int column) const
{
    const GlancePoller::Row& r = m_poller.row(row);
    const std::optional<ServerGlance>& g = r.glance;
    switch (column) {
    case Connected:
        return isConnected(row) ? u"\u25cf"_s : QString();
    case Label:
        return m_saved.servers().label(row);
    case Server:
        return r.target.host + u':' + QString::number(r.target.port);
    case HostName:
        return g ? g->hostName : QString();
    case Map:
        return g ? g->map : QString();
    case GameType:
        return g ? g->gameType : QString();
    case Players:
        return g ? playersText(*g) : QString();
    case Ping:
        return r.pingMs >= 0 ? QString::number(r.pingMs) : QString();
    case State:
        return stateText(r);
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
    case Qt::UserRole: {
        const GlancePoller::Row& r = m_poller.row(row);
        switch (column) {
        case Connected:
            return isConnected(row) ? 0 : 1;
        case HostName:
            return StripColourCodes(text(row, column)).toLower();
        case Players:
            return r.glance ? r.glance->players : -1;
        case Ping:
            return r.pingMs >= 0 ? r.pingMs : std::numeric_limits<int>::max();
        case State:
            return static_cast<int>(r.state) * 100000 +
                   (r.answeredAt.isValid() ? r.answeredAt.msecsSinceStartOfDay() / 1000 : 0);
        default:
            return text(row, column).toLower();
        }
    }
    case Qt::FontRole:
        if (isConnected(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (isConnected(row)) {
            return u"Connected to this server"_s;
        }
        if (column == State && m_poller.row(row).unchecked) {
            return u"This server does not echo the query's challenge, so its answers cannot be "
                   u"told from forged ones"_s;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == Ping || column == Connected) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const QStringList captions{u""_s,          u"Label"_s, u"Server"_s,
                                      u"Host name"_s, u"Map"_s,   u"Game type"_s,
                                      u"Players"_s,   u"Ping"_s,  u"State"_s};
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
    Q_EMIT dataChanged(index, index);
    return true;
}

void OverviewModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_firstChanged = m_firstChanged < 0 ? row : qMin(m_firstChanged, row);
    m_lastChanged = qMax(m_lastChanged, row);
    if (!m_batch.isActive()) {
        m_batch.start();
    }
}

void OverviewModel::flush()
{
    if (m_firstChanged < 0 || m_lastChanged >= rowCount()) {
        m_firstChanged = m_lastChanged = -1;
        return;
    }
    const int first = m_firstChanged;
    const int last = m_lastChanged;
    m_firstChanged = m_lastChanged = -1;
    Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void OverviewModel::connectionChanged()
{
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}
