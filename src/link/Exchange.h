#pragma once

#include "common/BoxText.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DialogService;

// Thrown out of a wait of the line when its operation is cancelled (the
// connection ended, the program closes): the body ends there, its scopes
// unwound, and the line takes it as ended.
struct LineCancelled
{};

// The one owner of the conversation with one server. Every feature that talks
// to it does so inside an operation, and one operation runs at a time, whole:
// its commands and its waits, with nothing of another's in between.
//
// An operation is a coroutine: its waits are awaited, so the event loop goes on
// while it waits and nothing runs inside it. An operation a user asks for while
// the line is taken waits its turn and starts from the event loop right after
// the running one has ended, never inside it. The same operation (the same key)
// asked again while it waits or runs is not queued twice. Timer-driven work
// tries the line instead: it runs only when the line is free.
//
// Boxes are the user's side: an operation does not open one while it holds the
// line. What it has to tell in a box (no response, a slow server) it leaves
// with showAfter(), and the box opens once the operation has let go.
class Exchange : public QObject
{
    Q_OBJECT

public:
    using Body = std::function<QCoro::Task<void>()>;
    struct Operation
    {
        // Tells one operation from another: a second request with the key of
        // one that waits or runs adds nothing. Two requests share a key only
        // when they would send the same commands.
        QString key;
        // What the progress window and the log call it ("Maps Populate").
        QString label;
        Body body;
    };
    enum class Asked
    {
        Ran,          // the line was free: the body has started
        Queued,       // it waits its turn
        AlreadyAsked, // the same operation waits or runs already
    };
    enum class Ended
    {
        Finished,  // the body ran to its end
        Cancelled, // cancelled while it ran: it stopped at its wait
        NotRun,    // dropped while it waited its turn
    };

    explicit Exchange(QObject* parent = nullptr) : QObject(parent) {}

    // Where the boxes left with showAfter() open.
    void setDialogs(DialogService* dialogs) { m_dialogs = dialogs; }

    // For a user's action.
    Asked request(Operation operation);
    Asked request(const QString& key, const QString& label, Body body)
    {
        return request(Operation{key, label, std::move(body)});
    }
    // For timer-driven work: starts the body now when the line is free and
    // nothing waits, else does nothing and says so.
    bool tryRun(const Operation& operation);

    // True while an operation runs or one waits its turn.
    bool busy() const { return m_running || !m_waiting.isEmpty(); }
    // True while an operation runs.
    bool runningNow() const { return m_running; }
    // The label and key of the operation that runs; empty when none does.
    const QString& running() const { return m_runningLabel; }
    const QString& runningKey() const { return m_runningKey; }
    QStringList waiting() const;
    // Whether an operation with this key runs or waits.
    bool holds(const QString& key) const;

    // The connection ended: the waiting operations will not run. Returns their
    // labels, in their order.
    QStringList dropWaiting();
    // Ends the running operation at its next wait (at once when it waits now),
    // quietly: the boxes it left are dropped with it.
    void cancelRunning();
    // True from cancelRunning() until the running operation has ended.
    bool cancelling() const { return m_cancelling; }

    // "Waiting: Maps Populate, Weapons Send"; empty when nothing waits.
    QString waitingText() const;

    // A box to open once the running operation has ended (outside an
    // operation: at once, from the event loop).
    void showAfter(const BoxText& box);
    // True while a box left by an operation with this title is open.
    bool boxOpen(const QString& title) const { return m_boxOpen && m_openBox.title == title; }
    // True while a box left by an operation is due or open.
    bool boxesPending() const { return m_boxOpen || m_boxesScheduled || !m_boxesDue.isEmpty(); }

Q_SIGNALS:
    // The running operation or the queue changed.
    void lineChanged();
    // An operation was taken: it runs now or waits its turn; operationEnded
    // follows, one way or another.
    void operationAsked(const QString& key, const QString& label);
    // An operation asked for ended, one way or another.
    void operationEnded(const QString& key, const QString& label, Exchange::Ended how);
    // The running operation is to stop: whatever it waits on ends now.
    void cancelRequested();
    // A request was not queued: the same operation runs or waits already.
    void alreadyAsked(const QString& label);

private:
    void run(Operation operation);
    QCoro::Task<void> runBody(Operation operation);
    void finish(const Operation& operation, Ended how);
    void runNextSoon();
    void runNext();
    void showBoxesSoon();
    void showBoxes();

    QList<Operation> m_waiting;
    QString m_runningKey;
    QString m_runningLabel;
    bool m_running = false;
    bool m_cancelling = false;
    bool m_nextDue = false;
    DialogService* m_dialogs = nullptr;
    // Left by the running operation, to open after it.
    QList<BoxText> m_boxesAfter;
    // Due to open, from the event loop.
    QList<BoxText> m_boxesDue;
    bool m_boxesScheduled = false;
    bool m_boxOpen = false;
    BoxText m_openBox;
};
