#pragma once

#include <QtGlobal>

#include <functional>

class Clock;

// Waiting in a test or a benchmark without blocking the window: events, timers
// and datagrams are handled while the caller waits, and the thread sleeps in
// the event loop between them. The program itself never waits this way: its
// operations await.
namespace EventPump {

// Runs the events that are pending now, then returns.
void doEvents();

// Handles events until `clock` reaches `deadlineMs`. Sleeps between events.
void waitUntil(const Clock& clock, qint64 deadlineMs);

// The same, but ends as soon as `done` is true after a batch of events.
void waitUntil(const Clock& clock, qint64 deadlineMs, const std::function<bool()>& done);

} // namespace EventPump
