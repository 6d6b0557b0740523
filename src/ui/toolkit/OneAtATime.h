#pragma once

#include <QScopedValueRollback>

// One operation of a tab at a time. Its commands wait for the server while the
// window stays live, so without this a second click (or a menu entry) would
// start the same or another operation in the middle of the first: one click is
// one action.
//
//     if (m_busy.running()) {
//         return;
//     }
//     const auto held = m_busy.hold();
class OneAtATime
{
public:
    bool running() const { return m_running; }
    [[nodiscard]] QScopedValueRollback<bool> hold()
    {
        return QScopedValueRollback<bool>(m_running, true);
    }

private:
    bool m_running = false;
};
