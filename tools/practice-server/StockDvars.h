#pragma once

class DvarTable;
struct PracticeOptions;

namespace StockDvars {

// The dvars of a freshly started dedicated server of the game, version 1.3: every setting
// the admin tool reads or writes, the keys of the public status query, and `fillerDvars`
// stand-ins for the engine's long tail.
void install(DvarTable& table, const PracticeOptions& options);

} // namespace StockDvars
