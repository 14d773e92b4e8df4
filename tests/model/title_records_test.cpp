/*
 * Checks how title styles travel to JSON and back, and how their values compare and hash. The
 * tests begin with either a default TextStyle or the deliberately unusual one from fullStyle(),
 * then write it with toJson, sometimes edit the document, and read it again. They share no state,
 * so they can run in any order. Exact key lists are compared, so a field added to a record has to
 * be added here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "coding_checks.h"
#include "model/title_records.h"

namespace qf {
namespace {

using json::CodingError;
using json::fromJson;
using json::Json;
using json::toJson;
using test::keysOf;
using test::throughText;

// Bold, size, colour and position all depart from the defaults and both optionals are set. A field
// lost in writing, or filled from its default in reading, therefore breaks equality.
TextStyle fullStyle() {
    TextStyle s;
    s.string = "Line one\nLine “two”";
    s.fontName = "";
    s.bold = false;
    s.size = 72.25;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so a writer that rounds to 0.3 fails the round
    // trip. The channels 1.5 and -0.25 would expose clamping to 0..1.
    s.color = {1.5, -0.25, 0.1 + 0.2, 0.5};
    s.x = 0.1;
    s.y = 0.9;
    s.outline = TextOutline{false, {0, 0, 0, 1}, 4};
    s.shadow = TextShadow{true, {0.2, 0.3, 0.4, 0.7}, 0.6, 8, 12};
    return s;
}

TEST(TitleRecords, DefaultStyleIsTheDocumentedOneAndIsWrittenWithoutOptionals) {
    TextStyle made{"Text", "Helvetica", true, 110, RGBA{1, 1, 1, 1}, 0.5, 0.5, std::nullopt, std::nullopt};
    EXPECT_EQ(TextStyle{}, made);
    EXPECT_EQ(hashOf(TextStyle{}), hashOf(made));

    Json j = toJson(TextStyle{});
    // Neither outline nor shadow is in the list: an absent optional leaves its key out and is not
    // written as null.
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"bold", "color", "fontName", "size", "string", "x", "y"}));
    EXPECT_EQ(j["string"], "Text");
    EXPECT_EQ(j["fontName"], "Helvetica");
    EXPECT_EQ(j["bold"], true);
    EXPECT_EQ(j["size"], 110);
    EXPECT_EQ(j["color"], Json::parse(R"({"r":1,"g":1,"b":1,"a":1})"));
    EXPECT_EQ(j["x"], 0.5);
    EXPECT_EQ(j["y"], 0.5);
}

TEST(TitleRecords, RoundTripsKeepEveryFieldIncludingLineFeedsAndOutOfRangeColours) {
    TextStyle s = fullStyle();
    EXPECT_EQ(throughText(s), s);
    EXPECT_EQ(throughText(s).string, "Line one\nLine “two”");
    EXPECT_EQ(throughText(s).color.r, 1.5);

    Json j = toJson(s);
    EXPECT_EQ(keysOf(j["outline"]), (std::vector<std::string>{"color", "on", "width"}));
    EXPECT_EQ(keysOf(j["shadow"]), (std::vector<std::string>{"blur", "color", "distance", "on", "opacity"}));
    EXPECT_EQ(throughText(*s.outline), *s.outline);
    EXPECT_EQ(throughText(*s.shadow), *s.shadow);
}

TEST(TitleRecords, MissingOptionalsReadAsAbsentAndUnknownKeysAreDropped) {
    Json j = toJson(TextStyle{});
    // Two kinds of absence are covered: outline is an explicit null, while shadow has no key at
    // all.
    j["outline"] = nullptr;
    j["future"] = {{"nested", true}};
    TextStyle s = fromJson<TextStyle>(j);
    EXPECT_FALSE(s.outline);
    EXPECT_FALSE(s.shadow);
    EXPECT_EQ(s, TextStyle{});
    EXPECT_FALSE(toJson(s).contains("future"));
    EXPECT_FALSE(toJson(s).contains("outline"));
}

TEST(TitleRecords, ReaderRejectsIncompleteOrMistypedStyles) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    } cases[] = {
        // The record's defaults are for new values only; a stored style must be complete.
        {"no fontName", [](Json& j) { j.erase("fontName"); }},
        {"no string", [](Json& j) { j.erase("string"); }},
        {"null bold", [](Json& j) { j["bold"] = nullptr; }},
        {"no size", [](Json& j) { j.erase("size"); }},
        {"no color", [](Json& j) { j.erase("color"); }},
        {"no x", [](Json& j) { j.erase("x"); }},
        {"no y", [](Json& j) { j.erase("y"); }},
        {"bold as number", [](Json& j) { j["bold"] = 1; }},
        {"size as text", [](Json& j) { j["size"] = "110"; }},
        {"string as number", [](Json& j) { j["string"] = 5; }},
        {"color as array", [](Json& j) { j["color"] = Json::array({1, 1, 1, 1}); }},
        {"color without alpha", [](Json& j) { j["color"].erase("a"); }},
        {"color channel as text", [](Json& j) { j["color"]["g"] = "1"; }},
        {"outline without width", [](Json& j) { j["outline"] = {{"on", true}, {"color", j["color"]}}; }},
        {"outline on as text", [](Json& j) { j["outline"] = {{"on", "yes"}, {"color", j["color"]}, {"width", 2}}; }},
        {"shadow without opacity",
         [](Json& j) { j["shadow"] = {{"on", true}, {"color", j["color"]}, {"blur", 1}, {"distance", 2}}; }},
        {"shadow without color",
         [](Json& j) { j["shadow"] = {{"on", true}, {"opacity", 1}, {"blur", 1}, {"distance", 2}}; }},
        {"not an object", [](Json& j) { j = Json::array(); }},
    };
    for (const auto& c : cases) {
        // Every case edits a fresh, complete document, so the one change is the sole reason for
        // the exception.
        Json j = toJson(TextStyle{});
        c.change(j);
        EXPECT_THROW(fromJson<TextStyle>(j), CodingError) << c.what;
    }
}

TEST(TitleRecords, EqualityAndHashTellApartWhatLooksAlike) {
    TextStyle plain;
    TextStyle switchedOff = plain;
    switchedOff.outline = TextOutline{false, {0, 0, 0, 1}, 0};
    EXPECT_NE(plain, switchedOff);
    // Equal values must hash alike, but unequal ones may collide in general. These inequality
    // checks hold for the chosen values and could need others if the hash function changes.
    EXPECT_NE(hashOf(plain), hashOf(switchedOff));

    TextShadow a{true, {0, 0, 0, 1}, 0.5, 4, 6};
    TextShadow b = a;
    b.color.a = 0.2;  // not drawn, but still part of the value
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));

    RGBA zero{0, 0, 0, 0};
    // 0.0 and -0.0 compare equal but differ in their sign bit, so hashing the raw bytes would
    // break the match with equality.
    RGBA negativeZero{-0.0, -0.0, -0.0, -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashOf(zero), hashOf(negativeZero));

    TextStyle sized = plain;
    sized.size = 111;
    EXPECT_NE(plain, sized);
    EXPECT_NE(hashOf(plain), hashOf(sized));
}

TEST(TitleRecords, NonFiniteNumbersCannotBeWritten) {
    TextStyle s;
    // JSON has no notation for infinity. The value sits inside an optional record, so the refusal
    // has to reach nested fields too.
    s.shadow = TextShadow{true, {0, 0, 0, 1}, 1, std::numeric_limits<double>::infinity(), 0};
    EXPECT_THROW(toJson(s), CodingError);
}

}  // namespace
}  // namespace qf
