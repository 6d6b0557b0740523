#pragma once

#include "common/ClockTimer.h"
#include "settings/IniResult.h"
#include "settings/Options.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class DialogService;
class IniFile;
class MessageSets;
class Outputs;
class RconLink;
class SharedState;

// The timed broadcast of one saved message set, and the one-off message.
//
// While it runs, tmrmessage ticks once a minute on the program's clock; every
// interval minutes one message of the set goes out as a "say" with the fixed
// broadcast prefix, its placeholders filled in with live values, the messages
// in turn. NextMessage is kept for the whole run, so a stop and a start, also
// with another set, go on where the cycle was.
//
// It stops itself when the connection ends and when the message sets are
// about to be saved. Nothing it keeps grows with time.
class MessageCycler : public QObject
{
    Q_OBJECT

public:
    // How one tick ended.
    enum class Tick
    {
        NotConnected,   // the "Not Connected" box (unless minimized); nothing counted
        BoxAlreadyOpen, // not connected and that box is still open: nothing shown
        LinkBusy,       // another operation holds the line: held, tried again shortly
        Overlapped,     // the previous tick is still waiting for the server
        Counted,        // a minute counted, no broadcast due
        Broadcast,      // sent and answered
        NoAnswer,       // sent (or tried) without an answer; the cycle moves on
        Interrupted,    // stopped or disconnected while the placeholders were read
        NothingToSend   // the saved set holds no message
    };
    Q_ENUM(Tick)

    static constexpr int kTickMs = 60'000;
    // How soon a tick held by another feature's reply is tried again.
    static constexpr int kRetryMs = 1'000;
    static constexpr int kMinInterval = OptionsIni::kMinMessageInterval;
    static constexpr int kMaxInterval = OptionsIni::kMaxMessageInterval;
    static constexpr int kDefaultInterval = 3;

    MessageCycler(RconLink& link, SharedState& state, Outputs& outputs, DialogService& dialogs,
                  const Clock& clock, MessageSets& sets, QObject* parent = nullptr);
    // A tick still on the line is cancelled: it ends at its wait.
    ~MessageCycler() override;

    // The start-up read of the prefix; prefix changes are written to `ini` from
    // then on.
    void load(IniFile& ini);
    // While the active window is minimized, a tick shows no "Not Connected" box.
    void setMinimizedProbe(std::function<bool()> probe) { m_minimized = std::move(probe); }

    bool running() const { return m_timer.isActive(); }
    const ClockTimer& tmrmessage() const { return m_timer; }
    int CycleSet() const { return m_cycleSet; }
    int MinuteCount() const { return m_minuteCount; }
    int NextMessage() const { return m_nextMessage; }
    // The interval the ticks count to: the last one the box held as a whole
    // number from 1 to 10.
    int interval() const { return m_interval; }

    // The interval box ("3" at first): the tab forwards each edit.
    const QString& intervalText() const { return m_intervalText; }
    void setIntervalText(const QString& text);
    // The box lost the focus; `changed`: its text was changed since the window
    // opened. False when the text was refused: the tab puts the focus back.
    bool leaveIntervalBox(bool changed);

    // The prefix of one-off messages ("RemoteUser" at first). Text longer than
    // the settings file keeps is refused (false) and the old prefix stays.
    const QString& prefixText() const { return m_prefix; }
    bool setPrefixText(const QString& text);
    // The prefix box lost the focus: after a change the prefix is written to
    // the settings file.
    IniResult leavePrefixBox(bool changed);

    // "Start": the checks and the question, then the cycle of the set named in
    // the set box. Does nothing while running. True when it runs now.
    bool start();
    // "Stop".
    void stop();
    // The automatic start at load when the option automessage is on: the
    // interval box takes messagetime, the set box the messageset-th set (from
    // 1; any other number keeps the set shown), and Start runs unattended.
    bool startAtLaunch();

    // "Send Message": one message typed into an input box, broadcast once with
    // the prefix and logged. True when it was asked for on the line (it goes
    // out in its turn); messageEnded tells how it went.
    bool sendMessage();

public Q_SLOTS:
    // One minute of the cycle; connected to tmrmessage. tickEnded tells how it
    // ended: at once when it does not take the line, else once its operation
    // has ended.
    void tmrmessage_Timer();

Q_SIGNALS:
    void runningChanged(bool running);
    // The program put a text into the interval box (the automatic start).
    void intervalTextChanged(const QString& text);
    void tickEnded(MessageCycler::Tick outcome);
    // The one-off message's operation ended: `sent`, it was sent and answered.
    void messageEnded(bool sent);

private:
    // How the tick ends when it does not take the line; nullopt: it takes it.
    std::optional<Tick> tickOffLine();
    // The tick's work once it holds the line.
    QCoro::Task<Tick> tickOnLine();
    // The message with its placeholders filled in; nullopt when the cycle was
    // stopped, restarted or disconnected during a read.
    QCoro::Task<std::optional<QString>> filled(QString message);
    QCoro::Task<std::optional<QString>> readDvar(QString name);
    bool connected() const;
    bool stillCycling(quint64 run) const;
    bool minimized() const { return m_minimized && m_minimized(); }

    RconLink& m_link;
    // Tells whether the link is still there when the cycler goes: the window
    // may take it down first.
    QPointer<QObject> m_linkAlive;
    SharedState& m_state;
    Outputs& m_outputs;
    DialogService& m_dialogs;
    MessageSets& m_sets;
    IniFile* m_ini = nullptr;
    ClockTimer m_timer;
    // The held tick once more, when the link was busy: the player refresh runs
    // on a timer of its own, often in step with this one, so waiting for the
    // next minute could miss broadcast after broadcast.
    ClockTimer m_retry;
    std::function<bool()> m_minimized;

    int m_cycleSet = 0;
    int m_minuteCount = 0;
    int m_nextMessage = 0;
    int m_interval = kDefaultInterval;
    QString m_intervalText;
    QString m_prefix;

    // Counts the starts, so a tick can tell that it was stopped and started
    // again while it waited.
    quint64 m_run = 0;
    // Raised while a tick's operation runs.
    bool m_ticking = false;
    // What the tick on the line came to, reported when its operation ends.
    Tick m_lineOutcome = Tick::Counted;
    bool m_notConnectedOpen = false;
};
