#pragma once

#include <QtGlobal>

#include <functional>

class Clock;

// Waiting without blocking the window: events, timers and datagrams are handled
// while the caller waits, and the thread sleeps in the event loop between them.
namespace EventPump {

// Runs the events that are pending now, then returns.
void doEvents();

// Handles events until `clock` reaches `deadlineMs`. Sleeps between events.
void waitUntil(const Clock& clock, qint64 deadlineMs);
// The same, ending as soon as `done` holds after an event; true when it did.
bool waitUntil(const Clock& clock, qint64 deadlineMs, const std::function<bool()>& done);

} // namespace EventPump
