#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The one owner of the conversation with the server. Every feature that talks
// to it does so inside an operation, and one operation runs at a time, whole:
// its commands and its waits, with nothing of another's in between.
//
// An operation a user asks for while the line is taken waits its turn and runs
// from the event loop right after the running one has ended, never inside it.
// The same operation asked again while it waits or runs is not queued twice.
// Timer-driven work tries the line instead: it runs only when the line is free.
class Exchange : public QObject
{
    Q_OBJECT

public:
    struct Operation
    {
        // Tells one operation from another: a second request with the key of
        // one that waits or runs adds nothing.
        QString key;
        // What the progress window and the log call it ("Maps Populate").
        QString label;
        std::function<void()> body;
    };
    enum class Asked
    {
        Ran,          // the line was free: the body has run to its end
        Queued,       // it waits its turn
        AlreadyAsked, // the same operation waits or runs already
    };

    explicit Exchange(QObject* parent = nullptr) : QObject(parent) {}

    // For a user's action.
    Asked request(Operation operation);
    Asked request(const QString& key, const QString& label, std::function<void()> body)
    {
        return request(Operation{key, label, std::move(body)});
    }
    // For timer-driven work: runs the body now when the line is free and
    // nothing waits, else does nothing and says so.
    bool tryRun(const Operation& operation);

    // True while an operation runs or one waits its turn.
    bool busy() const { return m_running || !m_waiting.isEmpty(); }
    // The label of the operation that runs; empty when none does.
    const QString& running() const { return m_runningLabel; }
    QStringList waiting() const;

    // The connection ended: the waiting operations will not run. Returns their
    // labels, in their order.
    QStringList dropWaiting();

    // "Waiting: Maps Populate, Weapons Send"; empty when nothing waits.
    QString waitingText() const;

Q_SIGNALS:
    // The running operation or the queue changed.
    void lineChanged();

private:
    void run(const Operation& operation);
    void runNextSoon();
    void runNext();

    QList<Operation> m_waiting;
    QString m_runningKey;
    QString m_runningLabel;
    bool m_running = false;
    bool m_nextDue = false;
};
