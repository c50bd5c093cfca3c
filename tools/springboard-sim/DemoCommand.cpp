// `springboard-sim demo`: plays the demo built into the program and lists the files it wrote.

#include "Commands.h"

namespace sim {

int demoCommand(PlayOptions options, std::ostream& out, std::ostream& err) {
    Scenario demo = parseScenario(kDemoScenario, "demo.scn");
    options.listFiles = true;
    return playScenario(demo, options, out, err);
}

}  // namespace sim
