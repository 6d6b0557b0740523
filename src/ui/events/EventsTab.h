#pragma once

#include "gamelog/EventText.h"
#include "gamelog/LogEvent.h"
#include "gamelog/LogTail.h"
#include "players/PlayerHistory.h"
#include "players/StatusReply.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class EventsTab;
}

class ActionEffects;
class DialogService;
class LogSourceDialog;
class LogSourceStore;
class Outputs;
class PlayerHistory;
class TeamDatabase;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class EventsModel;
class RconLink;
class SharedState;

// The Journal page (tabEvents): what the connected server's game log says, as it is
// written (chat, kills, joins and quits, map starts and ends), with filters,
// a reply to a chat line, and the chat history kept per player.
class EventsTab : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        LogSourceStore& sources;
        // The Players tab's actions waiting for a list: the slot check of a
        // reply reads one.
        ActionEffects& effects;
    };

    explicit EventsTab(const Services& services, QWidget* parent = nullptr);
    ~EventsTab() override;

    // Joins and chat go into the history from now on (nullptr: none kept).
    void setHistory(PlayerHistory* history) { m_history = history; }
    // The team's database: on a PostgreSQL server the chat search reads
    // every admin's lines there.
    void setTeamChat(TeamDatabase* team);
    // How the tail polls, its poll interval over the preference's (tests
    // poll faster).
    void setTailOptions(const LogTail::Options& options)
    {
        m_tailOptions = options;
        m_fixedPoll = true;
    }
    // The tail of the connected server, or nullptr when none is read.
    LogTail* tail() const { return m_tail.get(); }
    // The dialog, once it has been opened.
    LogSourceDialog* sourceDialog() const { return m_dialog; }

    QTableView* grdevents() const;
    EventsModel& model() const { return *m_model; }
    QLineEdit* txtreply() const;
    QPushButton* cmdreplysay() const;
    QPushButton* cmdreplytell() const;
    QCheckBox* chkchatonly() const;
    QLineEdit* txteventplayer() const;
    QLabel* lbllogsource() const;

    void cmdlogsource_Click();
    void cmdreplysay_Click();
    void cmdreplytell_Click();
    void cmdchatsearch_Click();

    // The events as the list keeps them, oldest first.
    const QList<LogEvent>& events() const;
    // Takes events read from the log (the tail's batches).
    void addEvents(const QList<LogEvent>& events);

Q_SIGNALS:
    // The players of the join lines of a batch, as rows of a list: slot,
    // GUID and name (the log gives no address).
    void playersJoined(const QList<StatusRow>& joined);
    // The chat lines of a batch, stamped with the time they were read.
    void chatRead(const QList<ChatLine>& lines);

private:
    QString serverKey() const;
    void showCount();
    void showChat(const QList<ChatLine>& found);
    void startTail();
    void stopTail();
    void showSource(const QString& text);
    // Joins' GUIDs and the batch's chat lines, into the player history.
    void record(const QList<LogEvent>& events, const QList<ChatLine>& chat);
    // The chat event of the chosen row; nullptr when the row is no chat line.
    const LogEvent* chosenChat() const;
    void saveSource(const LogSource& source);
    void askHostKey(const QString& sha256);
    void askCertificate(const QString& pin, const QString& subject);

    std::unique_ptr<Ui::EventsTab> m_ui;
    Services m_services;
    PlayerHistory* m_history = nullptr;
    QPointer<TeamDatabase> m_team;
    LogTail::Options m_tailOptions;
    bool m_fixedPoll = false;
    std::unique_ptr<LogTail> m_tail;
    LogSourceDialog* m_dialog = nullptr;
    EventsModel* m_model = nullptr;
    EventText::Filter m_filter;
    // A trust question is asked once per connection of the tab's tail.
    bool m_asked = false;
};
