// The dump's JSON and the expectations on it: stable writing, and paths that follow view ids.

#include "Expect.h"
#include "JsonText.h"

#include <gtest/gtest.h>

namespace {

using sim::ExpectOp;
using sim::Json;

// Failure is reported through gtest and a default-constructed Json is returned, so a broken
// fixture fails the test while the remaining checks still run.
Json parse(const std::string& text) {
    std::string error;
    auto v = sim::json::parse(text, &error);
    EXPECT_TRUE(v) << error;
    return v ? *v : Json();
}

TEST(Json, WritesKeysInInsertionOrderAndNumbersAsPeopleExpect) {
    Json v = Json::object();
    // Assigning a float stored as a double would print about 0.699999988; the expected "0.7" below
    // requires the float to be written at its own precision.
    v["z"] = 0.7f;  // a float that is not exactly 0.7
    // -7u is unsigned: 4294967296 - 7 = 4294967289, as the expected text shows; -0.0 and 1e-9 are
    // both expected to come out as 0.
    v["a"] = Json::array({1, -0.0, 1e-9, 123456.5, -7u});
    v["s"] = "quote \" and \\ and \n and \x01 and caf\xe9";  // the last byte is no UTF-8: kept as it is
    v["n"] = nullptr;
    // "z" was inserted first, so it is written first with its new value 2, ahead of "a", "s" and
    // "n".
    v["z"] = 2;  // replacing keeps the place
    EXPECT_EQ(sim::json::write(v, 0),
              "{\"z\":2,\"a\":[1,0,0,123456.5,4294967289],\"s\":\"quote \\\" and \\\\ and \\n and \\u0001 and caf\xe9\","
              "\"n\":null}");
    EXPECT_EQ(sim::json::formatNumber(0.7f), "0.7");
    EXPECT_EQ(sim::json::formatNumber(-234), "-234");
    // 1.0 / 0.0 is infinity, which JSON cannot hold, so it is written as null.
    EXPECT_EQ(sim::json::formatNumber(1.0 / 0.0), "null");
}

// People read dumps: short arrays of scalars on one line, everything else one item a line.
TEST(Json, IndentedTextKeepsShortScalarArraysOnOneLine) {
    Json v = parse(R"({"frame":[0,0,320,568],"empty":[],"none":{},"long":[1,2,3,4,5,6,7,8,9],"nested":[[1],{"k":true}]})");
    // With the default indent, "frame" (four scalars) and [1] stay on one line, while "long"
    // (nine) and "nested" (holding an object) go one item a line.
    EXPECT_EQ(sim::json::write(v), R"({
  "frame": [0, 0, 320, 568],
  "empty": [],
  "none": {},
  "long": [
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9
  ],
  "nested": [
    [1],
    {
      "k": true
    }
  ]
})");
}

TEST(Json, ParsesWholeValuesAndRejectsMalformedText) {
    Json v = parse(R"({"a":[1,2.5,"x",true,false,null],"b":{"c":"\u00e9"}})");
    EXPECT_EQ(sim::json::write(v, 0), R"({"a":[1,2.5,"x",true,false,null],"b":{"c":"é"}})");
    // 65 levels of nesting; 64 levels parse, so a depth limit lies between the two.
    std::string deep(65, '[');
    deep += std::string(65, ']');
    EXPECT_TRUE(sim::json::parse(std::string(64, '[') + std::string(64, ']')));
    // Each bad text must fail with a non-empty message that does not carry the parser library's
    // own "[json.exception" prefix; "1 2" and "[1,]x" show that text left over after a value is
    // refused.
    for (std::string bad : {"", "[1,", "{\"a\" 1}", "tru", "\"open", "1 2", "[1,]x", "01x", "1e400", deep.c_str()}) {
        std::string error;
        EXPECT_FALSE(sim::json::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

// A small dump: a controller field holds a view id, views refer to each other by id.
const char* kDump = R"({
  "controller": {"_dateView": "v2", "_icons": ["v3", "v2"], "_window": null, "open": true},
  "views": {
    "v1": {"class": "UIWindow", "frame": [0, 0, 320, 568], "subviews": ["v2", "v3"]},
    "v2": {"class": "SBAwayDateView", "frame": [20, -100, 200, 100], "superview": "v1"},
    "v3": {"class": "SBIconView", "frame": [0, 0, 60, 62], "superview": "v1", "icon": "com.a"}
  },
  "springboard": {"front": "com.a", "brightness": 0.5, "size": {"w": 320, "h": 568}}
})";

// A string that is a key under "views" is followed into that view:
// "controller._icons.1.superview.class" goes _icons[1] = "v2", then v2's superview "v1", then v1's
// class "UIWindow".
TEST(Expect, PathsFollowViewIdsThroughFieldsArraysAndViews) {
    Json doc = parse(kDump);
    struct Case {
        const char* path;
        const char* found;  // JSON, or nullptr for absent
    } cases[] = {
        {"controller._dateView", "\"v2\""},
        {"controller._dateView.frame.1", "-100"},
        {"controller._icons.0.icon", "\"com.a\""},
        {"controller._icons.1.superview.class", "\"UIWindow\""},
        {"views.v1.subviews.1.frame", "[0,0,60,62]"},
        {"controller._window", "null"},
        {"controller._window.frame", nullptr},  // null is not a view
        {"controller._icons.2", nullptr},
        {"controller._icons.x", nullptr},
        {"controller._icons.-1", nullptr},
        {"controller.open.deeper", nullptr},
        {"springboard.front.class", nullptr},  // a string that is no view id
        {"nothing", nullptr},
        {"controller..open", nullptr},
    };
    for (const auto& c : cases) {
        const Json* v = sim::lookupPath(doc, c.path);
        // A null, a boolean, a string that is no view id, an out-of-range or non-numeric index, or
        // an empty segment ends the lookup with nullptr.
        if (!c.found) {
            EXPECT_EQ(v, nullptr) << c.path;
        } else {
            ASSERT_NE(v, nullptr) << c.path;
            EXPECT_EQ(sim::json::write(*v, 0), c.found) << c.path;
        }
    }
}

// Numbers compare with a tolerance (-100.0000004 equals -100, 0.5000000001 equals 0.5), objects
// compare by key regardless of order, and 320.0 equals 320.
TEST(Expect, OperatorsCompareNumbersStringsAndWholeValues) {
    Json doc = parse(kDump);
    struct Case {
        const char* path;
        ExpectOp op;
        Json expected;
        bool passes;
    } cases[] = {
        {"controller._dateView.frame", ExpectOp::Equal, parse("[20,-100,200,100]"), true},
        {"controller._dateView.frame", ExpectOp::Equal, parse("[20,-100.0000004,200,100]"), true},
        {"controller._dateView.frame", ExpectOp::Equal, parse("[20,-100,200]"), false},
        {"springboard.brightness", ExpectOp::Equal, Json(0.5000000001), true},
        {"springboard.brightness", ExpectOp::Less, Json(0.6), true},
        {"springboard.brightness", ExpectOp::Greater, Json(0.5), false},
        {"springboard.brightness", ExpectOp::GreaterEqual, Json(0.5), true},
        {"springboard.brightness", ExpectOp::LessEqual, Json(0.4), false},
        {"springboard.front", ExpectOp::NotEqual, Json("com.b"), true},
        {"springboard.front", ExpectOp::Less, Json("com.b"), true},
        {"springboard.front", ExpectOp::Less, Json(3), false},  // no order between kinds
        {"springboard.size", ExpectOp::Equal, parse(R"({"h": 568, "w": 320.0})"), true},  // key order is presentation
        {"springboard.size", ExpectOp::Equal, parse(R"({"w": 320})"), false},
        {"controller.open", ExpectOp::Equal, Json(true), true},
        {"controller.open", ExpectOp::Equal, Json(1), false},  // a boolean is not a number
        {"controller._window", ExpectOp::Equal, Json(), true},
        {"controller._window", ExpectOp::Exists, Json(), true},  // present, though null
        {"controller._missing", ExpectOp::Absent, Json(), true},
        {"controller._missing", ExpectOp::NotEqual, Json(1), false},  // absent compares to nothing
        {"views", ExpectOp::Equal, doc["views"], true},
    };
    for (const auto& c : cases) {
        // Only Absent passes on a missing path; every other operator fails, and found then reads
        // "absent", as the last check shows.
        auto r = sim::evaluateExpect(doc, c.path, c.op, c.expected);
        EXPECT_EQ(r.passed, c.passes) << c.path << ' ' << sim::expectOpName(c.op) << ' '
                                      << sim::json::write(c.expected, 0) << " found " << r.found;
    }
    EXPECT_EQ(sim::evaluateExpect(doc, "nothing", ExpectOp::Equal, Json(1)).found, "absent");
}

}  // namespace
