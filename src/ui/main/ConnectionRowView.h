#pragma once

#include <QString>

// The connection row as others may read it: the address and port boxes as they
// stand now (typed, or locked while connected). The window's connection row
// is its one owner.
class ConnectionRowView
{
public:
    virtual ~ConnectionRowView() = default;
    virtual QString serverText() const = 0;
    virtual QString portText() const = 0;
};
