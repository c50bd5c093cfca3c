#pragma once

namespace device {

// Registers every class of the simulated frameworks with the runtime.
void registerPlatformClasses();

}  // namespace device
