#pragma once

#include "common/Clock.h"

// A clock that moves only when the test says so, so the 500 ms throttle, the map-load
// silence and ban times are checked without waiting for them.
class ManualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_nowMs; }
    qint64 toRealMs(qint64 clockMs) const override { return clockMs; }
    void advance(qint64 ms) { m_nowMs += ms; }

private:
    qint64 m_nowMs = 1'000'000;
};
