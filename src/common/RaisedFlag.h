#pragma once

#include <QScopedValueRollback>

// Raises one of the shared flags (StartingUp, Unattended, the link's capture) for a
// scope and puts back what it was on every way out of it: the end of the
// scope, an early return, a failure box, an exception. Nested raises of one
// flag lower it only when the outermost scope ends.
class [[nodiscard]] RaisedFlag
{
public:
    explicit RaisedFlag(bool& flag) : m_rollback(flag, true) {}

private:
    QScopedValueRollback<bool> m_rollback;
};
