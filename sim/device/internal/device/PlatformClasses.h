#pragma once

namespace device {

// Registers every class of the simulated frameworks, and the methods they answer by selector, with
// the runtime.
void registerPlatformClasses();

}  // namespace device
