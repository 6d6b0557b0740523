#pragma once

#include "common/RaisedFlag.h"

#include <QString>

class Outputs;
class RconLink;
class SharedState;

// The frame of a populate, for as long as it reads the server's answers: they
// go to the reading rather than the response pane (CaptureMode), the progress
// window says what is asked, and the exchange counts as busy so that nothing
// else sends in between. Every way out hides the window and lowers both flags.
class [[nodiscard]] ReadingScope
{
public:
    ReadingScope(RconLink& link, SharedState& state, Outputs& outputs, const QString& progress);
    ~ReadingScope();

    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    RaisedFlag m_capture;
    RaisedFlag m_busy;
    Outputs& m_outputs;
};
