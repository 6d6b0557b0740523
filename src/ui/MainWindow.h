/*
 * Declares the main window, which owns the link and the session and gives other parts access to
 * them by reference. Those references are valid only while the window lives.
 */
#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class MainWindow;
}

class Clock;
class Console;
class Connection;
class DialogService;
class MiscTab;
class ProgressWindow;
class RconLink;
class Session;

// The main window assembles the tabs, the menus and the shared state; each part
// owns its own handlers.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(DialogService& dialogs, const Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() const { return *m_session; }
    RconLink& link() const { return *m_link; }
    Console& console() const { return *m_console; }
    ProgressWindow& progress() const { return *m_progress; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTabs();
    void wireMenus();
    void stylePanes();
    void cmdconnect_Click();

    std::unique_ptr<Ui::MainWindow> m_ui;
    // Declared before the session, which is built from *m_link; members are destroyed in reverse
    // order, so the link outlives the session. Swapping the two lines would break both.
    std::unique_ptr<RconLink> m_link;
    std::unique_ptr<Session> m_session;
    ProgressWindow* m_progress = nullptr;
    Console* m_console = nullptr;
    MiscTab* m_misc = nullptr;
};
