/*
 * Checks that values survive the trip to JSON and back, and that malformed input is refused rather
 * than guessed at. Inner and Sample are the subjects: encode writes their fields under string
 * keys, decode reads them back under the same keys, and toJson and fromJson are the ways in. The
 * reading tests start from minimal(), a smallest acceptable document, and change it before
 * decoding, with CodingError as the expected refusal. Base64 and hashing are tested on their own
 * at the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf::json {

enum class Shade { red, greenBlue };
template <>
struct EnumNames<Shade> {
    // The reader and writer match these strings exactly, so "Red" is refused. The array size must
    // follow the enumerators: a larger count would still compile and leave a spare pair of
    // Shade::red with an empty name.
    static constexpr std::array<std::pair<Shade, std::string_view>, 2> names{
        {{Shade::red, "red"}, {Shade::greenBlue, "greenBlue"}}};
};

namespace {

struct Inner {
    double x = 0;
    void encode(ObjectWriter& w) const { w.put("x", x); }
    static Inner decode(const ObjectReader& r) { return {r.required<double>("x")}; }
    friend bool operator==(const Inner&, const Inner&) = default;
};

// Has a field for each kind of value under test. A new field must go into both encode and decode;
// the defaulted comparison picks it up by itself, so the round trip then fails if one side is
// forgotten.
struct Sample {
    Uuid id;
    std::string name;
    int width = 0;
    double level = 0;
    bool on = false;
    Shade shade = Shade::red;
    std::optional<double> extra;
    std::vector<Inner> inners;
    std::optional<Bytes> blob;
    UuidMap<std::vector<Inner>> byId;
    Date when;

    void encode(ObjectWriter& w) const {
        w.put("id", id).put("name", name).put("width", width).put("level", level).put("on", on).put("shade", shade);
        w.putOptional("extra", extra).put("inners", inners).putOptional("blob", blob).put("byId", byId).put("when", when);
    }
    // required throws when the key is absent or null, defaulted falls back to the given value,
    // optional gives an empty one. The fallbacks -6 and true differ on purpose from the member
    // initialisers 0 and false, so a test can tell a default applied by the reader from a field
    // left untouched.
    static Sample decode(const ObjectReader& r) {
        Sample s;
        s.id = r.required<Uuid>("id");
        s.name = r.required<std::string>("name");
        s.width = r.required<int>("width");
        s.level = r.defaulted<double>("level", -6);
        s.on = r.defaulted<bool>("on", true);
        s.shade = r.required<Shade>("shade");
        s.extra = r.optional<double>("extra");
        s.inners = r.defaulted<std::vector<Inner>>("inners", {});
        s.blob = r.optional<Bytes>("blob");
        s.byId = r.defaulted<UuidMap<std::vector<Inner>>>("byId", {});
        s.when = r.required<Date>("when");
        return s;
    }
    friend bool operator==(const Sample&, const Sample&) = default;
};

// Holds just the five required keys; leaving out one more makes decoding throw.
Json minimal() {
    return Json::parse(R"({"id":"00000000-0000-0000-0000-0000000000A1","name":"n","width":1920,"shade":"red","when":1.5})");
}

TEST(JsonCoding, RoundTripWithEveryField) {
    Sample s;
    s.id = Uuid::random();
    s.name = "Clip “one”";
    s.width = 3840;
    s.level = 0.1 + 0.2;  // needs all 17 digits to read back
    s.on = true;
    s.shade = Shade::greenBlue;
    s.extra = -0.0;
    s.inners = {{1.25}, {1e-300}};
    s.blob = Bytes{{0, 1, 2, 250, 255}};
    s.byId[Uuid::random()] = {{3}};
    s.byId[Uuid::random()] = {};
    s.when = Date{123456.789};
    Json j = toJson(s);
    // A UuidMap is written as one flat array of key, value, key, value, so two entries give four
    // elements. The entry with an empty list counts too.
    EXPECT_EQ(j["byId"].size(), 4u);
    EXPECT_EQ(j["shade"], "greenBlue");
    // Bytes 0, 1, 2 give "AAEC"; the remaining 250, 255 give "+v8" and one "=" to fill the group
    // of four.
    EXPECT_EQ(j["blob"], "AAEC+v8=");
    // Going through text, not just the Json tree, also tests how numbers are printed and parsed.
    Sample back = fromJson<Sample>(Json::parse(j.dump()));
    EXPECT_EQ(back, s);
}

TEST(JsonCoding, OptionalAbsentIsNotWrittenAndNullReadsAsAbsentOrDefault) {
    Sample s = fromJson<Sample>(minimal());
    EXPECT_EQ(s.level, -6);
    EXPECT_TRUE(s.on);
    EXPECT_FALSE(s.extra);
    Json j = toJson(s);
    EXPECT_FALSE(j.contains("extra"));
    EXPECT_FALSE(j.contains("blob"));

    Json withNulls = minimal();
    withNulls["extra"] = nullptr;
    withNulls["level"] = nullptr;
    // Unknown keys are ignored on reading and so are lost when the value is written again.
    withNulls["unknown"] = {{"deep", 1}};
    Sample t = fromJson<Sample>(withNulls);
    EXPECT_FALSE(t.extra);
    EXPECT_EQ(t.level, -6);
    EXPECT_FALSE(toJson(t).contains("unknown"));
}

TEST(JsonCoding, ReaderStrictnessTable) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    } cases[] = {
        {"missing required", [](Json& j) { j.erase("name"); }},
        {"null required", [](Json& j) { j["name"] = nullptr; }},
        {"number as string", [](Json& j) { j["width"] = "1920"; }},
        {"fraction for integer", [](Json& j) { j["width"] = 1920.5; }},
        {"bool as number", [](Json& j) { j["on"] = 1; }},
        {"not a uuid", [](Json& j) { j["id"] = "1234"; }},
        {"uuid as number", [](Json& j) { j["id"] = 5; }},
        {"enum wrong case", [](Json& j) { j["shade"] = "Red"; }},
        {"enum unknown", [](Json& j) { j["shade"] = "blue"; }},
        {"odd uuid map", [](Json& j) { j["byId"] = Json::array({"00000000-0000-0000-0000-0000000000A1", Json::array(), "x"}); }},
        {"uuid map bad key", [](Json& j) { j["byId"] = Json::array({"nope", Json::array()}); }},
        {"bad base64", [](Json& j) { j["blob"] = "abc"; }},
        {"base64 bad alphabet", [](Json& j) { j["blob"] = "ab-_"; }},
        {"nested missing", [](Json& j) { j["inners"] = Json::array({Json::object()}); }},
        {"list not array", [](Json& j) { j["inners"] = Json::object(); }},
        {"date as string", [](Json& j) { j["when"] = "2001-01-01"; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the one change made is the sole reason for the
        // throw.
        Json j = minimal();
        c.change(j);
        EXPECT_THROW(fromJson<Sample>(j), CodingError) << c.what;
    }
    EXPECT_THROW(fromJson<Sample>(Json::array()), CodingError);
    // A whole number written with ".0" still reads as an integer.
    Json j = minimal();
    // Compare 1920.5 in the table above: what counts is whether the value is whole, not how the
    // number is stored.
    j["width"] = 1920.0;
    EXPECT_EQ(fromJson<Sample>(j).width, 1920);
}

TEST(JsonCoding, NonFiniteNumbersCannotBeWritten) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        Sample s;
        s.level = bad;
        EXPECT_THROW(toJson(s), CodingError);
        Sample t;
        // The same check one level down: level is a finite 0 here, so the throw has to come from
        // the list element.
        t.inners = {{bad}};
        EXPECT_THROW(toJson(t), CodingError);
    }
}

TEST(JsonCoding, ErrorNamesThePath) {
    Json j = minimal();
    // Element 0 is valid, its whole number 1 being accepted for a double, so the path must carry
    // index 1 and not merely the list's name.
    j["inners"] = Json::array({Json::object({{"x", 1}}), Json::object({{"x", "a"}})});
    try {
        fromJson<Sample>(j, "project");
        // Reached when nothing was thrown; without it a silent success would pass.
        FAIL();
    } catch (const CodingError& e) {
        EXPECT_NE(e.message().find("project.inners[1].x"), std::string::npos) << e.message();
    }
}

TEST(JsonCoding, Base64MatchesRfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::string p = c.plain;
        std::vector<std::uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(base64Encode(bytes), c.coded);
        EXPECT_EQ(base64Decode(c.coded), bytes);
    }
    // Padding may not be followed by more data, and a single character before "===" holds 6 bits,
    // too few for one byte.
    EXPECT_FALSE(base64Decode("Zg=a"));
    EXPECT_FALSE(base64Decode("Z==="));
}

TEST(Hashing, ZeroSignAndOptionalPresence) {
    // 0.0 == -0.0 is true although their bits differ, so hashing the raw bits would give equal
    // values different hashes.
    EXPECT_EQ(hashOf(0.0), hashOf(-0.0));
    EXPECT_NE(hashOf(std::optional<double>()), hashOf(std::optional<double>(0.0)));
    EXPECT_EQ(hashOf(std::vector<double>{1, 2}), hashOf(std::vector<double>{1, 2}));
    EXPECT_NE(hashOf(std::vector<double>{1, 2}), hashOf(std::vector<double>{2, 1}));
}

}  // namespace
}  // namespace qf::json
