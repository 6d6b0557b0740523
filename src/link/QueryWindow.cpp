/*
 * Answers grow the window and losses halve it, while the round trips given to timed() set both
 * waits. The threshold starts at the cap, so growth is by whole queries until a loss lowers it.
 */
#include "link/QueryWindow.h"

#include <algorithm>
#include <cmath>

QueryWindow::QueryWindow(int cap)
    : m_cap(std::clamp(cap, kMin, kMax)), m_threshold(static_cast<double>(m_cap))
{
    m_window = std::min<double>(kInitial, m_cap);
}

void QueryWindow::answered(qint64 rttMs)
{
    if (m_window < m_threshold) {
        m_window += 1.0; // a window of answers doubles it
    } else {
        m_window += 1.0 / m_window; // a window of answers adds one
    }
    m_window = std::min<double>(m_window, m_cap);
    timed(rttMs);
}

void QueryWindow::timed(qint64 rttMs)
{
    if (rttMs < 0) {
        return;
    }
    const auto sample = static_cast<double>(rttMs);
    if (!m_haveRtt) {
        m_haveRtt = true;
        m_smoothedMs = sample;
        m_variationMs = sample / 2;
        return;
    }
    // The variation needs the old smoothed time, so it goes first: from 100 and 50, a sample of
    // 180 gives 57.5, then 110.
    m_variationMs = 0.75 * m_variationMs + 0.25 * std::abs(m_smoothedMs - sample);
    m_smoothedMs = 0.875 * m_smoothedMs + 0.125 * sample;
}

void QueryWindow::lost(qint64 sentAtMs, qint64 nowMs)
{
    // After a halving at 1000, the loss of a query sent at 990 changes nothing.
    if (sentAtMs <= m_paidUntilMs) {
        return;
    }
    m_threshold = std::max<double>(m_window / 2, kMin);
    m_window = m_threshold;
    m_paidUntilMs = nowMs;
}

qint64 QueryWindow::retryAfterMs() const
{
    if (!m_haveRtt) {
        return kMinRetryMs;
    }
    const auto estimate = static_cast<qint64>(std::ceil(m_smoothedMs + 4 * m_variationMs));
    return std::clamp(estimate, kMinRetryMs, kMaxRetryMs);
}

qint64 QueryWindow::holdMs() const
{
    if (!m_haveRtt) {
        return retryAfterMs();
    }
    const auto usual = static_cast<qint64>(std::ceil(2 * m_smoothedMs + 4 * m_variationMs));
    // The retry wait is at least 250, so the bounds cannot cross; 110 and 57.5 give 450, held to
    // 340.
    return std::clamp(usual, kMinHoldMs, retryAfterMs());
}
