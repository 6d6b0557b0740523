#pragma once

#include <QObject>

#include <functional>

class Console;
class MiscTab;
class PasswordBox;
class QComboBox;
class QPushButton;
class Session;

// Being connected is a state of the program, not of the game's protocol: the
// socket is open towards one server, its address, port and password are locked,
// and the server has been asked for its game mode, map, rotation and files.
class Connection : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QComboBox* comserver = nullptr;
        QComboBox* comport = nullptr;
        PasswordBox* txtPWD = nullptr;
        QPushButton* cmdconnect = nullptr;
        MiscTab* misc = nullptr;
        Console* console = nullptr;
    };

    // What other parts do when the connection comes and goes.
    struct Hooks
    {
        std::function<void()> resetPlayer999;
        // Ticks the Auto Update box, whose click starts the automatic refresh.
        std::function<void()> startAutoRefresh;
        // True when the automatic refresh ran and has now been stopped.
        std::function<bool()> stopAutoRefresh;
        std::function<void()> stopMessageCycler;
    };

    Connection(Session& session, const Controls& controls, QObject* parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void cmdconnect_Click();
    void connectSequence();
    void disconnectSequence();

private:
    void lockBoxes(bool locked);
    // Closes the socket again after a refused connect.
    void abandon();
    bool passwordRefused() const;

    Session& m_session;
    Controls m_controls;
    Hooks m_hooks;
};
