#pragma once

#include "bans/PenaltyStore.h"

#include <QWidget>

#include <memory>

namespace Ui {
class BansWindow;
}

class BanBook;
class DialogService;
class Outputs;
class QTreeWidget;
class RconLink;
class SharedState;

// The team's penalties: bans in force and everything past, filtered by
// player, server, admin, kind and time; Lift keeps an unban (and sends the
// game's unbanUser where the server holds the ban), and a ban can be added by
// hand for a player who is not on the server. Reads and writes go through the
// team database's thread; the list follows other admins' changes.
class BansWindow : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        BanBook& book;
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
    };

    explicit BansWindow(const Services& services, QWidget* parent = nullptr);
    ~BansWindow() override;

    void cmdbanrefresh_Click();
    void cmdbanlift_Click();
    void cmdbanadd_Click();

    QTreeWidget* lstbans() const;
    // The rows shown, in the list's order.
    const QList<PenaltyRow>& rows() const { return m_rows; }
    // Reads done since the window was made (tests wait on it).
    int readsDone() const { return m_reads; }
    // A read is under way (or asked for again after the one under way).
    bool reading() const { return m_reading || m_again; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PenaltyFilter filter() const;
    void showRows(const QList<PenaltyRow>& rows, const QStringList& servers,
                  const QStringList& admins);
    void showState();
    QString connectedServer() const;

    std::unique_ptr<Ui::BansWindow> m_ui;
    Services m_services;
    QList<PenaltyRow> m_rows;
    int m_reads = 0;
    bool m_reading = false;
    bool m_again = false;
};
