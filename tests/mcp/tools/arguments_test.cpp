// The argument readers and their exact messages.

#include "tools_fixture.h"

namespace qf::test {
namespace {

using namespace MCPTools;

// Reads numbers, assets, clips, tracks, colours and id lists out of JSON arguments and compares
// both the values and the exact error texts. messageOf runs a call and returns the message of the
// MCPToolError it throws, or a fixed text when nothing is thrown, so a missing error shows up as a
// plain mismatch. Tests that need a project build a new Library each, so changes in one do not
// reach another.
template <class F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const MCPToolError& e) {
        return e.message;
    }
    return "(no error)";
}

// Two assets share a name, to test which one a name finds, and of the two video tracks the second
// is locked with a clip on it.
struct Library {
    Project p;
    MediaAsset first{.path = "/m/a.mov", .name = "Beach.mov"};
    MediaAsset second{.path = "/m/b.mov", .name = "Beach.mov"};
    Clip free, locked;
    Library() {
        p.assets = std::vector<MediaAsset>{first, second};
        p.videoTracks.at(1).locked = true;
        // Both clips are complete before they are copied into the project, so the ids kept here
        // match those in it.
        free = Clip{.trackID = p.videoTracks[0].id, .start = 0, .duration = 2};
        locked = Clip{.trackID = p.videoTracks[1].id, .start = 0, .duration = 2};
        p.clips = std::vector<Clip>{free, locked};
    }
};

TEST(Arguments, NumbersAreJsonNumbersOnly) {
    const Json args = {{"i", 12}, {"f", 1.5}, {"s", "12"}, {"b", true}, {"a", Json::array({1})}};
    EXPECT_EQ(number(args, "i"), 12.0);
    EXPECT_EQ(number(args, "f"), 1.5);
    // Nothing is converted: the text "12", true and a list holding 1 are treated like a missing
    // key.
    for (const char* key : {"s", "b", "a", "missing"}) EXPECT_FALSE(number(args, key)) << key;
    EXPECT_EQ(numArg(args, "f"), 1.5);
    for (const char* key : {"s", "missing"})
        EXPECT_EQ(messageOf([&] { numArg(args, key); }), std::string(key) + " is needed, in seconds.");
    EXPECT_EQ(messageOf([&] { numArg(Json::object(), "speed"); }), "speed is needed, in seconds.");
}

TEST(Arguments, AssetsByIdInEitherCaseOrByExactName) {
    Library l;
    const std::string id = l.first.id.toString();
    std::string lowerId = id;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : lowerId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(assetArg({{"asset_id", lowerId}}, l.p).id, l.first.id);
    EXPECT_EQ(assetArg({{"asset_id", l.second.id.toString()}}, l.p).id, l.second.id);
    EXPECT_EQ(assetArg({{"asset_id", "Beach.mov"}}, l.p).id, l.first.id);  // the first of two with that name
    EXPECT_EQ(messageOf([&] { assetArg({{"asset_id", "beach.mov"}}, l.p); }),
              "No library item with id beach.mov. list_media has them.");
    // The first eight characters of a real id are not enough; only the whole id counts.
    EXPECT_EQ(messageOf([&] { assetArg({{"asset_id", id.substr(0, 8)}}, l.p); }),
              "No library item with id " + id.substr(0, 8) + ". list_media has them.");
    for (const Json& args : {Json::object(), Json{{"asset_id", 3}}})
        EXPECT_EQ(messageOf([&] { assetArg(args, l.p); }), "asset_id is needed (see list_media).");
}

TEST(Arguments, ClipsByWholeIdAndNeverOnALockedTrack) {
    Library l;
    const std::string id = l.free.id.toString();
    std::string lowerId = id;
    for (char& c : lowerId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(clipArg({{"clip_id", lowerId}}, l.p).id, l.free.id);
    EXPECT_EQ(messageOf([&] { clipArg({{"clip_id", id.substr(0, 8)}}, l.p); }),
              "No clip with id " + id.substr(0, 8) + ". get_project has them.");
    // The id is random, so only the 16 characters before it are compared.
    EXPECT_EQ(messageOf([&] { clipArg({{"clip_id", Uuid::random().toString()}}, l.p); }).substr(0, 16), "No clip with id ");
    EXPECT_EQ(messageOf([&] { clipArg({{"clip_id", 7}}, l.p); }), "clip_id is needed (see get_project).");
    EXPECT_EQ(messageOf([&] { clipArg({{"clip_id", l.locked.id.toString()}}, l.p); }), "That clip is on a locked track.");
    // A clip whose track is gone is still found.
    Project orphan = l.p;
    // With no track to look up there is no lock to find, so the clip is returned.
    orphan.clips.at(0).trackID = Uuid::random();
    EXPECT_EQ(clipArg({{"clip_id", id}}, orphan).id, l.free.id);
}

TEST(Arguments, TrackNames) {
    Library l;
    EXPECT_EQ(trackArg(" v1\t", l.p, TrackKind::video), l.p.videoTracks[0].id);
    // The number may carry a plus sign or leading zeros, and counting starts at 1, so A+2 is the
    // track at index 1.
    EXPECT_EQ(trackArg("A+2", l.p, TrackKind::audio), l.p.audioTracks[1].id);
    EXPECT_EQ(trackArg("a01", l.p, TrackKind::audio), l.p.audioTracks[0].id);
    // Zero, negative and overflowing numbers get the same message as text that names no track, or
    // one of the other kind.
    for (const char* bad : {"V0", "V", "V-1", "Video 2", "A1", "V1x", "V99999999999999999999999"})
        EXPECT_EQ(messageOf([&] { trackArg(bad, l.p, TrackKind::video); }),
                  std::string(bad) + " isn't a video track (V1, V2\u2026).");
    EXPECT_EQ(messageOf([&] { trackArg("v1", l.p, TrackKind::audio); }), "v1 isn't a audio track (A1, A2\u2026).");
    // Here the track is named in its tidy form, V3, while the message above repeats the text as
    // typed.
    EXPECT_EQ(messageOf([&] { trackArg("v3", l.p, TrackKind::video); }), "There's no V3; there are 2. add_track adds one.");
    EXPECT_EQ(messageOf([&] { trackArg(" v2 ", l.p, TrackKind::video); }), "V2 is locked.");
    EXPECT_EQ(trackName(l.p.videoTracks[1].id, l.p), "V2");
    EXPECT_EQ(trackName(l.p.audioTracks[0].id, l.p), "A1");
    EXPECT_EQ(trackName(Uuid::random(), l.p), "?");
}

TEST(Arguments, ColoursAndIdLists) {
    const RGBA expected{0xFF / 255.0, 0x4A / 255.0, 0x1C / 255.0, 1};
    for (const char* text : {"ff4a1c", "#FF4A1C", " #ff4a1c\t"}) {
        const Json value = text;
        EXPECT_EQ(colorArg(&value), expected) << text;
    }
    for (const char* text : {"#FFF", "red", "##FF4A1C", "#FF4A1CC", "#GG4A1C"}) {
        const Json value = text;
        EXPECT_EQ(messageOf([&] { colorArg(&value); }), "Colors are hex, like #FF4A1C.") << text;
    }
    const Json number = 5;
    EXPECT_EQ(colorArg(nullptr), std::nullopt);
    // A value that is no string counts as no colour given; only a string that cannot be read is an
    // error.
    EXPECT_EQ(colorArg(&number), std::nullopt);
    // Half of 255 is 127.5, which rounds up to 128, written 80. The next line shows that opacity
    // is left out.
    EXPECT_EQ(hex({1, 0.5, 0, 1}), "#FF8000");
    EXPECT_EQ(hex({1, 0, 0, 0.2}), "#FF0000");

    const Uuid a = Uuid::random(), b = Uuid::random();
    const Json mixed = {a.toString(), "not an id", b.toString()};
    EXPECT_EQ(idList(&mixed), (std::vector<Uuid>{a, b}));
    // A string that is no id is skipped, but one entry that is no string empties the whole list.
    const Json notStrings = {a.toString(), 3};
    EXPECT_TRUE(idList(&notStrings).empty());
    EXPECT_TRUE(idList(nullptr).empty());
}

TEST(Arguments, AddTrackEditAppendsOnTop) {
    Project p;
    const Uuid id = Uuid::random();
    addTrackEdit(TrackKind::video, id).apply(p, 1);
    // A new project starts with two video tracks, so the added one is at index 2 and is called V3.
    ASSERT_EQ(p.videoTracks.size(), 3u);
    EXPECT_EQ(p.videoTracks[2].id, id);
    EXPECT_EQ(p.videoTracks[2].duckDB, -12);
    EXPECT_EQ(trackName(id, p), "V3");
}

}  // namespace
}  // namespace qf::test
