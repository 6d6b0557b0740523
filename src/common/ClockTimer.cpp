/*
 * Keeps the asked interval in clock milliseconds while the inner QTimer runs on the converted wall
 * milliseconds and passes its timeout on as this object's signal.
 */
#include "common/ClockTimer.h"

#include "common/Clock.h"

ClockTimer::ClockTimer(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

void ClockTimer::setInterval(int clockMs)
{
    m_intervalMs = clockMs;
    m_timer.setInterval(static_cast<int>(m_clock.toRealMs(clockMs)));
}

void ClockTimer::start()
{
    m_timer.start();
}

void ClockTimer::stop()
{
    m_timer.stop();
}
