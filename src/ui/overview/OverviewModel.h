#pragma once

#include <QAbstractTableModel>
#include <QTimer>

class GlancePoller;
class SavedServerList;
class SharedState;

// The rows of the Servers tab: one per saved server, in the order of the Saved
// List, as the poller last heard it. Qt::UserRole holds each cell's sort key.
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Connected,
        Label,
        Server,
        HostName,
        Map,
        GameType,
        Players,
        Ping,
        State,
        ColumnCount
    };

    OverviewModel(const GlancePoller& poller, SavedServerList& saved, const SharedState& state,
                  QObject* parent = nullptr);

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
        endResetModel();
    }
    // A row changed; the view hears of the changes of a moment at once, so that
    // a fleet's answers do not resort the table one by one.
    void rowChanged(int row);
    static constexpr int kBatchMs = 100;
    // The connected server, or none, changed.
    void connectionChanged();

    // The texts of one row's cells, as shown.
    QString text(int row, int column) const;

private:
    bool isConnected(int row) const;
    void flush();

    const GlancePoller& m_poller;
    SavedServerList& m_saved;
    const SharedState& m_state;
    QTimer m_batch;
    int m_firstChanged = -1;
    int m_lastChanged = -1;
};
