// Stand-ins for the panel's operations, linked only while the panel's own definitions are absent
// (theirs are strong and replace these): opening just marks the panel open, closing tears it down.

#include "controller/Tandro.h"

__attribute__((weak)) void Tandro::openPanel() { open = YES; }
__attribute__((weak)) void Tandro::startClosingAnimation() { tearDownPanel(); }
__attribute__((weak)) void Tandro::layoutSubviews() {}
__attribute__((weak)) void Tandro::killApp(rt::Object*) {}
__attribute__((weak)) void Tandro::killAllApps() {}
__attribute__((weak)) unsigned Tandro::numberOfIconsPerPage(int) { return 0; }
