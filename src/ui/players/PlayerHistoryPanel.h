#pragma once

#include "players/PlayerHistory.h"

#include <QPointer>

#include <QWidget>
#include <functional>

#include <memory>

namespace Ui {
class PlayerHistoryPanel;
}

class DialogService;
class FlexGrid;
class Outputs;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SharedState;
class TeamDatabase;

// The Players tab's history: what was seen of the selected player (his other
// names by GUID and by IP, where and when, the admin's note) and a search over
// every player recorded. Shows "History off" until a history is started.
class PlayerHistoryPanel : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
    };

    PlayerHistoryPanel(const Services& services, FlexGrid* grid, QWidget* parent = nullptr);
    ~PlayerHistoryPanel() override;

    // Opens the history, removes what is older than the preference's days and
    // from then on records every list read. A history that cannot be used says
    // so once in the message log.
    void start(PlayerHistory* history);
    PlayerHistory* history() const { return m_history; }
    // From then on, on the team's PostgreSQL server, the notes are the team's
    // (read and saved there, a save over another admin's newer text refused
    // and shown); null: the history file's.
    void setTeamNotes(TeamDatabase* team, std::function<QString()> admin);

    // The players of one list read.
    void recordStatus(const QList<StatusRow>& rows);
    void recordQuery(const QList<QueryRow>& rows);

    // The grid's selected player, or nobody.
    void showSelected();
    void cmdhistsearch_Click();
    void cmdhistnote_Click();
    void cmdhistforget_Click();
    void cmdhistcopyname_Click();
    void cmdhistcopyguid_Click();
    void cmdhistcopyip_Click();

    QTreeWidget* lsthistaliases() const;
    QTreeWidget* lsthistfound() const;
    QLabel* lblhistplayer() const;
    QToolButton* cmdhistfold() const;

    // A search result, clicked or with Enter pressed on it: his other names,
    // where he was seen, his note, and whether he is on the player list now.
    void lsthistfound_Activated(QTreeWidgetItem* item);
    // Folds the panel to its title, or shows it whole.
    void setFolded(bool folded);
    bool folded() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the history of one player: the grid's selected one or a search
    // result. Empty texts: nobody.
    void showPlayer(const QString& guid, const QString& ip, const QString& name, bool chosen);
    // The player list's row of that player now, or 0.
    int rowOnList(const QString& guid, const QString& ip, const QString& name) const;
    void record(const QList<SeenPlayer>& players);
    void showState();
    void copyFound(int column);
    static void fill(QTreeWidget* list, const QList<HistoryRow>& rows);

    std::unique_ptr<Ui::PlayerHistoryPanel> m_ui;
    Services m_services;
    FlexGrid* m_grid;
    QPointer<PlayerHistory> m_history;
    bool teamNotes() const;
    void showTeamNote();

    QPointer<TeamDatabase> m_team;
    std::function<QString()> m_admin;
    // The version of the team's note the box was filled from.
    qint64 m_noteVersion = 0;
    // The player the note belongs to.
    QString m_guid;
    QString m_ip;
    QString m_name;
    // Whether the panel shows a player (the note belongs to him).
    bool m_shown = false;
};
