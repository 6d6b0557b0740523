#pragma once

#include "gamelog/LogEvent.h"

#include <QByteArrayView>

#include <optional>

// Reads one line of games_mp.log (without its line feed). Lines that say
// nothing (blank, the dashes around InitGame and ShutdownGame) give nothing;
// every other line gives an event, a Raw one when its tag is unknown or its
// fields cannot be read. Never fails on any bytes.
namespace LogLineReader {

std::optional<LogEvent> read(QByteArrayView line);

// The uptime prefix: "  3:12 ", "4471:49" with no blank, "00:02". Returns the
// seconds and sets `rest` to what follows; -1 (rest = the whole line) when the
// line has none.
qint64 readUptime(QByteArrayView line, QByteArrayView& rest);

} // namespace LogLineReader
