#pragma once

#include "gamelog/EventText.h"
#include "gamelog/LogEvent.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The events the Journal tab lists, as a table: Time, Event, Slot, Player,
// What. A batch of events is one insertion, the oldest leave in one removal,
// so a busy server's log costs the view little.
class EventsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Time,
        Event,
        Slot,
        Player,
        What,
        ColumnCount
    };
    // Events kept; older ones go.
    static constexpr int kMaxEvents = 5000;

    explicit EventsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void append(const QList<LogEvent>& events);
    void setFilter(const EventText::Filter& filter);
    // Every event kept, oldest first, whether listed or not.
    const QList<LogEvent>& events() const { return m_events; }
    // The event a listed row shows; nullptr out of range.
    const LogEvent* eventAt(int row) const;
    QString text(int row, int column) const;

private:
    struct Row
    {
        qint64 event; // counted from the first event ever taken
        QStringList cells;
    };
    Row rowFor(const LogEvent& e, qint64 number) const;
    void dropOld();

    QList<LogEvent> m_events;
    qint64 m_dropped = 0;
    QList<Row> m_rows;
    EventText::Filter m_filter;
};
