/*
 * Checks how speed ramps and zoom and pan moves are stored as JSON, read back, compared and
 * hashed. Three constant records serve as samples; tests copy them or their JSON, change one thing
 * and expect either the same value back or a CodingError. The two move types share their modes and
 * key names but differ in whether a start value is required.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coding_checks.h"
#include "model/motion_records.h"

namespace qf {
namespace {

using json::CodingError;
using json::fromJson;
using json::Json;
using json::toJson;
using test::keysOf;
using test::throughText;
using test::expectEveryChangeFails;

// Values are given by position: inFrom, inTo, outFrom, outTo, startSpeed, endSpeed. They all
// differ, so two swapped fields would break the round trip.
const SpeedRamp kRamp{0.5, 1.25, 3, 3.75, 0.25, 4};
const ZoomMove kZoom{ZoomMove::Mode::inOut, 1.1, 0, 0.8, 2.2, 3, true};
const AxisMove kPan{ZoomMove::Mode::zoomOut, -0.1, 0.2, 0.4, 1.6, 2, false};

TEST(MotionRecords, SpeedRampHasSixRequiredNumbers) {
    Json j = toJson(kRamp);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"endSpeed", "inFrom", "inTo", "outFrom", "outTo", "startSpeed"}));
    EXPECT_EQ(j["startSpeed"], 0.25);
    EXPECT_EQ(throughText(kRamp), kRamp);
    expectEveryChangeFails(kRamp, {
        {"no endSpeed", [](Json& j) { j.erase("endSpeed"); }},
        {"no inFrom", [](Json& j) { j.erase("inFrom"); }},
        {"null outTo", [](Json& j) { j["outTo"] = nullptr; }},
        {"inTo as text", [](Json& j) { j["inTo"] = "1.25"; }},
        {"startSpeed as bool", [](Json& j) { j["startSpeed"] = true; }},
    });
}

TEST(MotionRecords, ModesUseTheirOwnStoredNames) {
    struct Case {
        ZoomMove::Mode mode;
        const char* stored;
    } cases[] = {{ZoomMove::Mode::zoomIn, "in"}, {ZoomMove::Mode::inOut, "inOut"}, {ZoomMove::Mode::zoomOut, "out"}};
    for (const auto& c : cases) {
        ZoomMove z = kZoom;
        z.mode = c.mode;
        EXPECT_EQ(toJson(z)["mode"], c.stored);
        EXPECT_EQ(throughText(z).mode, c.mode);
        AxisMove a = kPan;
        a.mode = c.mode;
        EXPECT_EQ(toJson(a)["mode"], c.stored);
        EXPECT_EQ(throughText(a).mode, c.mode);
    }
    // The enumerator names themselves are refused, as is any other letter case: only the exact
    // stored spelling reads.
    for (const char* bad : {"zoomIn", "zoomOut", "In", "OUT", "inout", ""}) {
        Json j = toJson(kZoom);
        j["mode"] = bad;
        EXPECT_THROW(fromJson<ZoomMove>(j), CodingError) << bad;
        Json a = toJson(kPan);
        a["mode"] = bad;
        EXPECT_THROW(fromJson<AxisMove>(a), CodingError) << bad;
    }
}

TEST(MotionRecords, ZoomFromIsOptionalButPanFromIsRequired) {
    Json j = toJson(kZoom);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"from", "mode", "p1", "p2", "p3", "p4", "smooth"}));
    EXPECT_EQ(throughText(kZoom), kZoom);

    ZoomMove noStart = kZoom;
    noStart.from.reset();
    // An absent start is left out on writing instead of being stored as null, yet the reader takes
    // null as absent too.
    Json k = toJson(noStart);
    EXPECT_FALSE(k.contains("from"));
    EXPECT_EQ(fromJson<ZoomMove>(k), noStart);
    k["from"] = nullptr;
    EXPECT_FALSE(fromJson<ZoomMove>(k).from);

    Json pan = toJson(kPan);
    EXPECT_EQ(keysOf(pan), (std::vector<std::string>{"from", "mode", "p1", "p2", "p3", "p4", "smooth"}));
    EXPECT_EQ(throughText(kPan), kPan);

    for (auto* name : {"mode", "p1", "p2", "p3", "p4", "smooth"}) {
        Json z = toJson(kZoom);
        z.erase(name);
        EXPECT_THROW(fromJson<ZoomMove>(z), CodingError) << name;
    }
    // This list has from in addition, the one key a pan needs and a zoom can lack.
    for (auto* name : {"mode", "from", "p1", "p2", "p3", "p4", "smooth"}) {
        Json a = toJson(kPan);
        a.erase(name);
        EXPECT_THROW(fromJson<AxisMove>(a), CodingError) << name;
    }
    expectEveryChangeFails(kZoom, {
        {"smooth as number", [](Json& j) { j["smooth"] = 1; }},
        {"from as text", [](Json& j) { j["from"] = "1"; }},
        {"mode as number", [](Json& j) { j["mode"] = 0; }},
    });
}

TEST(MotionRecords, EqualityAndHashFollowEveryField) {
    ZoomMove absent = kZoom;
    absent.from.reset();
    ZoomMove one = kZoom;
    one.from = 1;  // moves alike, but is a different value
    EXPECT_NE(absent, one);
    // Unequal values may share a hash in general; for these fixed samples a difference shows that
    // the presence of from enters the hash.
    EXPECT_NE(hashOf(absent), hashOf(one));

    ZoomMove zero = kZoom;
    zero.p1 = 0.0;
    ZoomMove negativeZero = kZoom;
    negativeZero.p1 = -0.0;
    EXPECT_EQ(zero, negativeZero);
    // The two zeros compare equal but have different bit patterns. Equal values must hash alike or
    // hashed containers would miss them, so raw bits cannot be hashed directly.
    EXPECT_EQ(hashOf(zero), hashOf(negativeZero));

    AxisMove eased = kPan;
    eased.smooth = true;
    EXPECT_NE(eased, kPan);
    EXPECT_NE(hashOf(eased), hashOf(kPan));

    SpeedRamp faster = kRamp;
    faster.endSpeed = 5;
    EXPECT_NE(faster, kRamp);
    EXPECT_NE(hashOf(faster), hashOf(kRamp));
    EXPECT_EQ(hashOf(SpeedRamp(kRamp)), hashOf(kRamp));
}

}  // namespace
}  // namespace qf
