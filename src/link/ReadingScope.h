#pragma once

#include "common/RaisedFlag.h"

#include <QString>

class Outputs;
class RconLink;

// The frame of a populate, inside its operation, for as long as it reads the
// server's answers: they go to the reading rather than the response pane, and
// the progress window says what is asked. Every way out hides the window.
class [[nodiscard]] ReadingScope
{
public:
    ReadingScope(RconLink& link, Outputs& outputs, const QString& progress);
    ~ReadingScope();

    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    RaisedFlag m_capture;
    Outputs& m_outputs;
};
