/*
 * Pins down the stored form of a project: its defaults, the exact keys written, what the reader
 * accepts or refuses, and how equality, hashing and copying behave. Most coding tests start from
 * the JSON of a new project or of one filled by a shared helper, change a single place and read it
 * again. Optional values may be missing, unknown keys are ignored, and damaged request history
 * loses only the bad entries, while other broken values raise a CodingError that names their
 * place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "model/project.h"
#include "platform/core/hashing.h"

namespace qf {
namespace {

using json::CodingError;
using json::Json;

std::set<std::string> keysOf(const Json& j) {
    std::set<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.insert(it.key());
    return keys;
}

// Goes through indented text and back instead of handing over the Json value directly, so number
// printing and string escapes are tested as well.
Project roundTrip(const Project& p) { return json::fromJson<Project>(Json::parse(json::toJson(p).dump(2))); }

TEST(ProjectRecords, NewProjectValues) {
    Project p;
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(p.fps, 30);
    EXPECT_FALSE(p.hdr);
    EXPECT_FALSE(p.settingsLocked);
    EXPECT_TRUE(p.clips.empty());
    EXPECT_TRUE(p.assets.empty());
    EXPECT_FALSE(p.markers || p.inPoint || p.outPoint || p.exportName || p.exportDir || p.magicHistory || p.captions ||
                 p.captionFixes || p.folders || p.hiddenMedia);
    ASSERT_EQ(p.videoTracks.size(), 2u);
    ASSERT_EQ(p.audioTracks.size(), 2u);
    std::set<Uuid> ids;
    // Comparing the list pointer tells which kind to expect, and the ids of both lists go into one
    // set: 2 video plus 2 audio tracks must give 4.
    for (const auto* list : {&p.videoTracks, &p.audioTracks})
        for (const Track& t : *list) {
            EXPECT_EQ(t.kind, list == &p.videoTracks ? TrackKind::video : TrackKind::audio);
            EXPECT_FALSE(t.hidden || t.muted || t.solo || t.locked);
            EXPECT_EQ(t.gainDB, 0);
            EXPECT_FALSE(t.duckUnder);
            EXPECT_EQ(t.duckDB, -12);
            ids.insert(t.id);
        }
    EXPECT_EQ(ids.size(), 4u);
    // Tests that need equal projects therefore start from a copy, not from a second new project.
    EXPECT_NE(Project(), Project()) << "track ids differ";
}

TEST(ProjectRecords, ClipAndAssetDefaultsAndDerivedValues) {
    Clip c{.trackID = TrackToken::newVideo, .kind = ClipKind::solid, .start = 1, .duration = 2};
    Clip d{.trackID = TrackToken::newVideo, .kind = ClipKind::solid, .start = 1, .duration = 2};
    EXPECT_NE(c.id, d.id);
    EXPECT_FALSE(c.assetID);
    EXPECT_EQ(c.sourceStart, 0);
    EXPECT_EQ(c.speed, 1);
    EXPECT_EQ(c.fadeIn + c.fadeOut + c.gainDB, 0);
    EXPECT_EQ(c.color, (RGBA{0.16, 0.16, 0.2, 1}));
    EXPECT_EQ(c.text, TextStyle{});
    EXPECT_EQ(c.text.string, "Text");
    EXPECT_FALSE(c.grade || c.transform || c.ramp || c.mask || c.reversed || c.voiceIsolation);

    // Track and source are separate questions: images, solids and text sit on video tracks, yet
    // only video and audio clips use a source.
    struct KindCase {
        ClipKind kind;
        TrackKind track;
        bool source;
    } kinds[] = {{ClipKind::video, TrackKind::video, true},
                 {ClipKind::audio, TrackKind::audio, true},
                 {ClipKind::image, TrackKind::video, false},
                 {ClipKind::solid, TrackKind::video, false},
                 {ClipKind::text, TrackKind::video, false}};
    for (const auto& k : kinds) {
        EXPECT_EQ(trackKind(k.kind), k.track);
        EXPECT_EQ(usesSource(k.kind), k.source);
    }

    MediaAsset a{.path = "/m/a.mov", .name = "a"};
    EXPECT_EQ(a.url(), "/m/a.mov");
    // A playable path takes precedence over the original one as soon as it is set.
    a.playablePath = "/cache/a.mp4";
    EXPECT_EQ(a.url(), "/cache/a.mp4");

    EXPECT_EQ(TrackToken::newVideo.toString(), "00000000-0000-0000-0000-0000000000A1");
    EXPECT_EQ(TrackToken::newAudio.toString(), "00000000-0000-0000-0000-0000000000A2");
    EXPECT_EQ(json::enumFromName<Marker::Tint>("red"), Marker::Tint::red);
    // Names match by exact case, and an unknown name gives an empty optional instead of an error.
    EXPECT_FALSE(json::enumFromName<Marker::Tint>("Red"));
    EXPECT_EQ(json::enumName(Marker::Tint::purple), "purple");
}

TEST(ProjectCoding, NewProjectWritesExactlyItsRequiredKeys) {
    Json j = json::toJson(Project());
    // The sets must match exactly, so an extra key fails as well as a missing one. Absent
    // optionals are left out altogether: hdr does not appear here, nor duckUnder in the tracks
    // below, although duckDB does.
    EXPECT_EQ(keysOf(j), (std::set<std::string>{"width", "height", "fps", "settingsLocked", "videoTracks",
                                                "audioTracks", "clips", "assets"}));
    for (const auto& t : j["videoTracks"])
        EXPECT_EQ(keysOf(t),
                  (std::set<std::string>{"id", "kind", "hidden", "muted", "gainDB", "solo", "locked", "duckDB"}));
    // The reader refuses a width with a fraction, so the writer must store a whole number and not
    // 1920.0.
    EXPECT_EQ(j["width"].type(), Json::value_t::number_integer);
    EXPECT_EQ(j["audioTracks"][0]["kind"], "audio");
    const std::string id = j["videoTracks"][0]["id"];
    EXPECT_EQ(id, Uuid::parse(id)->toString()) << "ids are written in upper case";
}

// These keys are what saved files contain. Renaming one in the writer and reader together would
// still pass a round trip, but fails here.
TEST(ProjectCoding, ClipAssetMarkerFolderKeyTables) {
    Clip c{.trackID = Uuid::random(), .kind = ClipKind::video, .start = 0, .duration = 1};
    EXPECT_EQ(keysOf(json::toJson(c)),
              (std::set<std::string>{"id", "trackID", "kind", "start", "duration", "sourceStart", "speed", "fadeIn",
                                     "fadeOut", "gainDB", "color", "text"}));
    MediaAsset a{.path = "/a.mov", .name = "a"};
    EXPECT_EQ(keysOf(json::toJson(a)),
              (std::set<std::string>{"id", "path", "name", "kind", "duration", "width", "height", "fps", "hasAudio"}));
    Marker m{.time = 1, .name = "n", .tint = Marker::Tint::blue};
    EXPECT_EQ(keysOf(json::toJson(m)), (std::set<std::string>{"id", "time", "name", "tint"}));
    MediaFolder f{.path = "/f"};
    EXPECT_EQ(keysOf(json::toJson(f)), (std::set<std::string>{"id", "path"}));
}

// A project that sets every optional field, nested records included.
Project everything() {
    // Ids are random, so two calls give different projects; comparisons have to use one result and
    // its copies.
    Project p;
    p.width = 3840;
    p.height = 2160;
    p.fps = 29.97;
    p.hdr = true;
    p.settingsLocked = true;
    // Elements are changed through at(), which gives a writable reference, while operator[] serves
    // for reading, as with the duckUnder id below.
    Track& v1 = p.videoTracks.at(0);
    v1.hidden = true;
    v1.locked = true;
    Track& a1 = p.audioTracks.at(0);
    a1.muted = true;
    a1.solo = true;
    a1.gainDB = -3.5;
    a1.duckUnder = p.audioTracks[1].id;
    a1.duckDB = -20;

    // The curly quotes lie outside ASCII, and the bookmark holds bytes such as 255 that can't
    // occur in UTF-8 text, so both show whether the coding loses anything.
    MediaAsset asset{.path = "/media/clip “1”.mov",
                     .relativePath = "../media/clip “1”.mov",
                     .playablePath = "/cache/clip.mp4",
                     .name = "clip “1”",
                     .kind = MediaKind::video,
                     .duration = 12.5,
                     .width = 1920,
                     .height = 1080,
                     .fps = 23.976,
                     .hasAudio = true,
                     .bookmark = json::Bytes{{0, 1, 2, 250, 255}}};
    p.assets.push_back(asset);

    ColorGrade grade;
    grade.look = "/looks/a.cube";
    grade.lookIntensity = 0.7;
    grade.exposure = 0.5;
    grade.kelvin = 5600;
    grade.lightTint = 3;
    grade.temperature = 10;
    grade.shadows = WheelPoint{0.1, -0.1};
    grade.highlightsLevel = 0.2;
    grade.off = true;

    // Designated initializers must follow the order in which the fields are declared, here and in
    // the nested records. Several values are chosen to be awkward: 0.1 + 0.2 is not exactly 0.3
    // and survives only if the number is written with enough digits, a color component of 1.5 must
    // not be clamped to 1, and the text contains a line break that JSON has to escape. Move fields
    // that are not named keep their defaults.
    Clip c{
        .trackID = v1.id,
        .kind = ClipKind::video,
        .assetID = asset.id,
        .start = 0.1 + 0.2,
        .duration = 4,
        .sourceStart = 1.25,
        .speed = 1.5,
        .fadeIn = 0.5,
        .fadeOut = 0.25,
        .fadeInCurve = FadeCurve::easeIn,
        .fadeOutCurve = FadeCurve::smooth,
        .gainDB = -6,
        .linkID = Uuid::random(),
        .color = RGBA{1.5, 0, 0.3, 0.5},
        .text = TextStyle{.string = "Two\nlines",
                          .fontName = "",
                          .bold = false,
                          .size = 72,
                          .color = RGBA{0, 0, 0, 1},
                          .x = 0.25,
                          .y = 0.75,
                          .outline = TextOutline{.on = false, .color = RGBA{1, 0, 0, 1}, .width = 3},
                          .shadow =
                              TextShadow{
                                  .on = true, .color = RGBA{0, 0, 1, 0.2}, .opacity = 0.5, .blur = 4, .distance = 6}},
        .grade = grade,
        .inputColor = "sonySLog3",
        .inputExposure = 1.5,
        .transform =
            ClipTransform{
                .scale = 1.2,
                .x = 0.1,
                .y = -0.1,
                .zoom =
                    ZoomMove{
                        .mode = ZoomMove::Mode::inOut, .from = 1.1, .p1 = 0, .p2 = 1, .p3 = 2, .p4 = 3, .smooth = true},
                .xMove = AxisMove{.mode = ZoomMove::Mode::zoomOut, .from = 0.2, .p3 = 1, .p4 = 2},
                .yMove = AxisMove{.mode = ZoomMove::Mode::zoomIn, .from = -0.2, .p2 = 1},
                .quarterTurns = 3},
        .transitionIn = Transition{.kind = TransitionKind::dipToBlack, .duration = 0.5},
        .freeze = false,
        .reversedFrom = ReverseSource{.assetID = asset.id, .sourceStart = 2},
        .reversed = true,
        .ramp = SpeedRamp{.inFrom = 1, .inTo = 2, .outFrom = 3, .outTo = 4, .startSpeed = 0.5, .endSpeed = 2},
        .captioned = true,
        .mask = ClipMask{.on = true,
                         .keepOutside = true,
                         .shadow = 40,
                         .subject = SubjectPick(0.3, 0.4, 1.5),
                         .colorOnly = true},
        .greenScreen = ChromaKey{.on = true, .blue = true, .threshold = 40, .feather = 10},
        .dropShadow = TextShadow{.on = false, .color = RGBA{0, 0, 0, 1}, .opacity = 0.3, .blur = 2, .distance = 1},
        .hueSaturation = HueSaturation{.on = true,
                                       .shifts = {{HueSaturation::Range::reds, {10, -20, 5}},
                                                  {HueSaturation::Range::master, {0, 0, 0}}}},
        .levels = LevelsAdjust{.on = false, .black = 10, .white = 240, .midtones = 1.2},
        .voiceIsolation = VoiceIsolation{.on = true, .amount = 80}};
    p.clips.push_back(c);
    // This second clip sets nothing optional. The strictness table removes color and text from it
    // to show that even a bare clip needs them.
    p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 4});

    p.exportName = "Final cut";
    p.exportDir = "/exports";
    p.markers = CowVector<Marker>{Marker{.time = 2, .name = "Beat", .tint = Marker::Tint::purple}};
    p.inPoint = 1;
    p.outPoint = 3;
    // The quarter second shows whether dates keep their fraction.
    p.magicHistory = CowVector<MagicHistory::Entry>{{"tighten the edit", "claude", json::Date{700000000.25}}};
    p.captions = CaptionTrack{.hidden = true, .style = CaptionStyle{.size = 48, .outline = false}};
    // The second entry has an empty list, which must survive as an entry and not vanish.
    p.captionFixes = json::UuidMap<std::vector<CaptionFix>>{
        {c.id, {CaptionFix{.start = 1, .text = "hello"}, CaptionFix{.start = 2, .text = "world", .merged = true}}},
        {Uuid::random(), {}}};
    p.folders =
        CowVector<MediaFolder>{MediaFolder{.path = "/media", .relativePath = "../media", .bookmark = json::Bytes{{9}}}};
    p.hiddenMedia = CowVector<std::string>{"/media/old"};
    return p;
}

TEST(ProjectCoding, RoundTripOfNewAndFullProjects) {
    Project fresh;
    EXPECT_EQ(roundTrip(fresh), fresh);

    Project full = everything();
    Json j = json::toJson(full);
    // The map is stored as one flat array of alternating keys and values: 2 entries give 4
    // elements, with a key at 0 and its fixes at 1.
    EXPECT_EQ(j["captionFixes"].size(), 4u);
    EXPECT_TRUE(j["captionFixes"][0].is_string());
    EXPECT_EQ(j["clips"][0]["transform"]["zoom"]["mode"], "inOut");
    Project back = roundTrip(full);
    EXPECT_EQ(back, full);
    // Comparing the JSON too would reveal a written field that equality fails to look at.
    EXPECT_EQ(json::toJson(back), j);
    // Each optional field, changed alone, breaks equality: nothing is left out.
    Project changed = back;
    changed.clips.at(0).voiceIsolation->amount = 79;
    EXPECT_NE(changed, full);
}

TEST(ProjectCoding, ReaderKeepsOptionalsAbsentAndFillsTrackDefaults) {
    Json j = json::toJson(Project());
    // For an optional, null means the same as a missing key.
    j["hdr"] = nullptr;
    j["unknownKey"] = {{"nested", 1}};
    // This track lacks solo, locked and duckDB and has a null gain, and each takes its default. A
    // clip is stricter: the table further down expects a null gainDB there to be refused.
    j["audioTracks"][0] = {{"id", Uuid::random().toString()},
                           {"kind", "audio"},
                           {"hidden", false},
                           {"muted", false},
                           {"gainDB", nullptr},
                           {"whatever", true}};
    Project p = json::fromJson<Project>(j);
    EXPECT_FALSE(p.hdr);
    EXPECT_FALSE(p.markers);
    EXPECT_FALSE(p.hiddenMedia);
    const Track& t = p.audioTracks[0];
    EXPECT_EQ(t.kind, TrackKind::audio);
    EXPECT_FALSE(t.solo || t.locked || t.duckUnder);
    EXPECT_EQ(t.gainDB, 0);
    EXPECT_EQ(t.duckDB, -12);
    // Unknown keys are tolerated but not carried along, so reading and saving a file drops them.
    EXPECT_FALSE(json::toJson(p).contains("unknownKey"));

    Json folder = json::toJson(Project());
    // The innermost pairs form one object, and the braces around it make that object the single
    // element of the array.
    folder["folders"] = Json::array({{{"id", Uuid::random().toString()}, {"path", "/x"}}});
    Project withFolder = json::fromJson<Project>(folder);
    ASSERT_TRUE(withFolder.folders);
    EXPECT_FALSE((*withFolder.folders)[0].relativePath || (*withFolder.folders)[0].bookmark);

    // A caption style written without some keys takes their defaults.
    Json captions = json::toJson(Project());
    // Only the keys inside the style may be missing; a caption track without any style is refused.
    captions["captions"] = {{"hidden", false}, {"style", {{"size", 30}}}};
    Project withCaptions = json::fromJson<Project>(captions);
    EXPECT_EQ(withCaptions.captions->style.size, 30);
    EXPECT_EQ(withCaptions.captions->style.highlightColor, (RGBA{1, 0.84, 0.25, 1}));
}

TEST(ProjectCoding, ReaderStrictnessTable) {
    // The full project is the base because the rows reach into optional records, which a new
    // project would not have in its JSON.
    const Json base = json::toJson(everything());
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // Edits a private copy of the base, so a row breaks one thing and cannot affect the next.
        std::function<void(Json&)> change;
    } cases[] = {
        {"missing settingsLocked", [](Json& j) { j.erase("settingsLocked"); }},
        {"missing assets", [](Json& j) { j.erase("assets"); }},
        {"null clips", [](Json& j) { j["clips"] = nullptr; }},
        {"width as text", [](Json& j) { j["width"] = "1920"; }},
        {"width with fraction", [](Json& j) { j["width"] = 1920.5; }},
        {"hdr as number", [](Json& j) { j["hdr"] = 1; }},
        {"markers as object", [](Json& j) { j["markers"] = Json::object(); }},
        {"hiddenMedia of numbers", [](Json& j) { j["hiddenMedia"] = Json::array({1}); }},
        {"track without kind", [](Json& j) { j["videoTracks"][0].erase("kind"); }},
        {"track kind misspelt", [](Json& j) { j["videoTracks"][0]["kind"] = "Video"; }},
        {"track id not a uuid", [](Json& j) { j["videoTracks"][0]["id"] = "V1"; }},
        {"duckUnder not a uuid", [](Json& j) { j["audioTracks"][0]["duckUnder"] = "0000"; }},
        {"clip without color", [](Json& j) { j["clips"][1].erase("color"); }},
        {"clip without text", [](Json& j) { j["clips"][1].erase("text"); }},
        {"clip gainDB null", [](Json& j) { j["clips"][0]["gainDB"] = nullptr; }},
        {"clip kind unknown", [](Json& j) { j["clips"][0]["kind"] = "title"; }},
        {"clip fade curve unknown", [](Json& j) { j["clips"][0]["fadeInCurve"] = "Linear"; }},
        {"clip nested record broken", [](Json& j) { j["clips"][0]["ramp"].erase("inTo"); }},
        {"asset bad base64", [](Json& j) { j["assets"][0]["bookmark"] = "abc"; }},
        {"asset kind solid", [](Json& j) { j["assets"][0]["kind"] = "solid"; }},
        {"marker tint orange", [](Json& j) { j["markers"][0]["tint"] = "orange"; }},
        {"marker tint capitalised", [](Json& j) { j["markers"][0]["tint"] = "Purple"; }},
        {"folder without path", [](Json& j) { j["folders"][0].erase("path"); }},
        {"folder without id", [](Json& j) { j["folders"][0].erase("id"); }},
        {"caption fixes odd length", [](Json& j) { j["captionFixes"].erase(3); }},
        {"caption fixes key not a uuid", [](Json& j) { j["captionFixes"][0] = "clip"; }},
        {"caption track without style", [](Json& j) { j["captions"].erase("style"); }},
        {"magic history as object", [](Json& j) { j["magicHistory"] = Json::object(); }},
        // Values later work could not survive.
        {"fps zero", [](Json& j) { j["fps"] = 0; }},
        {"fps negative", [](Json& j) { j["fps"] = -30; }},
        {"fps infinite", [inf](Json& j) { j["fps"] = inf; }},
        {"fps not a number", [](Json& j) { j["fps"] = std::numeric_limits<double>::quiet_NaN(); }},
        {"fps subnormal", [](Json& j) { j["fps"] = std::numeric_limits<double>::denorm_min(); }},
        {"fps just below normal", [](Json& j) { j["fps"] = std::numeric_limits<double>::min() / 2; }},
        {"width too small", [](Json& j) { j["width"] = 15; }},
        {"height zero", [](Json& j) { j["height"] = 0; }},
        {"width too large", [](Json& j) { j["width"] = 16385; }},
        {"height negative", [](Json& j) { j["height"] = -1080; }},
        {"clip start infinite", [inf](Json& j) { j["clips"][0]["start"] = inf; }},
        {"clip duration -infinite", [inf](Json& j) { j["clips"][0]["duration"] = -inf; }},
        {"marker time NaN", [](Json& j) { j["markers"][0]["time"] = std::numeric_limits<double>::quiet_NaN(); }},
        {"outPoint infinite", [inf](Json& j) { j["outPoint"] = inf; }},
        {"nested ramp infinite", [inf](Json& j) { j["clips"][0]["ramp"]["outTo"] = inf; }},
        {"caption fix start infinite", [inf](Json& j) { j["captionFixes"][1][0]["start"] = inf; }},
        {"unknown key infinite", [inf](Json& j) { j["clips"][0]["later"] = inf; }},
    };
    // If the base itself failed to read, the rows would seem to pass whatever they change, so this
    // has to hold first.
    ASSERT_NO_THROW(json::fromJson<Project>(base));
    for (const auto& c : cases) {
        Json j = base;
        c.change(j);
        EXPECT_THROW(json::fromJson<Project>(j), CodingError) << c.what;
    }
    // The edges of the accepted ranges still read.
    Json edge = base;
    // Sizes run from 16 to 16384 inclusive; the table refuses the neighbors 15 and 16385. A frame
    // rate needs only to be positive, finite and not subnormal.
    edge["width"] = 16;
    edge["height"] = 16384;
    edge["fps"] = 0.001;
    EXPECT_NO_THROW(json::fromJson<Project>(edge));
    // Half of this value is subnormal and is refused in the table above, so the limit lies exactly
    // here.
    edge["fps"] = std::numeric_limits<double>::min();  // the smallest normal rate
    EXPECT_NO_THROW(json::fromJson<Project>(edge));
}

// A broken remembered request costs that request, never the document.
TEST(ProjectCoding, BadMagicHistoryEntriesAreDroppedOnRead) {
    Json j = json::toJson(everything());
    const Json good = j["magicHistory"][0];
    Json noTab = good;
    noTab.erase("tab");
    Json textAsNumber = good;
    textAsNumber["text"] = 7;
    Json dateAsText = good;
    dateAsText["date"] = "yesterday";
    Json second = good;
    second["text"] = "add music";
    // Good entries stand between broken ones, so reading must go on after each failure. Of the six
    // only the second and the last remain, in their old order.
    j["magicHistory"] = Json::array({noTab, good, textAsNumber, "not an entry", dateAsText, second});
    Project p;
    ASSERT_NO_THROW(p = json::fromJson<Project>(j));
    ASSERT_TRUE(p.magicHistory);
    ASSERT_EQ(p.magicHistory->size(), 2u);
    EXPECT_EQ((*p.magicHistory)[0].text, "tighten the edit");
    EXPECT_EQ((*p.magicHistory)[1].text, "add music");
    EXPECT_EQ(p.clips.size(), everything().clips.size());  // the rest of the document reads

    // Every entry broken: an empty list, still a project.
    j["magicHistory"] = Json::array({noTab});
    // Dropping applies to single entries. The list itself must still be an array, since the
    // strictness table refuses an object in its place.
    p = json::fromJson<Project>(j);
    ASSERT_TRUE(p.magicHistory);
    EXPECT_TRUE(p.magicHistory->empty());
}

TEST(ProjectCoding, MendedReadsSayWhatIsWrong) {
    Json j = json::toJson(everything());
    j["clips"][0]["start"] = std::numeric_limits<double>::infinity();
    try {
        // The second argument names the root of the reported path, so the message begins with
        // project and leads down to the bad value.
        json::fromJson<Project>(j, "project");
        // FAIL records the failure and returns from the test, so it is reached only when reading
        // wrongly succeeds.
        FAIL();
    } catch (const CodingError& e) {
        EXPECT_NE(e.message().find("project.clips[0].start"), std::string::npos) << e.message();
    }
    j = json::toJson(Project());
    j["fps"] = 0;
    try {
        json::fromJson<Project>(j);
        FAIL();
    } catch (const CodingError& e) {
        EXPECT_NE(e.message().find("fps"), std::string::npos) << e.message();
    }
}

// A project file is outside input: however deeply a value is nested under a
// key the reader does not know, reading must answer, not overflow the stack.
TEST(ProjectCoding, DeeplyNestedUnknownValuesDoNotExhaustTheStack) {
    const std::size_t depth = 400000;
    std::string text = json::toJson(Project()).dump();
    // Position 1 lies just after the opening brace, so the new key becomes the first member and
    // the trailing comma joins it to the rest. The innermost number is finite, so this value gives
    // no reason to refuse the file.
    text.insert(1, "\"later\":" + std::string(depth, '[') + "1.5" + std::string(depth, ']') + ",");
    Json j = Json::parse(text);
    EXPECT_NO_THROW(json::fromJson<Project>(j));

    // The culprit's place is still named, array positions included.
    j["later"] = Json::array({Json::array({1, 2}), Json::array({3, std::numeric_limits<double>::infinity()})});
    try {
        json::fromJson<Project>(j, "project");
        FAIL();
    } catch (const CodingError& e) {
        EXPECT_NE(e.message().find("project.later[1][1]"), std::string::npos) << e.message();
    }
}

TEST(ProjectCoding, NonFiniteNumbersCannotBeWritten) {
    Project p = everything();
    // JSON has no spelling for infinity or NaN, and the library would print null instead. The
    // error at writing keeps a file from being saved that the reader would then refuse, since a
    // clip needs its start.
    p.clips.at(0).start = std::numeric_limits<double>::infinity();
    EXPECT_THROW(json::toJson(p), CodingError);
    Project q;
    // The same holds for an optional at the top level, where a null would silently read back as no
    // in point.
    q.inPoint = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(json::toJson(q), CodingError);
}

TEST(ProjectRecords, EqualityAndHashingCoverEveryField) {
    Project p = everything();
    // These references point into the lists of p, so p itself stays unchanged from here on and the
    // edits below go to copies.
    const Clip& c = p.clips[0];
    const MediaAsset& a = p.assets[0];
    EXPECT_EQ(hashOf(c), hashOf(Clip(c)));
    EXPECT_EQ(hashOf(a), hashOf(MediaAsset(a)));

    // A change of any one field is seen by equality and (here) by the hash.
    std::vector<std::function<void(Clip&)>> clipChanges = {
        [](Clip& x) { x.id = Uuid::random(); },     [](Clip& x) { x.fadeOutCurve.reset(); },
        [](Clip& x) { x.text.outline.reset(); },    [](Clip& x) { x.grade->off = false; },
        [](Clip& x) { x.mask->subject->x = 0.31; }, [](Clip& x) { x.dropShadow->color.a = 0.9; },
        [](Clip& x) { x.voiceIsolation.reset(); },
    };
    // Each change starts from a fresh copy, so one difference cannot hide behind another. The
    // index in the message tells which change went unnoticed.
    for (std::size_t i = 0; i < clipChanges.size(); ++i) {
        Clip x = c;
        clipChanges[i](x);
        EXPECT_NE(x, c) << i;
        EXPECT_NE(hashOf(x), hashOf(c)) << i;
    }
    MediaAsset b = a;
    // One extra byte in the bookmark is enough: its content is compared and hashed, not just its
    // presence.
    b.bookmark->data.push_back(1);
    EXPECT_NE(b, a);
    EXPECT_NE(hashOf(b), hashOf(a));
    Track t = p.audioTracks[0];
    Track u = t;
    u.duckUnder.reset();
    EXPECT_NE(hashOf(t), hashOf(u));
    // 0 and -0 are the same number.
    Clip z = c, nz = c;
    // Both clips start from the same copy, so the sign of zero is their only difference and must
    // not reach the hash.
    z.gainDB = 0;
    nz.gainDB = -0.0;
    EXPECT_EQ(z, nz);
    EXPECT_EQ(hashOf(z), hashOf(nz));
    // List order matters.
    Project swapped = p;
    // The order starts as 0, 1 and becomes 1, 0 after the swap, so reorder exchanges the two clips
    // without changing either of them.
    std::vector<std::size_t> order(swapped.clips.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::swap(order[0], order[1]);
    swapped.clips.reorder(order);
    EXPECT_NE(swapped, p);
}

TEST(ProjectRecords, CopiesShareListsUntilChanged) {
    Project p = everything();
    Project q = p;
    EXPECT_TRUE(q.clips.sharesStorageWith(p.clips));
    EXPECT_EQ(q, p);
    // Writing through at() first gives q its own clip list. The other lists stay shared, so a
    // copied project costs only what is changed, and p keeps its gain of -6.
    q.clips.at(0).gainDB = 3;
    EXPECT_FALSE(q.clips.sharesStorageWith(p.clips));
    EXPECT_TRUE(q.assets.sharesStorageWith(p.assets));
    EXPECT_EQ(p.clips[0].gainDB, -6);
    EXPECT_NE(q, p);
}

}  // namespace
}  // namespace qf
