/*
 * Keeps a bounded run of log events and shows those that pass the filter as table rows. Each event
 * gets a running number that stays the same when old events are dropped; m_dropped counts those
 * gone, so number minus m_dropped is the event's place in m_events. Rows hold ready-made texts and
 * that number. Appending adds events first and then trims the oldest, while a new filter rebuilds
 * the rows from the events still held.
 */
#include "ui/events/EventsModel.h"

using namespace Qt::StringLiterals;

EventsModel::EventsModel(QObject* parent) : QAbstractTableModel(parent) {}

int EventsModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int EventsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return m_rows[index.row()].cells[index.column()];
    }
    return {};
}

QVariant EventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case Time:
        return u"Time"_s;
    case Event:
        return u"Event"_s;
    case Slot:
        return u"Slot"_s;
    case Player:
        return u"Player"_s;
    case What:
        return u"What"_s;
    default:
        return {};
    }
}

// The texts are indexed by column, so their order must match the column constants. A negative slot
// means none and leaves the cell empty.
EventsModel::Row EventsModel::rowFor(const LogEvent& e, qint64 number) const
{
    const LogPlayer who = EventText::actor(e);
    return {number,
            {e.readAt.toLocalTime().toString(u"HH:mm:ss"_s), EventText::kindWord(e),
             who.slot >= 0 ? QString::number(who.slot) : QString(), who.name,
             EventText::detail(e)}};
}

void EventsModel::append(const QList<LogEvent>& events)
{
    QList<Row> added;
    for (const LogEvent& e : events) {
        // With 100 events dropped and 50 held, the next one is number 150. It must be taken before
        // the event is appended.
        const qint64 number = m_dropped + m_events.size();
        m_events.append(e);
        if (EventText::listed(e, m_filter)) {
            added.append(rowFor(e, number));
        }
    }
    // Views are told once for the whole batch, and not at all if the filter lets none of it
    // through.
    if (!added.isEmpty()) {
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        m_rows += added;
        endInsertRows();
    }
    dropOld();
}

void EventsModel::dropOld()
{
    if (m_events.size() <= kMaxEvents) {
        return;
    }
    const qsizetype extra = m_events.size() - kMaxEvents;
    m_events.remove(0, extra);
    m_dropped += extra;
    // Rows are in rising order of event number, so those whose events went form a block at the
    // top. With m_dropped at 120, rows numbered 119 and below go and the search stops at 120.
    int gone = 0;
    while (gone < m_rows.size() && m_rows[gone].event < m_dropped) {
        ++gone;
    }
    if (gone > 0) {
        beginRemoveRows({}, 0, gone - 1);
        m_rows.remove(0, gone);
        endRemoveRows();
    }
}

// A full reset, so views lose their selection and indexes. Events hidden by the old filter come
// back if the new one lists them.
void EventsModel::setFilter(const EventText::Filter& filter)
{
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    for (qsizetype i = 0; i < m_events.size(); ++i) {
        if (EventText::listed(m_events[i], m_filter)) {
            m_rows.append(rowFor(m_events[i], m_dropped + i));
        }
    }
    endResetModel();
}

// The pointer leads into m_events and holds until the next append, which may move or drop events.
// A row out of range gives null.
const LogEvent* EventsModel::eventAt(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return nullptr;
    }
    const qint64 at = m_rows[row].event - m_dropped;
    return at >= 0 && at < m_events.size() ? &m_events[at] : nullptr;
}

QString EventsModel::text(int row, int column) const
{
    return row >= 0 && row < m_rows.size() && column >= 0 && column < ColumnCount
               ? m_rows[row].cells[column]
               : QString();
}
