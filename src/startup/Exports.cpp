#include "startup/Environment.h"

// Zero until the initializer writes them, each exactly once.
extern "C" {
int32_t deviceVersion = 0;
int32_t deviceType = 0;
}

// The volume-slider class handle carries a dollar sign in its symbol name, which instrumented
// builds cannot derive companion symbols from; so it is laid out here directly, a zeroed pointer in
// the library's uninitialised data. The C++ declaration in Environment.h names the same symbol.
asm(R"(
    .globl "$SBSwitcherVolumeSlider"
    .type "$SBSwitcherVolumeSlider", @object
    .size "$SBSwitcherVolumeSlider", 8
    .section .bss
    .balign 8
"$SBSwitcherVolumeSlider":
    .zero 8
    .previous
)");

static_assert(sizeof(rt::Class*) == 8, "the handle's storage above is one 64-bit pointer");
