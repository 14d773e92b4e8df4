/*
 * Pins how the colour records are written to JSON, read back, compared and hashed, and what their
 * small calculations return. The sections take HueSaturation, LevelsAdjust and ColorGrade with its
 * WheelPoint in turn, mostly by sending a value through JSON text and back or by running a table
 * of cases. Two rules recur: values that compare equal must hash equal, including 0 and -0.0, and
 * an optional value that is absent differs from one that is set to zero or to its default.
 * HueSaturation and LevelsAdjust insist on their keys, while ColorGrade fills in whatever is
 * missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "coding_checks.h"
#include "model/color_records.h"

namespace qf {
namespace {

using json::CodingError;
using json::fromJson;
using json::Json;
using json::toJson;
using test::keysOf;
using test::throughText;
using Range = HueSaturation::Range;
using Shift = HueSaturation::Shift;

// ---- HueSaturation ------------------------------------------------------------

TEST(HueSaturationRecord, CodesShiftsAsAnObjectKeyedByRangeName) {
    // The three numbers of a shift are hue, saturation and lightness in that order, as the
    // expected JSON shows.
    HueSaturation hs{true, {{Range::reds, {10, -20, 0}}}};
    Json j = toJson(hs);
    // Compares parsed values, not text, so key order and 10 against 10.0 make no difference here.
    EXPECT_EQ(j, Json::parse(R"({"on":true,"shifts":{"reds":{"hue":10,"saturation":-20,"lightness":0}}})"));
    EXPECT_EQ(throughText(hs), hs);

    // With no shifts the key is still written, as an empty object, because the reader rejects a
    // record without it. The type is checked separately since a null would also count as empty.
    HueSaturation empty{false, {}};
    EXPECT_TRUE(toJson(empty)["shifts"].is_object());
    EXPECT_TRUE(toJson(empty)["shifts"].empty());
    EXPECT_EQ(throughText(empty), empty);

    HueSaturation every{true, {}};
    // Fills the map from the name table itself, so a range added to the enum turns up here and
    // fails the next check until its name joins the list. The names come out in alphabetical
    // order, not enum order.
    for (const auto& [range, name] : json::EnumNames<Range>::names) every.shifts[range] = {1, 2, 3};
    EXPECT_EQ(keysOf(toJson(every)["shifts"]),
              (std::vector<std::string>{"blues", "cyans", "greens", "magentas", "master", "reds", "yellows"}));
    EXPECT_EQ(throughText(every), every);
}

// Each text is well-formed JSON with one thing wrong, so the error has to come from the record's
// reader and not from the parser.
TEST(HueSaturationRecord, ReaderIsStrict) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"unknown range", R"({"on":true,"shifts":{"purples":{"hue":1,"saturation":0,"lightness":0}}})"},
        {"range in capitals", R"({"on":true,"shifts":{"Reds":{"hue":1,"saturation":0,"lightness":0}}})"},
        {"missing shifts", R"({"on":true})"},
        {"null shifts", R"({"on":true,"shifts":null})"},
        {"shifts as array", R"({"on":true,"shifts":[]})"},
        {"missing on", R"({"shifts":{}})"},
        {"on as text", R"({"on":"true","shifts":{}})"},
        {"shift without lightness", R"({"on":true,"shifts":{"reds":{"hue":1,"saturation":0}}})"},
        {"shift value as text", R"({"on":true,"shifts":{"reds":{"hue":"1","saturation":0,"lightness":0}}})"},
    };
    for (const auto& c : cases) EXPECT_THROW(fromJson<HueSaturation>(Json::parse(c.text)), CodingError) << c.what;
    // The smallest valid record is accepted, which shows that the cases above fail for their own
    // faults and not because the reader refuses everything.
    EXPECT_TRUE(fromJson<HueSaturation>(Json::parse(R"({"on":true,"shifts":{}})")).shifts.empty());
}

// A record is neutral when all its shifts are zero, whether it has no entries or entries full of
// zeros, and -0.0 counts as zero. Looking up a range without an entry gives a zero shift, so
// callers need no separate test for presence.
TEST(HueSaturationRecord, NeutralityAndLookup) {
    EXPECT_TRUE((HueSaturation{true, {}}).isNeutral());
    EXPECT_TRUE((HueSaturation{true, {{Range::blues, {}}}}).isNeutral());
    EXPECT_TRUE((HueSaturation{true, {{Range::blues, {-0.0, 0, -0.0}}}}).isNeutral());
    EXPECT_FALSE((HueSaturation{true, {{Range::reds, {0, 0, 0.5}}}}).isNeutral());
    EXPECT_FALSE((HueSaturation{false, {{Range::reds, {0, 0, 0.5}}}}).isNeutral());  // the switch does not count

    HueSaturation reds{true, {{Range::reds, {5, 6, 7}}}};
    EXPECT_EQ(reds.shift(Range::reds), (Shift{5, 6, 7}));
    EXPECT_EQ(reds.shift(Range::greens), Shift{});
    EXPECT_TRUE(reds.shift(Range::greens).isZero());
}

// Neutral records are not all equal: an absent entry and a zero entry adjust nothing, yet they are
// different values with different JSON.
TEST(HueSaturationRecord, EqualityAndHashTellAMissingEntryFromAZeroOne) {
    HueSaturation none{true, {}};
    HueSaturation zero{true, {{Range::master, {}}}};
    EXPECT_NE(none, zero);
    EXPECT_NE(hashOf(none), hashOf(zero));

    // The two maps are filled in opposite order and differ in the sign of some zeros. They compare
    // equal, so the hash has to depend on neither; hashing the raw bits of -0.0 and 0 would give
    // two results.
    HueSaturation a{true, {{Range::reds, {1, 0, 0}}, {Range::blues, {0, 2, 0}}}};
    HueSaturation b{true, {}};
    b.shifts[Range::blues] = {-0.0, 2, 0};
    b.shifts[Range::reds] = {1, 0, -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));

    HueSaturation off = a;
    off.on = false;
    EXPECT_NE(off, a);
    EXPECT_NE(hashOf(off), hashOf(a));
    // The same shifts with one moved from reds to yellows: the hash must take in the range as well
    // as the numbers.
    HueSaturation moved{true, {{Range::yellows, {1, 0, 0}}, {Range::blues, {0, 2, 0}}}};
    EXPECT_NE(moved, a);
    EXPECT_NE(hashOf(moved), hashOf(a));
}

// ---- LevelsAdjust -------------------------------------------------------------

TEST(LevelsAdjustRecord, CodingKeepsMidtonesOptional) {
    // An absent midtones value leaves its key out instead of writing null.
    LevelsAdjust plain{true, 0, 255, std::nullopt};
    EXPECT_EQ(keysOf(toJson(plain)), (std::vector<std::string>{"black", "on", "white"}));
    LevelsAdjust graded{false, 16, 235, 1.4};
    EXPECT_EQ(keysOf(toJson(graded)), (std::vector<std::string>{"black", "midtones", "on", "white"}));
    EXPECT_EQ(throughText(plain), plain);
    EXPECT_EQ(throughText(graded), graded);
    // A stored 1.0 is not the same as no value, although gamma() returns 1 when there is none.
    EXPECT_NE(plain, (LevelsAdjust{true, 0, 255, 1.0}));
    EXPECT_NE(hashOf(plain), hashOf(LevelsAdjust{true, 0, 255, 1.0}));

    for (const char* key : {"on", "black", "white"}) {
        Json j = toJson(graded);
        j.erase(key);
        EXPECT_THROW(fromJson<LevelsAdjust>(j), CodingError) << key;
    }
    Json j = toJson(graded);
    // A wrong type is an error even for the optional key, whereas null reads as absent.
    j["midtones"] = "1.4";
    EXPECT_THROW(fromJson<LevelsAdjust>(j), CodingError);
    j["midtones"] = nullptr;
    EXPECT_FALSE(fromJson<LevelsAdjust>(j).midtones);
}

// gamma() is 1 without a midtones value and otherwise keeps it within 0.01 to 9.99. midPoint() is
// black + (white - black) * 2^-gamma, so 0 to 255 at gamma 1 gives 255 / 2 = 127.5.
TEST(LevelsAdjustRecord, GammaMidPointAndNeutrality) {
    LevelsAdjust l{true, 0, 255, std::nullopt};
    EXPECT_EQ(l.gamma(), 1);
    EXPECT_DOUBLE_EQ(l.midPoint(), 127.5);
    EXPECT_TRUE(l.isNeutral());

    // Midtones 0.004 away from 1 still count as neutral and 0.006 away do not. Black and white are
    // stricter inside the range, where 0.5 or 254 already counts as a change, but -10 and 300 lie
    // outside 0 to 255 and do not.
    struct Case {
        double black, white;
        std::optional<double> midtones;
        bool neutral;
    } cases[] = {
        {0, 255, 1.004, true}, {0, 255, 0.996, true},  {0, 255, 1.006, false}, {0, 255, 0.994, false},
        {0.5, 255, {}, false}, {0, 254, {}, false},    {-10, 300, {}, true},
    };
    for (const auto& c : cases) {
        // The record is switched off in every case, so the neutral results cannot come from the
        // switch.
        LevelsAdjust a{false, c.black, c.white, c.midtones};
        EXPECT_EQ(a.isNeutral(), c.neutral) << c.black << " " << c.white << " " << c.midtones.value_or(-1);
    }

    EXPECT_EQ((LevelsAdjust{true, 0, 255, 0.0}).gamma(), 0.01);
    EXPECT_EQ((LevelsAdjust{true, 0, 255, -3.0}).gamma(), 0.01);
    LevelsAdjust steep{true, 10, 200, 20.0};
    EXPECT_EQ(steep.gamma(), 9.99);
    // The formula uses the limited gamma, not the stored 20: 10 + 190 * 2^-9.99 is about 10.19.
    EXPECT_DOUBLE_EQ(steep.midPoint(), 10 + 190 * std::pow(2.0, -9.99));
}

TEST(LevelsAdjustRecord, MidtonesFromHandlePosition) {
    LevelsAdjust full{true, 0, 255, std::nullopt};
    EXPECT_FALSE(full.midtonesAt(127.9));
    EXPECT_FALSE(full.midtonesAt(127.0));
    EXPECT_DOUBLE_EQ(*full.midtonesAt(63.75), 2);
    // The ends are held off by 2 units, so 0 acts as 2 and 255 as 253. Without that the logarithm
    // would be infinite at one end and zero at the other.
    EXPECT_NEAR(*full.midtonesAt(0), -std::log2(2.0 / 255), 1e-12);
    EXPECT_NEAR(*full.midtonesAt(0), 6.994, 1e-3);
    EXPECT_NEAR(*full.midtonesAt(255), -std::log2(253.0 / 255), 1e-12);
    EXPECT_NEAR(*full.midtonesAt(255), 0.0114, 1e-4);

    // In a span of 4 the inset is 1, not 2: position 90, below black, gives the same gamma as 101,
    // which is a quarter of the way in.
    LevelsAdjust narrow{true, 100, 104, std::nullopt};
    EXPECT_FALSE(narrow.midtonesAt(101.5));
    EXPECT_FALSE(narrow.midtonesAt(102));
    EXPECT_FALSE(narrow.midtonesAt(102.5));
    EXPECT_DOUBLE_EQ(*narrow.midtonesAt(101), 2);
    EXPECT_DOUBLE_EQ(*narrow.midtonesAt(90), 2);

    // A span of zero width would mean dividing by zero, so no position gives a value.
    LevelsAdjust flat{true, 80, 80, std::nullopt};
    for (double p : {0.0, 79.0, 80.0, 81.0, 255.0}) EXPECT_FALSE(flat.midtonesAt(p)) << p;

    // The handle and the gamma are each other's inverse.
    for (double g : {0.3, 0.7, 1.5, 2.5, 4.0}) {
        // With gamma 4 the handle stands at 12 + 228 / 16 = 26.25, which leads back to 4. Gamma 1
        // could not take part, because its handle is at the middle, where midtonesAt() returns
        // nothing.
        LevelsAdjust a{true, 12, 240, g};
        auto back = a.midtonesAt(a.midPoint());
        ASSERT_TRUE(back) << g;
        EXPECT_NEAR(*back, g, 1e-9);
    }
    // Reversed black and white give no change instead of a nonsense gamma.
    EXPECT_FALSE((LevelsAdjust{true, 200, 100, std::nullopt}).midtonesAt(120));
}

// ---- WheelPoint and ColorGrade ----------------------------------------------

TEST(ColorGradeRecord, DefaultGradeWritesThirteenKeysAndEmptyObjectReadsAsIt) {
    // The keys missing from a default grade are its three optional values: look, kelvin and
    // lightTint.
    Json j = toJson(ColorGrade{});
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"contrast", "exposure", "highlights", "highlightsLevel",
                                                   "lookIntensity", "midtones", "midtonesLevel", "off", "saturation",
                                                   "shadows", "shadowsLevel", "temperature", "tint"}));
    EXPECT_EQ(j["lookIntensity"], 1);
    EXPECT_EQ(j["off"], false);
    EXPECT_EQ(j["shadows"], Json::parse(R"({"x":0,"y":0})"));
    EXPECT_EQ(throughText(ColorGrade{}), ColorGrade{});

    ColorGrade empty = fromJson<ColorGrade>(Json::object());
    EXPECT_EQ(empty, ColorGrade{});
    EXPECT_TRUE(empty.isNeutral());

    // Null means the same as absent for all sixteen top-level keys, including those that are not
    // optional in the record.
    Json nulls = Json::object();
    for (const char* key : {"look", "lookIntensity", "exposure", "contrast", "saturation", "kelvin", "lightTint",
                            "temperature", "tint", "shadows", "midtones", "highlights", "shadowsLevel",
                            "midtonesLevel", "highlightsLevel", "off"})
        nulls[key] = nullptr;
    EXPECT_EQ(fromJson<ColorGrade>(nulls), ColorGrade{});
}

TEST(ColorGradeRecord, EveryFieldSurvivesARoundTrip) {
    ColorGrade g;
    g.look = "/Looks/Teal & Orange.cube";
    g.lookIntensity = 0.35;
    g.exposure = -1.25;
    g.contrast = 50;
    g.saturation = -100;
    g.kelvin = 3200;
    g.lightTint = -12;
    g.temperature = 8;
    g.tint = -3;
    g.shadows = {0.1, -0.2};
    g.midtones = {0.3, 0.4};
    g.highlights = {-0.5, 0.6};
    g.shadowsLevel = 60;
    g.midtonesLevel = -7;
    g.highlightsLevel = 130;
    g.off = true;
    Json j = toJson(g);
    // Thirteen keys plus the three optional ones that are now set.
    EXPECT_EQ(j.size(), 16u);
    EXPECT_EQ(j["look"], "/Looks/Teal & Orange.cube");
    EXPECT_EQ(j["kelvin"], 3200);
    EXPECT_EQ(throughText(g), g);
    EXPECT_EQ(throughText(g).shadowsLevel, 60);
    EXPECT_TRUE(throughText(g).off);
    // Values a drag or an agent leaves, not only round ones, come back bit for bit.
    g.exposure = 0.1 + 0.2;
    g.contrast = 1.0 / 3;
    // The smallest positive double. Together with 0.1 + 0.2 and 1.0 / 3 it fails if the text
    // carries too few digits or drops tiny values to zero.
    g.saturation = 5e-324;
    g.kelvin = 6502.000000000001;
    g.lightTint = -1e308;
    g.shadows = {0.70710678118654757, -0.70710678118654746};
    g.midtonesLevel = 2.5e-17;
    const ColorGrade back = throughText(g);
    EXPECT_EQ(back, g);
    EXPECT_EQ(back.exposure, 0.1 + 0.2);
    EXPECT_EQ(back.saturation, 5e-324);
    EXPECT_EQ(back.shadows.x, 0.70710678118654757);
}

TEST(ColorGradeRecord, PartialObjectsTakeDefaultsAndWrongTypesFail) {
    // The unknown key is ignored on reading and gone after the next write, so a round trip does
    // not preserve it.
    ColorGrade partial = fromJson<ColorGrade>(Json::parse(R"({"exposure":0.5,"lookIntensity":1,"someday":3})"));
    ColorGrade expected;
    expected.exposure = 0.5;
    EXPECT_EQ(partial, expected);
    EXPECT_FALSE(toJson(partial).contains("someday"));
    // A null wheel becomes the default, but a wheel that is present needs both x and y, as the
    // cases below show.
    EXPECT_EQ(fromJson<ColorGrade>(Json::parse(R"({"shadows":null})")).shadows, WheelPoint{});
    EXPECT_EQ(fromJson<ColorGrade>(Json::parse(R"({"off":true})")).off, true);

    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"wheel without y", R"({"shadows":{"x":0.2}})"},
        {"wheel without x", R"({"highlights":{"y":0.2}})"},
        {"wheel with null y", R"({"midtones":{"x":0.2,"y":null}})"},
        {"wheel as array", R"({"midtones":[0.1,0.2]})"},
        {"wheel value as text", R"({"midtones":{"x":"0","y":0}})"},
        {"look as number", R"({"look":5})"},
        {"exposure as text", R"({"exposure":"0.5"})"},
        {"kelvin as text", R"({"kelvin":"6500"})"},
        {"off as number", R"({"off":0})"},
        {"grade as array", R"([])"},
    };
    for (const auto& c : cases) EXPECT_THROW(fromJson<ColorGrade>(Json::parse(c.text)), CodingError) << c.what;

    EXPECT_EQ(throughText(WheelPoint{0.25, -1}), (WheelPoint{0.25, -1}));
    EXPECT_EQ(keysOf(toJson(WheelPoint{})), (std::vector<std::string>{"x", "y"}));
}

// What counts is whether the grade holds an adjustment, not whether it is switched on. For kelvin
// and lightTint any set value counts, even 6500 or 0, while lookIntensity matters only together
// with a look.
TEST(ColorGradeRecord, Neutrality) {
    struct Case {
        const char* what;
        std::function<void(ColorGrade&)> change;
        bool neutral;
    } cases[] = {
        {"default", [](ColorGrade&) {}, true},
        {"only switched off", [](ColorGrade& g) { g.off = true; }, true},
        {"exposure while off",
         [](ColorGrade& g) {
             g.exposure = 0.5;
             g.off = true;
         },
         false},
        {"intensity without a look", [](ColorGrade& g) { g.lookIntensity = 0.3; }, true},
        {"intensity with a look",
         [](ColorGrade& g) {
             g.lookIntensity = 0.3;
             g.look = "Mono";
         },
         false},
        {"a look at full strength", [](ColorGrade& g) { g.look = "Mono"; }, false},
        {"white balance at daylight", [](ColorGrade& g) { g.kelvin = 6500; }, false},
        {"light tint", [](ColorGrade& g) { g.lightTint = 0; }, false},
        {"wheel moved", [](ColorGrade& g) { g.midtones.y = 0.01; }, false},
        {"level moved", [](ColorGrade& g) { g.highlightsLevel = -1; }, false},
        {"creative tint", [](ColorGrade& g) { g.tint = 2; }, false},
        {"negative zeros", [](ColorGrade& g) { g.exposure = -0.0; g.shadows.x = -0.0; }, true},
    };
    for (const auto& c : cases) {
        // Each case starts from a default grade, so changes do not add up.
        ColorGrade g;
        c.change(g);
        EXPECT_EQ(g.isNeutral(), c.neutral) << c.what;
    }
}

TEST(ColorGradeRecord, EqualityAndHashCoverEveryField) {
    ColorGrade zero;
    ColorGrade negativeZero;
    negativeZero.contrast = -0.0;
    negativeZero.highlights = {-0.0, -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashOf(zero), hashOf(negativeZero));

    // Each entry changes a single field, so a field left out of equality or the hash fails at its
    // own index; a new field needs an entry here. Setting look to empty text, or kelvin and
    // lightTint to 0, checks that a set value differs from none.
    std::vector<std::function<void(ColorGrade&)>> changes = {
        [](ColorGrade& g) { g.look = ""; },
        [](ColorGrade& g) { g.lookIntensity = 0.9; },
        [](ColorGrade& g) { g.exposure = 1; },
        [](ColorGrade& g) { g.contrast = 1; },
        [](ColorGrade& g) { g.saturation = 1; },
        [](ColorGrade& g) { g.kelvin = 0; },
        [](ColorGrade& g) { g.lightTint = 0; },
        [](ColorGrade& g) { g.temperature = 1; },
        [](ColorGrade& g) { g.tint = 1; },
        [](ColorGrade& g) { g.shadows.x = 1; },
        [](ColorGrade& g) { g.midtones.y = 1; },
        [](ColorGrade& g) { g.highlights.x = 1; },
        [](ColorGrade& g) { g.shadowsLevel = 1; },
        [](ColorGrade& g) { g.midtonesLevel = 1; },
        [](ColorGrade& g) { g.highlightsLevel = 1; },
        [](ColorGrade& g) { g.off = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ColorGrade g;
        changes[i](g);
        EXPECT_NE(g, zero) << i;
        EXPECT_NE(hashOf(g), hashOf(zero)) << i;
    }
    // The wheels are told apart, not only their contents.
    ColorGrade inShadows;
    inShadows.shadows = {0.2, 0};
    ColorGrade inMidtones;
    inMidtones.midtones = {0.2, 0};
    EXPECT_NE(inShadows, inMidtones);
    EXPECT_NE(hashOf(inShadows), hashOf(inMidtones));
}

}  // namespace
}  // namespace qf
