#pragma once
// Internal: per-process state of the toolkit and its reset between boots.

namespace uikit::detail {
// Registers, once, the resets of the toolkit's per-process state.
void registerResets();
void resetScreenList();
void resetSingletons();
void resetAlerts();
void resetTouches();
}  // namespace uikit::detail
