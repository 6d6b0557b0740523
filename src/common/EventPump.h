#pragma once

#include <QtGlobal>

class Clock;

// Waiting without blocking the window: events, timers and datagrams are handled
// while the caller waits, and the thread sleeps in the event loop between them.
namespace EventPump {

// Runs the events that are pending now, then returns.
void doEvents();

// Handles events until `clock` reaches `deadlineMs`. Sleeps between events.
void waitUntil(const Clock& clock, qint64 deadlineMs);

} // namespace EventPump
