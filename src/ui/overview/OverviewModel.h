#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <vector>

class Clock;
class GlancePoller;
class SavedServerList;
class SharedState;

// The rows of the Servers tab: one per saved server, in the order of the Saved
// List, as the poller last heard it. The order of two rows by a column is the
// model's own (lessThan), on keys it keeps, so that sorting ten thousand
// servers costs no text built per comparison.
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The state comes first: it says whether the rest of the row is live.
    enum Column
    {
        Connected,
        State,
        Label,
        Server,
        HostName,
        Map,
        GameType,
        Players,
        Ping,
        ColumnCount
    };

    OverviewModel(const GlancePoller& poller, SavedServerList& saved, const SharedState& state,
                  const Clock& clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Runs `change`, which replaces the poller's rows, as a reset of the model.
    template <typename Change> void reset(Change change)
    {
        beginResetModel();
        change();
        m_firstChanged = m_lastChanged = -1;
        makeKeys();
        endResetModel();
    }
    // Runs `change`, which adds one row at `row` to the poller's, or takes
    // the one there away: the view keeps its place and selection.
    template <typename Change> void insertRow(int row, Change change)
    {
        beginInsertRows({}, row, row);
        change();
        m_keys.insert(m_keys.begin() + row, keysOf(row));
        m_firstChanged = m_firstChanged < 0 ? -1 : 0;
        m_lastChanged = m_firstChanged < 0 ? -1 : rowCount() - 1;
        endInsertRows();
    }
    template <typename Change> void removeRow(int row, Change change)
    {
        beginRemoveRows({}, row, row);
        change();
        m_keys.erase(m_keys.begin() + row);
        m_firstChanged = m_firstChanged < 0 ? -1 : 0;
        m_lastChanged = m_firstChanged < 0 ? -1 : rowCount() - 1;
        endRemoveRows();
    }
    // A row changed; the view hears of the changes of a moment at once, so that
    // a fleet's answers do not resort the table one by one.
    void rowChanged(int row);
    static constexpr int kBatchMs = 100;
    // The connected server, or none, changed.
    void connectionChanged();
    // Time passed: the ages of the last answers shown move on.
    void agesChanged();

    // The texts of one row's cells, as shown.
    QString text(int row, int column) const;
    // Whether row `a` comes before row `b` in an ascending sort by `column`.
    bool lessThan(int a, int b, int column) const;

    // Whether row `row` is the server connected to.
    bool isConnected(int row) const;

private:
    // It answered once but not since: what it said then is no longer so.
    bool isStale(int row) const;
    QString stateText(int row) const;
    void flush();
    // The keys of the columns the user's list holds, made again at a reset.
    void makeKeys();
    struct Keys;
    Keys keysOf(int row) const;
    const QString& hostNameKey(int row) const;

    const GlancePoller& m_poller;
    SavedServerList& m_saved;
    const SharedState& m_state;
    const Clock& m_clock;
    QTimer m_batch;
    int m_firstChanged = -1;
    int m_lastChanged = -1;
    struct Keys
    {
        QString label;
        QString host;
        quint16 port = 0;
        // The host name without colour codes, made when first needed.
        mutable QString hostName;
        mutable bool hostNameMade = false;
    };
    std::vector<Keys> m_keys;
};

// The Servers tab's order: the model's own comparison of two rows.
class OverviewSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
