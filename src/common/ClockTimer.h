#pragma once

#include <QObject>
#include <QTimer>

class Clock;

// A repeating timer whose interval is counted on the program's clock, so a fast
// test clock makes it tick sooner. Ticks run on the thread's event loop.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(const Clock& clock, QObject* parent = nullptr);

    void setInterval(int clockMs);
    int interval() const { return m_intervalMs; }
    bool isActive() const { return m_timer.isActive(); }
    void start();
    void stop();

Q_SIGNALS:
    void timeout();

private:
    const Clock& m_clock;
    QTimer m_timer;
    int m_intervalMs = 0;
};
