#pragma once
// The state dump: one JSON document of what the simulated device shows and holds at the clock's
// instant — the device, the library's exported globals, the controller's fields by name, every view
// on screen, SpringBoard, the torch, alerts and the event log. docs/springboard-sim.md documents it.

#include "JsonText.h"

#include "runtime/Runtime.h"

#include <map>

class UIView;
namespace device { class Device; }

namespace sim {

// The controller's view fields in the order the dump lists them.
extern const char* const kControllerViewFields[13];

struct StateDump {
    Json document;
    // The id each view received ("v1", "v2", ... in tree order from the windows on screen; views
    // the controller holds off screen follow).
    std::map<const UIView*, std::string> ids;
};

StateDump buildStateDump(const device::Device* device);

// The shared controller of the loaded library, reached by name, or null.
rt::Object* sharedController();

}  // namespace sim
