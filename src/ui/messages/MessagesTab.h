#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MessagesTab;
}

class ClickLabel;
class Clock;
class DialogService;
class IniFile;
class MessageCycler;
class MessageSets;
class Outputs;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class RconLink;
class SharedState;

// The "Messages" page: the message sets with their editor, and the cycler that
// broadcasts one saved set at an interval. The tab owns both and draws them; the
// main window's prefix box and "Send Message" button are handed to it, since
// they work on the same cycler.
class MessagesTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        const Clock& clock;
        IniFile& ini;
    };

    explicit MessagesTab(const Services& services, QWidget* parent = nullptr);
    ~MessagesTab() override;

    // The main window's controls of the one-off message.
    struct MainControls
    {
        QLineEdit* txtprefix = nullptr;
        QPushButton* cmdmessage = nullptr;
    };
    void attachMainControls(const MainControls& controls);

    // The start-up read of the settings file: the sets (the first one shown)
    // and the prefix.
    void load();
    // The automatic start at load (the option automessage), unattended.
    bool startAtLaunch();
    // The main window is closing. With unsaved set changes the user is asked;
    // false keeps the window open. Otherwise a running cycle stops.
    bool unload();

    MessageSets& sets() const { return *m_sets; }
    MessageCycler& cycler() const { return *m_cycler; }

    QComboBox* commessset() const;
    QLineEdit* txtmess() const;
    QListWidget* lstmess() const;
    QLineEdit* txtfreesets() const;
    QLineEdit* txtinterval() const;
    ClickLabel* imgup() const;
    ClickLabel* imgdown() const;
    ClickLabel* imgdel() const;
    QPushButton* cmdsetsave() const;
    QPushButton* cmdsetdel() const;
    QPushButton* cmdsetdis() const;
    QPushButton* cmdmessstart() const;
    QPushButton* cmdmessstop() const;

    void commessset_LostFocus();
    void txtmess_LostFocus();
    void lstmess_DblClick();
    void imgup_Click();
    void imgdown_Click();
    void imgdel_Click();
    void cmdsetsave_Click();
    void cmdsetdel_Click();
    void cmdsetdis_Click();
    void cmdmessstart_Click();
    void cmdmessstop_Click();
    void txtinterval_LostFocus();
    void txtprefix_LostFocus();
    void cmdmessage_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Redraws from the model.
    void showSetList();
    void showMessages();
    void showPending(bool pending);
    void showRunning(bool running);
    // Puts text into the message box as the program does: it counts as unchanged.
    void setMessageText(const QString& text);
    // The focus goes back into `box` once the event that took it away is over.
    void refocus(QWidget* box);

    std::unique_ptr<Ui::MessagesTab> m_ui;
    Services m_services;
    std::unique_ptr<MessageSets> m_sets;
    std::unique_ptr<MessageCycler> m_cycler;
    MainControls m_main;

    // The boxes' changed flags: raised by the user's edits since the window
    // opened (the message box's also lowered when the program fills it).
    bool m_messageChanged = false;
    bool m_intervalChanged = false;
    bool m_prefixChanged = false;
};
