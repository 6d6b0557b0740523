#pragma once

#include <optional>

// Answers --help, --version and a mistyped command line before the window toolkit starts, so
// that they work without a display. Returns the exit code when the program should end there,
// nothing when it should go on and open its window. Qt's own window options (-style,
// -platform, -geometry, ...) are let through for QApplication to take.
std::optional<int> answerCommandLine(int& argc, char** argv);

// A window needs a display: without one (no X or Wayland display named in the environment
// and no platform chosen with -platform or QT_QPA_PLATFORM) the toolkit would abort. Says so
// in one line, with how to run the program under a virtual display, and gives the exit code.
std::optional<int> answerNoDisplay(int argc, char** argv);
