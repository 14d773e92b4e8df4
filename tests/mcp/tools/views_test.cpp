// The project view and the clip view: keys present only when not neutral,
// track names, ids and colours as agents read them.

#include "tools_fixture.h"

namespace qf::test {
namespace {

using namespace MCPTools;

// Leaves the other fields of the grade at their defaults, so a view of it is expected to hold the
// look's name and nothing else.
ColorGrade lookGrade(const std::string& look) {
    ColorGrade g;
    g.look = look;
    return g;
}

// What agents read: the view written by the reply writer and parsed back.
Json written(const Json& view) { return Json::parse(MCPTools::json(view)[0]["text"].get<std::string>()); }

// Fixes the shape of the view for an empty project. The text goes through the reply writer and
// back through the parser, so these checks see the rounded numbers an agent gets.
TEST(ProjectView, ANewProject) {
    Project p;
    const Json v = written(projectJSON(p, "Untitled", 2.0));
    // The eight keys include in_out and captions, which are present with a null value when unset,
    // unlike a clip's optional keys, which are left out.
    EXPECT_EQ(v.size(), 8u);
    // Tracks read from the top of the picture down, then the sound: V2 comes before V1 although V1
    // is videoTracks[0], while A1 comes before A2.
    EXPECT_EQ(v["tracks"], Json::parse(R"([
        {"name":"V2","kind":"video","hidden":false,"locked":false},
        {"name":"V1","kind":"video","hidden":false,"locked":false},
        {"name":"A1","kind":"audio","muted":false,"solo":false,"locked":false,"gain_db":0},
        {"name":"A2","kind":"audio","muted":false,"solo":false,"locked":false,"gain_db":0}])"));
    EXPECT_EQ(v["sequence"], Json::parse(R"({"width":1920,"height":1080,"fps":30,"hdr":false,"duration":0})"));
    EXPECT_EQ(v["clips"], Json::array());
    EXPECT_EQ(v["markers"], Json::array());
    EXPECT_TRUE(v["in_out"].is_null());
    EXPECT_TRUE(v["captions"].is_null());
    // Looks at the raw text, since parsing would hide the format: the writer puts a space before
    // the colon, and 2.0 is written as 2 with no decimals.
    EXPECT_EQ(MCPTools::json(projectJSON(p, "Untitled", 2.0))[0]["text"].get<std::string>().find("\"playhead\" : 2,") !=
                  std::string::npos,
              true);
}

// Stores tracks, clips and markers in an order that differs from the expected one, so an unsorted
// view would fail.
TEST(ProjectView, SequenceTracksMarkersAndClipOrder) {
    Project p;
    p.fps = 29.97;
    p.hdr = true;
    p.audioTracks.at(0).gainDB = -6;
    p.videoTracks.at(0).hidden = true;
    for (int i = 0; i < 8; ++i) p.addTrack(TrackKind::video);  // ten video tracks
    // The index v counts from the bottom, so 0 is V1 and 9 is V10. The id is returned as text
    // because the order check below compares strings.
    const auto on = [&p](std::size_t v, double start, double length) {
        Clip c{.trackID = p.videoTracks[v].id, .kind = ClipKind::solid, .start = start, .duration = length};
        p.clips.push_back(c);
        return c.id.toString();
    };
    // V1's later clip is added first to show that start times sort within a track. It ends at 5 +
    // 7.3456 = 12.3456, which sets the project's length.
    const std::string v1Late = on(0, 5, 7.3456), v1Early = on(0, 1, 1), v10 = on(9, 0, 1), v2 = on(1, 0, 1);
    Clip sound{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 3, .duration = 1};
    p.clips.push_back(sound);
    Marker late{.time = 4, .name = "b", .tint = Marker::Tint::purple};
    Marker early{.time = 1.23456, .name = "a"};
    p.markers = std::vector<Marker>{late, early};

    const Json v = written(projectJSON(p, "Trip", 12.3456));
    EXPECT_EQ(v["name"], "Trip");
    EXPECT_EQ(v["playhead"], 12.346);
    // The duration is the end of the last clip, 12.3456, rounded to three decimals as 12.346.
    EXPECT_EQ(v["sequence"], Json::parse(R"({"width":1920,"height":1080,"fps":29.97,"hdr":true,"duration":12.346})"));
    EXPECT_EQ(v["tracks"][0]["name"], "V10");
    // The ten video tracks fill positions 0 to 9 from V10 down, so the hidden V1 is at 9 and A1
    // follows at 10.
    EXPECT_EQ(v["tracks"][9], Json::parse(R"({"name":"V1","kind":"video","hidden":true,"locked":false})"));
    EXPECT_EQ(v["tracks"][10]["gain_db"], -6);
    std::vector<std::string> order;
    for (const Json& c : v["clips"]) order.push_back(c["id"]);
    // Clips are grouped by track before time: the sound at 3 s precedes the V1 clip at 1 s. Track
    // names compare as text, A1, V1, V10, V2, so V10 comes before V2; only within V1 does the
    // start decide.
    EXPECT_EQ(order, (std::vector<std::string>{sound.id.toString(), v1Early, v1Late, v10, v2}));
    // Sorted by time although the later marker was stored first. 1.23456 rounds to 1.235, and a
    // marker given no tint reads as white.
    EXPECT_EQ(v["markers"], (Json{{{"id", early.id.toString()}, {"time", 1.235}, {"name", "a"}, {"color", "white"}},
                                  {{"id", late.id.toString()}, {"time", 4}, {"name", "b"}, {"color", "purple"}}}));
}

// The clip gives the project a length of 12 s, which stands in for an out point that isn't set.
TEST(ProjectView, InAndOut) {
    Project p;
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .duration = 12});
    struct Case {
        std::optional<double> in, out;
        Json expected;
    };
    // A missing in reads as 0 and a missing out as the end, 12. Points set the wrong way round, 8
    // and 3, are swapped to 3 and 8. A range of 0.01 s, from 5 to 5.01, counts as none and gives
    // null, as does having neither point.
    const std::vector<Case> cases = {
        {std::nullopt, 10, {{"in", 0}, {"out", 10}}},
        {4, std::nullopt, {{"in", 4}, {"out", 12}}},
        {8, 3, {{"in", 3}, {"out", 8}}},
        {5, 5.01, nullptr},
        {std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        // One project serves all the cases, so both points are assigned each time; an empty one
        // clears what the case before left.
        p.inPoint = c.in;
        p.outPoint = c.out;
        EXPECT_EQ(written(projectJSON(p, "", 0))["in_out"], c.expected);
    }
}

TEST(ProjectView, CaptionsListOnlyTheClipsThatShowThem) {
    Project p;
    // Every clip made here is flagged as captioned, so what keeps one off the list is being
    // reversed or being a freeze frame, not the flag.
    const auto sound = [&p](bool reversed, bool freeze) {
        Clip c{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .duration = 1, .captioned = true};
        if (reversed) c.reversed = true;
        if (freeze) c.freeze = true;
        p.clips.push_back(c);
        return c.id.toString();
    };
    p.captions = CaptionTrack{};
    // A caption track without clips still gives an object with its style and an empty list; null
    // is for a project with no caption track at all.
    EXPECT_EQ(written(projectJSON(p, "", 0))["captions"],
              Json::parse(R"({"hidden":false,"size":64,"position":0.78,"highlight":true,"clip_ids":[]})"));
    const std::string shown = sound(false, false);
    sound(true, false);
    sound(false, true);
    p.captions->hidden = true;
    // Hiding the captions changes the hidden key alone: the clip that would show them stays
    // listed.
    const Json c = written(projectJSON(p, "", 0))["captions"];
    EXPECT_EQ(c["clip_ids"], Json::array({shown}));
    EXPECT_EQ(c["hidden"], true);
}

// Holds a project with one film and one photo, for tests that build a clip and read its view.
class ClipView : public ::testing::Test {
protected:
    Project p;
    MediaAsset movie{.path = "/m/Beach.mov", .name = "Beach.mov", .kind = MediaKind::video, .duration = 30};
    MediaAsset photo{.path = "/m/Dog.jpg", .name = "Dog.jpg", .kind = MediaKind::image};
    ClipView() { p.assets = std::vector<MediaAsset>{movie, photo}; }
    // Adds a copy of the clip to the project and leaves it there, so later views in the same test
    // see it, for instance when looking for a linked partner. Changing the caller's clip
    // afterwards doesn't touch that copy; such tests call clipJSON again, which describes the clip
    // passed in.
    Json view(const Clip& c) {
        p.clips.push_back(c);
        return written(clipJSON(c, p));
    }
};

TEST_F(ClipView, APlainVideoClipHasExactlyItsIdentityTimingAndSource) {
    const Clip c{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .start = 1.5,
                 .duration = 2.25, .sourceStart = 10};
    // Compares the whole object, so a neutral speed, gain, fade or transform that began to appear
    // would fail here. The end is 1.5 + 2.25 = 3.75.
    EXPECT_EQ(view(c), (Json{{"id", c.id.toString()}, {"name", "Beach.mov"}, {"kind", "video"}, {"track", "V1"},
                             {"start", 1.5}, {"end", 3.75}, {"duration", 2.25}, {"source_start", 10},
                             {"asset_id", movie.id.toString()}}));
}

TEST_F(ClipView, EveryOptionalFieldOfAVideoClip) {
    Clip c{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4,
           .sourceStart = 2, .speed = 2, .fadeIn = 0.5, .fadeOut = 0.25, .gainDB = -3, .linkID = Uuid::random()};
    // The view gives the span between the eases and their lengths: from is inTo, 2.5, and to is
    // outFrom, 5; ease_in is 2.5 - 2 = 0.5 and ease_out is 5.75 - 5 = 0.75.
    c.ramp = SpeedRamp{.inFrom = 2, .inTo = 2.5, .outFrom = 5, .outTo = 5.75, .startSpeed = 1, .endSpeed = 0.5};
    // Being reversed shows as a plain true; the 3 kept here does not appear, and source_start
    // stays the clip's own 2.
    c.reversedFrom = ReverseSource{movie.id, 3};
    c.transitionIn = Transition{TransitionKind::dipToBlack, 0.75};
    c.transform = ClipTransform{.scale = 1.2, .x = 0.1, .y = -0.05};
    // Turns are given as degrees from 0 up, so one quarter turn back reads as 270.
    c.transform->quarterTurns = -1;
    // The mode decides which pairs are shown: zoomIn gives p1 and p2 as "in", zoomOut gives p3 and
    // p4 as "out", and inOut gives both. The 4, 4 here is therefore left out.
    c.transform->zoom = ZoomMove{.mode = ZoomMove::Mode::zoomIn, .p1 = 0, .p2 = 1, .p3 = 4, .p4 = 4, .smooth = true};
    c.transform->xMove = AxisMove{.mode = ZoomMove::Mode::inOut, .from = 0.2, .p1 = 0, .p2 = 1, .p3 = 3, .p4 = 4};
    c.transform->yMove = AxisMove{.mode = ZoomMove::Mode::zoomOut, .from = -0.1, .p1 = 0, .p2 = 0, .p3 = 3, .p4 = 4};
    c.mask = ClipMask{};
    c.mask->feather = 12.34567;
    c.hueSaturation = HueSaturation{.on = false};
    c.hueSaturation->shifts[HueSaturation::Range::reds] = {10, -5.5, 0};
    // A range with no shift is dropped from the view, so only the reds are listed.
    c.hueSaturation->shifts[HueSaturation::Range::master] = {};
    // The view shows where the midtone handle sits, not the stored value: a neutral 1 lies halfway
    // between black and white, (16 + 235) / 2 = 125.5.
    c.levels = LevelsAdjust{.black = 16, .white = 235, .midtones = 1};
    c.greenScreen = ChromaKey{.blue = true, .threshold = 40, .feather = 10};
    // Colour parts from 0 to 1 become two hex digits each: 0.5 is 127.5 of 255, rounded up to 128,
    // or 80, giving #FF8000.
    c.dropShadow = TextShadow{.color = {1, 0.5, 0, 1}, .opacity = 0.6, .blur = 14, .distance = 5};
    c.voiceIsolation = VoiceIsolation{.amount = 80};
    c.grade = ColorGrade{};
    // A look stored as a file path is shown twice: as the bare name without folder or extension,
    // and in full under look_file.
    c.grade->look = "/Users/me/LUTs/Teal Night.cube";
    c.grade->lookIntensity = 0.5;
    c.grade->exposure = 0.25;
    c.grade->kelvin = 3200;
    c.grade->lightTint = 10;
    c.grade->temperature = 5;
    c.grade->shadowsLevel = -20;
    c.grade->off = true;
    c.inputColor = "sonySLog3";
    c.inputExposure = -2;
    Clip partner{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = movie.id, .duration = 4,
                 .linkID = c.linkID};
    p.clips.push_back(partner);

    const Json expected = Json::parse(R"({
        "name": "Beach.mov", "kind": "video", "track": "V2", "start": 0, "end": 4, "duration": 4,
        "source_start": 2, "speed": 2,
        "speed_ramp": {"from": 2.5, "to": 5, "ease_in": 0.5, "ease_out": 0.75, "start_speed": 1, "end_speed": 0.5},
        "reversed": true, "gain_db": -3, "fade_in": 0.5, "fade_out": 0.25,
        "transition_in": {"kind": "dipToBlack", "duration": 0.75},
        "transform": {"scale": 1.2, "x": 0.1, "y": -0.05, "rotation": 270,
                      "zoom": {"mode": "in", "smooth": true, "in": [0, 1]},
                      "x_move": {"mode": "in_out", "smooth": false, "from": 0.2, "in": [0, 1], "out": [3, 4]},
                      "y_move": {"mode": "out", "smooth": false, "from": -0.1, "out": [3, 4]}},
        "mask": {"on": true, "x": 0.5, "y": 0.5, "width": 0.6, "height": 0.6, "feather": 12.346, "corners": 0,
                 "shadow": 0},
        "hue_saturation": {"on": false, "ranges": {"reds": {"hue": 10, "saturation": -5.5, "lightness": 0}}},
        "levels": {"on": true, "black": 16, "white": 235, "midtones": 125.5},
        "green_screen": {"on": true, "screen": "blue", "threshold": 40, "feather": 10},
        "drop_shadow": {"on": true, "color": "#FF8000", "opacity": 0.6, "blur": 14, "distance": 5},
        "voice_isolation": {"on": true, "amount": 80},
        "grade": {"look": "Teal Night", "look_file": "\/Users\/me\/LUTs\/Teal Night.cube", "look_intensity": 0.5,
                  "enabled": false, "exposure": 0.25, "kelvin": 3200, "tint": 10, "old_temperature": 5,
                  "shadows_level": -20},
        "input_color": "sonySLog3", "input_exposure": -2})");
    Json v = view(c);
    EXPECT_EQ(v["id"], c.id.toString());
    EXPECT_EQ(v["asset_id"], movie.id.toString());
    EXPECT_EQ(v["linked_to"], partner.id.toString());
    // The ids are checked one by one and then removed, because the literal above cannot contain
    // them; everything left must match it exactly.
    for (const char* key : {"id", "asset_id", "linked_to"}) v.erase(key);
    EXPECT_EQ(v, expected);
    // The link reads the same from the other side. This needs the video clip in the project, where
    // view(c) has put it.
    EXPECT_EQ(written(clipJSON(partner, p))["linked_to"], c.id.toString());
}

TEST_F(ClipView, KindsAndNeutralValues) {
    // Sound at 0 dB shows its level; pictures only away from 0.
    const Clip sound{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .duration = 1};
    // The clip has no media item, so its name falls back to "Missing" and asset_id is an empty
    // string rather than absent.
    const Json s = view(sound);
    EXPECT_EQ(s["gain_db"], 0);
    EXPECT_EQ(s["asset_id"], "");
    EXPECT_EQ(s["name"], "Missing");
    EXPECT_EQ(s["track"], "A2");

    // A photo names its item but shows no source; a freeze frame hides its ramp.
    const Json still = view(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::image, .assetID = photo.id, .duration = 5});
    EXPECT_EQ(still["name"], "Dog.jpg");
    EXPECT_FALSE(still.contains("source_start") || still.contains("asset_id") || still.contains("gain_db"));
    Clip freeze{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .duration = 2};
    freeze.freeze = true;
    freeze.ramp = SpeedRamp{};
    const Json f = view(freeze);
    EXPECT_EQ(f["freeze_frame"], true);
    EXPECT_FALSE(f.contains("speed_ramp") || f.contains("speed") || f.contains("reversed"));

    // A title shows its words as stored and its style; an empty font is the system's.
    Clip title{.trackID = p.videoTracks[0].id, .kind = ClipKind::text, .duration = 3};
    title.text.string = "Summer\nDays";
    title.text.fontName = "";
    title.text.color = {1, 0, 0, 1};
    const Json t = view(title);
    // The name joins the lines with a space to fit on one line, while the text key keeps the line
    // break.
    EXPECT_EQ(t["name"], "Summer Days");
    EXPECT_EQ(t["text"], "Summer\nDays");
    EXPECT_EQ(t["style"], Json::parse(R"({"font":"System","size":110,"bold":true,"color":"#FF0000","x":0.5,"y":0.5})"));
    title.text.string = "";
    EXPECT_EQ(written(clipJSON(title, p))["name"], "Text");

    // A solid shows its colour; an identity transform and a grade with only a built-in look.
    Clip solid{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .duration = 3, .color = {0, 0.5, 1, 1}};
    solid.transform = ClipTransform{};
    solid.grade = lookGrade("Warm film");
    const Json so = view(solid);
    EXPECT_EQ(so["name"], "Solid");
    EXPECT_EQ(so["color"], "#0080FF");
    EXPECT_FALSE(so.contains("transform"));
    EXPECT_EQ(so["grade"], Json::parse(R"({"look":"Warm film"})"));
    solid.grade = ColorGrade{};
    solid.transform->quarterTurns = 0;  // stored 0 differs from absent: shown, without a rotation
    const Json so2 = written(clipJSON(solid, p));
    // A grade that is set but neutral gives an empty object, so it can be told from a clip with no
    // grade.
    EXPECT_EQ(so2["grade"], Json::object());
    EXPECT_EQ(so2["transform"], Json::parse(R"({"scale":1,"x":0,"y":0})"));
    // Four quarter turns make a full turn, which shows no rotation, just like 0.
    solid.transform->quarterTurns = 4;
    EXPECT_FALSE(written(clipJSON(solid, p))["transform"].contains("rotation"));
    solid.grade = lookGrade("Mono2");
    EXPECT_EQ(written(clipJSON(solid, p))["grade"], Json::parse(R"({"look":"Mono2"})"));
    solid.grade = lookGrade("Faded");  // retired, still a built-in look
    EXPECT_EQ(written(clipJSON(solid, p))["grade"], Json::parse(R"({"look":"Faded"})"));

    // Neutral levels sit their midtone handle halfway.
    solid.levels = LevelsAdjust{};
    EXPECT_EQ(written(clipJSON(solid, p))["levels"]["midtones"], 127.5);
}

TEST_F(ClipView, ClipsJsonKeepsTheOrderAskedAndSkipsUnknownIds) {
    const Clip a{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .duration = 1};
    const Clip b{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 1, .duration = 1};
    p.clips = std::vector<Clip>{a, b};
    // Four ids go in and three clips come out: the unknown one is skipped without a null in its
    // place, and the repeated one is listed twice.
    const Json list = clipsJSON({b.id, Uuid::random(), a.id, b.id}, p);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["id"], b.id.toString());
    EXPECT_EQ(list[1]["id"], a.id.toString());
    EXPECT_EQ(list[2]["id"], b.id.toString());
}

}  // namespace
}  // namespace qf::test
