#pragma once
// A simulated process's global state (shared application, screen, SpringBoard's singletons, the
// clock, the log) is reset between boots. Each layer registers how to drop its own.

#include <functional>

namespace platform {

// Registers `reset`, run by every later `resetProcess`. Layers call it once, on first use.
void onProcessReset(std::function<void()> reset);
// Ends the current simulated process: runs every registered reset (latest registered first), then
// clears the clock and the event log.
void resetProcess();

}  // namespace platform
