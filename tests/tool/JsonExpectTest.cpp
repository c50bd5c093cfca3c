// The dump's JSON and the expectations on it: stable writing, and paths that follow view ids.

#include "Expect.h"
#include "Json.h"

#include <gtest/gtest.h>

namespace {

using sim::ExpectOp;
using sim::json::Value;

Value parse(const char* text) {
    std::string error;
    auto v = sim::json::parse(text, &error);
    EXPECT_TRUE(v) << error;
    return v ? *v : Value();
}

TEST(Json, WritesKeysInInsertionOrderAndNumbersAsPeopleExpect) {
    Value v = Value::object();
    v.set("z", 0.7f);  // a float that is not exactly 0.7
    v.set("a", Value::array({1, -0.0, 1e-9, 123456.5}));
    v.set("s", "quote \" and \\ and \n");
    v.set("n", nullptr);
    v.set("z", 2);  // replacing keeps the place
    EXPECT_EQ(sim::json::write(v, 0), R"({"z":2,"a":[1,0,0,123456.5],"s":"quote \" and \\ and \n","n":null})");
    EXPECT_EQ(sim::json::formatNumber(0.7f), "0.7");
    EXPECT_EQ(sim::json::formatNumber(-234), "-234");
}

TEST(Json, RoundTripsAndRejectsMalformedText) {
    const char* doc = R"({"a":[1,2.5,"x",true,false,null],"b":{"c":"\u00e9"}})";
    Value v = parse(doc);
    EXPECT_EQ(sim::json::write(v, 0), R"({"a":[1,2.5,"x",true,false,null],"b":{"c":"é"}})");
    for (const char* bad : {"", "[1,", "{\"a\" 1}", "tru", "\"open", "1 2", "[1,]x", "01x"}) {
        std::string error;
        EXPECT_FALSE(sim::json::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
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
  "springboard": {"front": "com.a", "brightness": 0.5}
})";

TEST(Expect, PathsFollowViewIdsThroughFieldsArraysAndViews) {
    Value doc = parse(kDump);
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
        {"controller.open.deeper", nullptr},
        {"springboard.front.class", nullptr},  // a string that is no view id
        {"nothing", nullptr},
        {"controller..open", nullptr},
    };
    for (const auto& c : cases) {
        const Value* v = sim::lookupPath(doc, c.path);
        if (!c.found) {
            EXPECT_EQ(v, nullptr) << c.path;
        } else {
            ASSERT_NE(v, nullptr) << c.path;
            EXPECT_EQ(sim::json::write(*v, 0), c.found) << c.path;
        }
    }
}

TEST(Expect, OperatorsCompareNumbersStringsAndWholeValues) {
    Value doc = parse(kDump);
    struct Case {
        const char* path;
        ExpectOp op;
        Value expected;
        bool passes;
    } cases[] = {
        {"controller._dateView.frame", ExpectOp::Equal, parse("[20,-100,200,100]"), true},
        {"controller._dateView.frame", ExpectOp::Equal, parse("[20,-100,200]"), false},
        {"springboard.brightness", ExpectOp::Equal, Value(0.5000000001), true},
        {"springboard.brightness", ExpectOp::Less, Value(0.6), true},
        {"springboard.brightness", ExpectOp::Greater, Value(0.5), false},
        {"springboard.brightness", ExpectOp::GreaterEqual, Value(0.5), true},
        {"springboard.brightness", ExpectOp::LessEqual, Value(0.4), false},
        {"springboard.front", ExpectOp::NotEqual, Value("com.b"), true},
        {"springboard.front", ExpectOp::Less, Value("com.b"), true},
        {"springboard.front", ExpectOp::Less, Value(3), false},  // no order between kinds
        {"controller.open", ExpectOp::Equal, Value(true), true},
        {"controller.open", ExpectOp::Equal, Value(1), false},   // a boolean is not a number
        {"controller._window", ExpectOp::Equal, Value(), true},
        {"controller._window", ExpectOp::Exists, Value(), true},  // present, though null
        {"controller._missing", ExpectOp::Absent, Value(), true},
        {"controller._missing", ExpectOp::NotEqual, Value(1), false},  // absent compares to nothing
        {"views", ExpectOp::Equal, sim::lookupPath(doc, "views") ? *sim::lookupPath(doc, "views") : Value(), true},
    };
    for (const auto& c : cases) {
        auto r = sim::evaluateExpect(doc, c.path, c.op, c.expected);
        EXPECT_EQ(r.passed, c.passes) << c.path << ' ' << sim::expectOpName(c.op) << ' '
                                      << sim::json::write(c.expected, 0) << " found " << r.found;
    }
    EXPECT_EQ(sim::evaluateExpect(doc, "nothing", ExpectOp::Equal, Value(1)).found, "absent");
}

}  // namespace
