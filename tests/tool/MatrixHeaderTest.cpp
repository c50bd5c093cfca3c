// The `# matrix:` header of a scenario, and the XML text of the JUnit report.

#include "MatrixFilter.h"
#include "Scenario.h"
#include "TestReport.h"
#include "TestRunner.h"

#include <gtest/gtest.h>

namespace {

// The cells of the default matrix (every device on 5.0, 5.1, 6.0 and 6.1 where it ran them) that a
// header admits, as "slug version" joined by commas.
std::string admitted(const sim::MatrixFilter& f) {
    // Cells are appended in profile order and then in version order, so every expected string in
    // these tests must list its cells in that same order. The separator goes in only once a cell
    // is already present, so a header that admits nothing gives an empty string.
    std::string cells;
    for (const device::DeviceProfile& d : device::profiles())
        for (const char* v : {"5.0", "5.1", "6.0", "6.1"})
            if (d.ran(v) && f.admits(d, v)) cells += (cells.empty() ? "" : ", ") + sim::deviceSlug(d) + " " + v;
    return cells;
}

TEST(MatrixHeader, WordsChooseDevicesAndVersionsOfTheMatrix) {
    // Each pair is a header line and the exact cells it must admit. Several version words must all
    // hold at once: ios>5.0 with ios<6.1 leaves only 5.1 and 6.0. Device names match regardless of
    // case, and the space after "#matrix:" may be left out.
    const std::pair<const char*, const char*> cases[] = {
        {"# matrix: pads ios>=6.0",
         "ipad-2 6.0, ipad-2 6.1, ipad-3rd-generation 6.0, ipad-3rd-generation 6.1, ipad-mini 6.0, ipad-mini 6.1"},
        {"# matrix: tall", "iphone-5 6.0, iphone-5 6.1, ipod-touch-5th-generation 6.0, ipod-touch-5th-generation 6.1"},
        // "=" compares as far as it is written: ios=5 is every 5.x.
        {"#matrix: iphone-4s ios=5", "iphone-4s 5.0, iphone-4s 5.1"},
        {"# matrix: IPhone-4S ios=5.1", "iphone-4s 5.1"},
        {"# matrix: phones !iphone-3gs ios<6", "iphone-4 5.0, iphone-4 5.1, iphone-4s 5.0, iphone-4s 5.1"},
        {"# matrix: ios!=6.0 ipad-mini", "ipad-mini 6.1"},
        {"# matrix: torch ios<=5.1", "iphone-4 5.0, iphone-4 5.1, iphone-4s 5.0, iphone-4s 5.1"},
        {"# matrix: short ios>5.0 ios<6.1",
         "iphone-3gs 5.1, iphone-3gs 6.0, iphone-4 5.1, iphone-4 6.0, iphone-4s 5.1, iphone-4s 6.0, "
         "ipod-touch-4th-generation 5.1, ipod-touch-4th-generation 6.0"},
        // Only exclusions: every other device.
        {"# matrix: !phones !pods ios=6.1", "ipad-2 6.1, ipad-3rd-generation 6.1, ipad-mini 6.1"},
        {"# matrix: retina pods", "iphone-4 5.0, iphone-4 5.1, iphone-4 6.0, iphone-4 6.1, iphone-4s 5.0, "
                                   "iphone-4s 5.1, iphone-4s 6.0, iphone-4s 6.1, iphone-5 6.0, iphone-5 6.1, "
                                   "ipod-touch-4th-generation 5.0, ipod-touch-4th-generation 5.1, "
                                   "ipod-touch-4th-generation 6.0, ipod-touch-4th-generation 6.1, "
                                   "ipod-touch-5th-generation 6.0, ipod-touch-5th-generation 6.1, "
                                   "ipad-3rd-generation 5.1, ipad-3rd-generation 6.0, ipad-3rd-generation 6.1"},
    };
    for (auto [header, cells] : cases) {
        std::string text = std::string("# what it tests\n") + header + "\n\nactivate\n";
        sim::MatrixFilter f = sim::findMatrixHeader(text, "x.scn");
        // The filter's line is the 1-based line on which the header was found.
        EXPECT_EQ(f.line, 2) << header;
        EXPECT_EQ(admitted(f), cells) << header;
    }
    // A byte-order mark before the header leaves it the header.
    sim::MatrixFilter marked = sim::findMatrixHeader("\xEF\xBB\xBF# matrix: ipad-mini ios=6.1\nactivate\n", "x.scn");
    EXPECT_EQ(marked.line, 1);
    EXPECT_EQ(admitted(marked), "ipad-mini 6.1");
    // No header: the whole matrix, all 29 real combinations.
    sim::MatrixFilter none = sim::findMatrixHeader("# matrix of nothing\nactivate\n", "x.scn");
    EXPECT_EQ(none.line, 0);
    std::string all = admitted(none);
    // The comma count plus one gives the number of cells. That only works here because an
    // unfiltered matrix is never empty.
    EXPECT_EQ(std::count(all.begin(), all.end(), ',') + 1, 29);
}

// Each text must throw a ScenarioError whose what() contains the expected text, which begins
// "x.scn:LINE: matrix:". A substring search is used so the message may go on past the quoted part,
// as the unknown-group message does when it lists the groups.
TEST(MatrixHeader, AMalformedHeaderNamesItsFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"# matrix: tablets\n", "x.scn:1: matrix: unknown device or group 'tablets'; use all, phones,"},
        {"# matrix: !nokia\n", "x.scn:1: matrix: unknown device or group 'nokia'"},
        {"# matrix: ios>6.x\n", "x.scn:1: matrix: 'ios>6.x' needs a system version after '>', like ios>6.0"},
        {"# matrix: ios>=\n", "x.scn:1: matrix: 'ios>=' needs a system version after '>='"},
        {"# matrix: ios~6\n", "x.scn:1: matrix: 'ios~6' needs a comparison (=, !=, <, <=, >, >=)"},
        {"# matrix:\n", "x.scn:1: matrix: the header names no device, group or version"},
        {"# matrix: iphone-5 !phones\n", "x.scn:1: matrix: the header leaves no device"},
        {"# about\nwait 1\n# matrix: pads\n", "x.scn:3: matrix: the header belongs before the first command"},
        {"# matrix: pads\n\n# matrix: phones\n", "x.scn:3: matrix: a second header (the first is on line 1)"},
    };
    for (auto [text, message] : cases) {
        try {
            sim::findMatrixHeader(text, "x.scn");
            // Reached only when findMatrixHeader returns without throwing.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const sim::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Passing true as the second argument to xmlText selects the attribute form. Newline and tab are
// then written as character references, while text keeps them as they are. A carriage return
// becomes &#13; in both forms.
TEST(JUnitText, MarkupIsEscapedAndWhatXmlCannotHoldIsReplaced) {
    // Each byte of an ill-formed sequence becomes one replacement character. The overlong slash (2
    // bytes) gives two, the surrogate (3 bytes) gives three, and the cut-off sequence (2 bytes)
    // gives two. A well-formed U+FFFE, which XML cannot hold, becomes a single replacement, and so
    // do NUL and BEL.
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string given;
        std::string text;
        std::string attribute;
    } cases[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;", "a&lt;b&gt;&amp;&quot;&apos;"},
        {"line\nnext\tcol\rx", "line\nnext\tcol&#13;x", "line&#10;next&#9;col&#13;x"},
        {std::string("nul\0bell\x07", 9), "nul" + bad + "bell" + bad, "nul" + bad + "bell" + bad},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        // Not UTF-8: a stray byte, an overlong slash, a surrogate, a sequence cut at the end.
        {"x\xFFy", "x" + bad + "y", "x" + bad + "y"},
        {"\xC0\xAF", bad + bad, bad + bad},
        {"\xED\xA0\x80", bad + bad + bad, bad + bad + bad},
        {"end\xE2\x82", "end" + bad + bad, "end" + bad + bad},
        // Characters XML 1.0 excludes though UTF-8 can carry them.
        {"\xEF\xBF\xBE", bad, bad},
    };
    // Every case is checked in both text form and attribute form. The input is streamed into the
    // failure message so the failing case can be identified.
    for (const auto& c : cases) {
        EXPECT_EQ(sim::xmlText(c.given), c.text) << c.given;
        EXPECT_EQ(sim::xmlText(c.given, true), c.attribute) << c.given;
    }
}

}  // namespace
