/*
 * Checks the JSON form, equality and hashes of the effect records, and the voice mix levels.
 * Values are written to JSON and compared by key, or sent through text and back and compared
 * whole; damaged JSON must end in a CodingError. Two fully filled records serve as samples
 * throughout, so that a field missed by the writer, the reader, the comparison or the hash shows
 * up. The hash tests tie hashing to equality: equal values hash alike, and a changed field changes
 * the hash.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coding_checks.h"
#include "model/effect_records.h"

namespace qf {
namespace {

using json::CodingError;
using json::fromJson;
using json::Json;
using json::toJson;
using test::keysOf;
using test::throughText;
using test::expectRequired;

// Parsing gives an optional that is dereferenced at start-up, so these texts must be valid ids.
const Uuid kAsset = *Uuid::parse("00000000-0000-0000-0000-0000000000A1");
const Uuid kSubject = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// Sets every field, the optional ones included. A field added to the mask belongs here too, and in
// the key list and the list of changes below.
ClipMask fullMask() {
    ClipMask m;
    m.on = false;
    m.x = 0.25;
    m.y = 0.75;
    m.width = 0.3;
    m.height = 0.4;
    m.rotation = -12.5;
    m.feather = 6;
    m.corners = 100;
    m.keepOutside = true;
    m.shadow = 40;
    m.subject = SubjectPick(kSubject, 0.4, 0.6, 2.5);
    // Present but false, which is a different value from absent.
    m.colorOnly = false;
    return m;
}

// Sets every field and uses each of the three modes once. The zoom leaves out its start scale, so
// that an absent value inside a nested record is covered as well.
ClipTransform fullTransform() {
    ClipTransform t;
    t.scale = 1.8;
    t.x = -0.2;
    t.y = 0.15;
    t.zoom = ZoomMove{ZoomMove::Mode::zoomIn, std::nullopt, 0, 1, 2, 3, true};
    t.xMove = AxisMove{ZoomMove::Mode::inOut, 0, 0, 1, 2, 3, false};
    t.yMove = AxisMove{ZoomMove::Mode::zoomOut, 0.1, 0, 1, 2, 3, true};
    t.quarterTurns = 3;
    return t;
}

TEST(EffectRecords, KeysAreTheFieldNames) {
    // The expected keys are in alphabetical order, not in the order of the fields.
    EXPECT_EQ(keysOf(toJson(Transition{TransitionKind::wipe, 0.5})), (std::vector<std::string>{"duration", "kind"}));
    EXPECT_EQ(keysOf(toJson(ReverseSource{kAsset, 3})), (std::vector<std::string>{"assetID", "sourceStart"}));
    // The id is written in upper case.
    EXPECT_EQ(toJson(ReverseSource{kAsset, 3})["assetID"], "00000000-0000-0000-0000-0000000000A1");
    EXPECT_EQ(keysOf(toJson(SubjectPick(kSubject, 1, 2, 3))), (std::vector<std::string>{"id", "time", "x", "y"}));
    EXPECT_EQ(keysOf(toJson(ChromaKey{true, true, 40, 10})),
              (std::vector<std::string>{"blue", "feather", "on", "threshold"}));
    EXPECT_EQ(keysOf(toJson(VoiceIsolation{true, 60})), (std::vector<std::string>{"amount", "on"}));
    EXPECT_EQ(keysOf(toJson(fullMask())),
              (std::vector<std::string>{"colorOnly", "corners", "feather", "height", "keepOutside", "on", "rotation",
                                        "shadow", "subject", "width", "x", "y"}));
    EXPECT_EQ(keysOf(toJson(fullTransform())),
              (std::vector<std::string>{"quarterTurns", "scale", "x", "xMove", "y", "yMove", "zoom"}));
    // Absent optionals leave no key behind, not even a null.
    EXPECT_EQ(keysOf(toJson(ClipTransform{})), (std::vector<std::string>{"scale", "x", "y"}));
    EXPECT_EQ(toJson(fullTransform())["quarterTurns"], 3);
    // JSON numbers compare by value, so 3 would also equal 3.0. This makes sure that an integer is
    // written.
    EXPECT_TRUE(toJson(fullTransform())["quarterTurns"].is_number_integer());
}

TEST(EffectRecords, RoundTripsAreExact) {
    EXPECT_EQ(throughText(Transition{TransitionKind::dipToBlack, 1}), (Transition{TransitionKind::dipToBlack, 1}));
    // 0.1 + 0.2 isn't exactly 0.3 and needs 17 significant digits, so a writer that rounds would
    // fail here.
    EXPECT_EQ(throughText(ReverseSource{kAsset, 0.1 + 0.2}), (ReverseSource{kAsset, 0.1 + 0.2}));
    EXPECT_EQ(throughText(fullMask()), fullMask());
    // Reading doesn't clamp: −5 and 250 come back as they were.
    EXPECT_EQ(throughText(ChromaKey{false, true, -5, 250}), (ChromaKey{false, true, -5, 250}));
    EXPECT_EQ(throughText(VoiceIsolation{false, 33.3}), (VoiceIsolation{false, 33.3}));
    EXPECT_EQ(throughText(fullTransform()), fullTransform());
    EXPECT_EQ(throughText(ClipTransform{0, 0, 0}).scale, 0);  // out of range stays as written

    Json j = toJson(Transition{TransitionKind::dipToBlack, 1});
    EXPECT_EQ(j["kind"], "dipToBlack");
    EXPECT_EQ(j["duration"], 1);
}

TEST(EffectRecords, EnumerationsReadOnlyTheirExactNames) {
    struct Case {
        FadeCurve curve;
        const char* name;
    } curves[] = {{FadeCurve::linear, "linear"},
                  {FadeCurve::easeIn, "easeIn"},
                  {FadeCurve::easeOut, "easeOut"},
                  {FadeCurve::smooth, "smooth"}};
    for (const auto& c : curves) {
        EXPECT_EQ(json::encodeValue(c.curve), c.name);
        EXPECT_EQ(json::decodeValue<FadeCurve>(Json(c.name), "fadeInCurve"), c.curve);
    }
    // The match is case-sensitive, and a number isn't taken as an index into the names.
    EXPECT_THROW(json::decodeValue<FadeCurve>(Json("EaseIn"), "fadeInCurve"), CodingError);
    EXPECT_THROW(json::decodeValue<FadeCurve>(Json(1), "fadeInCurve"), CodingError);

    for (const char* kind : {"dissolve", "dipToBlack", "wipe"}) {
        // The duration is an integer here, which the reader accepts for a floating-point field.
        Json j = {{"kind", kind}, {"duration", 1}};
        EXPECT_EQ(json::encodeValue(fromJson<Transition>(j).kind), kind);
    }
    for (const char* bad : {"DipToBlack", "Dissolve", "fade", ""}) {
        Json j = {{"kind", bad}, {"duration", 1}};
        EXPECT_THROW(fromJson<Transition>(j), CodingError) << bad;
    }
}

TEST(EffectRecords, ReadersRequireEveryNonOptionalKey) {
    expectRequired(Transition{TransitionKind::wipe, 1}, {"kind", "duration"});
    expectRequired(ReverseSource{kAsset, 2}, {"assetID", "sourceStart"});
    expectRequired(SubjectPick(kSubject, 1, 2, 3), {"id", "x", "y", "time"});
    // Shadow, subject and colorOnly are left out because a mask can be read without them. For the
    // transform below, the same holds for its moves and turns.
    expectRequired(fullMask(), {"on", "x", "y", "width", "height", "rotation", "feather", "corners", "keepOutside"});
    expectRequired(ChromaKey{true, false, 1, 2}, {"on", "blue", "threshold", "feather"});
    expectRequired(VoiceIsolation{true, 1}, {"on", "amount"});
    expectRequired(fullTransform(), {"scale", "x", "y"});
}

TEST(EffectRecords, ReadersRejectWrongTypes) {
    // Each entry damages one thing in an otherwise readable record, so the error can only come
    // from that key. Booleans, numbers and texts are not converted into one another: 0 is no false
    // and "1" is no number.
    struct Case {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"asset id not a uuid", [] { fromJson<ReverseSource>({{"assetID", "1234"}, {"sourceStart", 0}}); }},
        {"asset id as number", [] { fromJson<ReverseSource>({{"assetID", 7}, {"sourceStart", 0}}); }},
        {"duration as text", [] { fromJson<Transition>({{"kind", "wipe"}, {"duration", "1"}}); }},
        {"blue as number", [] { fromJson<ChromaKey>({{"on", true}, {"blue", 0}, {"threshold", 1}, {"feather", 1}}); }},
        {"amount as bool", [] { fromJson<VoiceIsolation>({{"on", true}, {"amount", false}}); }},
        {"mask shadow as text",
         [] {
             // Starts from a default mask, whose JSON has no shadow key, and adds one of the wrong
             // type. Being optional doesn't excuse a bad value.
             Json j = toJson(ClipMask{});
             j["shadow"] = "40";
             fromJson<ClipMask>(j);
         }},
        {"mask colorOnly as number",
         [] {
             Json j = toJson(ClipMask{});
             j["colorOnly"] = 1;
             fromJson<ClipMask>(j);
         }},
        {"mask subject without id",
         [] {
             Json j = toJson(ClipMask{});
             // A missing id is an error on reading, although the constructor without an id makes a
             // new one.
             j["subject"] = {{"x", 0.5}, {"y", 0.5}, {"time", 1}};
             fromJson<ClipMask>(j);
         }},
        {"fractional quarter turns",
         [] {
             Json j = toJson(ClipTransform{});
             // The number is refused instead of being cut to 1.
             j["quarterTurns"] = 1.5;
             fromJson<ClipTransform>(j);
         }},
        {"quarter turns as text",
         [] {
             Json j = toJson(ClipTransform{});
             j["quarterTurns"] = "1";
             fromJson<ClipTransform>(j);
         }},
        {"zoom with bad mode",
         [] {
             Json j = toJson(fullTransform());
             // Unlike the kinds of a transition, a zoom's mode isn't stored under the name of its
             // enumerator.
             j["zoom"]["mode"] = "zoomIn";
             fromJson<ClipTransform>(j);
         }},
        {"pan without from",
         [] {
             Json j = toJson(fullTransform());
             // A pan must say where it starts, whereas a zoom may leave its start scale out.
             j["xMove"].erase("from");
             fromJson<ClipTransform>(j);
         }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.read(), CodingError) << c.what;
}

TEST(EffectRecords, DefaultMaskAndTransformAndTheirOptionals) {
    ClipMask m;
    EXPECT_TRUE(m.on);
    EXPECT_EQ(m.x, 0.5);
    EXPECT_EQ(m.width, 0.6);
    EXPECT_EQ(m.height, 0.6);
    Json j = toJson(m);
    EXPECT_FALSE(j.contains("shadow"));
    EXPECT_FALSE(j.contains("subject"));
    EXPECT_FALSE(j.contains("colorOnly"));
    EXPECT_EQ(fromJson<ClipMask>(j), m);

    // An explicit null reads as absent.
    j["colorOnly"] = nullptr;
    // Tests presence, not the value: a stored false would fail here.
    EXPECT_FALSE(fromJson<ClipMask>(j).colorOnly);

    ClipMask cutsOut = m;
    cutsOut.colorOnly = false;  // behaves as absent, but is another value
    EXPECT_NE(cutsOut, m);
    // The hash has to take in whether an optional is set, not just its value, or absent and false
    // would collide.
    EXPECT_NE(hashOf(cutsOut), hashOf(m));

    ClipTransform identity{1, 0, 0};
    EXPECT_EQ(ClipTransform{}, identity);
    EXPECT_EQ(hashOf(ClipTransform{}), hashOf(identity));
    ClipTransform noTurns = identity;
    noTurns.quarterTurns = 0;
    // Zero turns look the same as none but are a separate value. They survive the round trip below
    // as 0.
    EXPECT_NE(noTurns, ClipTransform{});
    EXPECT_NE(hashOf(noTurns), hashOf(ClipTransform{}));
    EXPECT_EQ(throughText(noTurns), noTurns);
}

TEST(EffectRecords, EachSubjectPickGetsItsOwnId) {
    SubjectPick a(0.5, 0.5, 1);
    SubjectPick b(0.5, 0.5, 1);
    // Both picks have the same point and time, so only the generated ids can tell them apart.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.id.isNil());
    EXPECT_EQ(SubjectPick(kSubject, 0.5, 0.5, 1), SubjectPick(kSubject, 0.5, 0.5, 1));

    // A mask's cache key must change with any field, its subject's id included.
    ClipMask withA = fullMask();
    withA.subject = a;
    ClipMask withB = fullMask();
    withB.subject = b;
    EXPECT_NE(hashOf(withA), hashOf(withB));
}

TEST(EffectRecords, MaskHashChangesWithEveryField) {
    const ClipMask base = fullMask();
    // One change per field, each starting from a fresh copy of the base. The subject can be
    // changed through its pointer syntax only because the sample mask has one.
    std::vector<std::function<void(ClipMask&)>> changes = {
        [](ClipMask& m) { m.on = !m.on; },
        [](ClipMask& m) { m.x += 0.01; },
        [](ClipMask& m) { m.y += 0.01; },
        [](ClipMask& m) { m.width += 0.01; },
        [](ClipMask& m) { m.height += 0.01; },
        [](ClipMask& m) { m.rotation += 1; },
        [](ClipMask& m) { m.feather += 1; },
        [](ClipMask& m) { m.corners -= 1; },
        [](ClipMask& m) { m.keepOutside = !m.keepOutside; },
        [](ClipMask& m) { m.shadow.reset(); },
        [](ClipMask& m) { m.subject->time += 1; },
        [](ClipMask& m) { m.colorOnly = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ClipMask changed = base;
        changes[i](changed);
        // Shows that the change took effect and that the comparison sees it. Otherwise a failing
        // hash check could blame the wrong part.
        EXPECT_NE(changed, base) << i;
        EXPECT_NE(hashOf(changed), hashOf(base)) << i;
    }
    ClipMask signedZero = base;
    signedZero.rotation = 0.0;
    ClipMask negativeZero = base;
    negativeZero.rotation = -0.0;
    EXPECT_EQ(signedZero, negativeZero);
    // 0.0 and −0.0 compare equal but differ in their bits, so a hash over the raw bytes would
    // break the rule that equal masks hash alike.
    EXPECT_EQ(hashOf(signedZero), hashOf(negativeZero));
}

TEST(EffectRecords, VoiceMixIgnoresTheSwitch) {
    struct Case {
        // The rest is 1 − amount / 100, held between 0 and 1: 12.5 leaves 0.875, −5 leaves 1 and
        // 250 leaves 0.
        double amount;
        double rest;
    } cases[] = {{100, 0}, {40, 0.6}, {0, 1}, {-5, 1}, {250, 0}, {12.5, 0.875}};
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            // The switch has no influence on the result, so code that uses the mix has to look at
            // it separately.
            auto mix = VoiceIsolation{on, c.amount}.mix();
            EXPECT_EQ(mix.voice, 1) << c.amount;
            EXPECT_DOUBLE_EQ(mix.rest, c.rest) << c.amount;
        }
    }
}

}  // namespace
}  // namespace qf
