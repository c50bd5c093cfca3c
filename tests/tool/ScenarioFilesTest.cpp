// Every scenario that ships runs to the end with all its expectations met.

#include "ToolSupport.h"

namespace {

using namespace tooltest;

// Collects the bare file names of the .scn files in SCENARIO_DIR and sorts them.
// directory_iterator yields entries in no fixed order, so the sort keeps the order and names of
// the generated tests the same from run to run.
std::vector<std::string> shippedScenarios() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SCENARIO_DIR))
        if (e.path().extension() == ".scn") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScenario, RunsWithEveryExpectationMet) {
    Scratch s;
    fs::path file = fs::path(SCENARIO_DIR) / GetParam();
    // Runs in a fresh scratch folder so that outputs under "out" cannot collide between scenarios.
    // Any nonzero status fails the test, with stderr shown.
    ToolRun r = runTool({"run", file.string(), "--out", "out", "--quiet"}, s.path);
    EXPECT_EQ(r.status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ShippedScenario, ::testing::ValuesIn(shippedScenarios()),
                         [](const auto& info) {
                             // Drops the four characters of ".scn" and turns every
                             // non-alphanumeric character into '_', because gtest accepts only
                             // letters, digits and underscores in parameter names. For example,
                             // "torch-auto.scn" becomes "torch_auto". The unsigned char cast keeps
                             // isalnum defined for bytes above 127.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
