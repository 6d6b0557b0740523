#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

// The one source of time for waits and timers. Production runs on the monotonic
// clock; tests run the same code on a clock that goes faster than the wall.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never jumps back.
    virtual qint64 nowMs() const = 0;
    // Wall milliseconds that pass while this clock advances by clockMs.
    virtual qint64 toRealMs(qint64 clockMs) const = 0;
    // The date and time of day now, as shown to the user ("read 21:14:03").
    virtual QDateTime wallTime() const { return QDateTime::currentDateTime(); }
};

class SteadyClock final : public Clock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }
    qint64 toRealMs(qint64 clockMs) const override { return clockMs; }

private:
    QElapsedTimer m_timer;
};

// A clock that runs `scale` times faster than the wall, starting at `startMs`.
class ScaledClock final : public Clock
{
public:
    explicit ScaledClock(double scale, qint64 startMs = 0)
        : m_scale(scale), m_startMs(startMs), m_wallBase(QDateTime::currentDateTime()),
          m_wallBaseMs(startMs)
    {
        m_timer.start();
    }
    qint64 nowMs() const override
    {
        return m_startMs +
               static_cast<qint64>(static_cast<double>(m_timer.nsecsElapsed()) * m_scale / 1e6);
    }
    qint64 toRealMs(qint64 clockMs) const override
    {
        const double real = static_cast<double>(clockMs) / m_scale;
        return real <= 0 ? 0 : qMax<qint64>(1, static_cast<qint64>(real + 0.999));
    }
    // Puts the clock at `ms` from now on (only forward moves make sense for waits).
    void setNowMs(qint64 ms)
    {
        m_startMs = ms;
        m_timer.restart();
    }
    double scale() const { return m_scale; }
    // The time of day moves on with this clock, from the wall's at its start
    // or from `wall` given now.
    QDateTime wallTime() const override { return m_wallBase.addMSecs(nowMs() - m_wallBaseMs); }
    void setWallTime(const QDateTime& wall)
    {
        m_wallBase = wall;
        m_wallBaseMs = nowMs();
    }

private:
    double m_scale;
    qint64 m_startMs;
    QDateTime m_wallBase;
    qint64 m_wallBaseMs;
    QElapsedTimer m_timer;
};
