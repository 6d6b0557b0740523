#pragma once

#include <QtGlobal>

// How many status queries may be out at once, learnt from the answers as a
// TCP sender learns its congestion window: it starts small, doubles every
// round trip while answers come back (slow start), then grows by one query a
// round trip; each loss halves it, once for everything sent before that
// halving. It never falls below kMin and never grows past its cap, which
// keeps a burst of answers within the socket's receive buffer.
//
// What counts as a loss is the poller's to say: a server that does not
// answer may simply be down, and a fleet's dead servers must not shut the
// window on the live ones.
//
// It also keeps the round-trip estimate (RFC 6298's smoothed time and
// variation) from which the waits are taken: how long a query holds its place
// in the window, and how long before it is sent again.
class QueryWindow
{
public:
    static constexpr int kInitial = 16;
    static constexpr int kMin = 4;
    static constexpr int kMax = 512;
    // The wait before a first retry, whatever the round trips say: a game
    // server across the world answers in well under this, and a server that
    // is only slow is not asked again and again.
    static constexpr qint64 kMinRetryMs = 250;
    static constexpr qint64 kMaxRetryMs = 1500;
    // The least time a query holds its place in the window: an answer is
    // expected within twice the usual round trip, and a query past that no
    // longer counts as one out (its server may be down), though its answer
    // is still taken until its retry.
    static constexpr qint64 kMinHoldMs = 20;

    explicit QueryWindow(int cap = kMax);

    // Queries that may be out now.
    int size() const { return static_cast<int>(m_window); }
    int cap() const { return m_cap; }
    // An answer came: the window grows. `rttMs` is the round trip of the
    // query it answers, when that is known (none after an ambiguous retry).
    void answered(qint64 rttMs = -1);
    // A round trip seen without growing the window (a late answer).
    void timed(qint64 rttMs);
    // A query sent at `sentAtMs` was lost: the window halves unless a halving
    // at or after that time paid for it already.
    void lost(qint64 sentAtMs, qint64 nowMs);
    // The wait before the first retry of a query.
    qint64 retryAfterMs() const;
    // How long a query holds its place in the window.
    qint64 holdMs() const;

private:
    int m_cap;
    double m_window = kInitial;
    double m_threshold;
    // Losses of queries sent at or before this time are paid for.
    qint64 m_paidUntilMs = -1;
    bool m_haveRtt = false;
    double m_smoothedMs = 0;
    double m_variationMs = 0;
};
