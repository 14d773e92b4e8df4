// add_clip, add_track and set_track through the dispatcher, on a real editor
// model: where clips land and how long they are, the refusals, the sound of a
// video on a project without a usable audio track, one undo step per call,
// and the draft of a Magic run.

#include <cmath>

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Places clips and changes tracks through tool calls, then compares the JSON answers with the
// project that results. Tests build a Project by value, hand it to the model with setProject and
// copy the model's project as the state to compare with after an undo or a refusal. withMedia also
// sets the asset members, which hold the assets of its latest call, so it has to run before they
// are used. A call given a draft changes the draft's project instead, and the checks then read
// from there.
class PlacementTest : public ToolsTest {
protected:
    // A project with a 10 s video with sound, a 5 s sound file and a photo.
    Project withMedia() {
        Project p;
        video = fileAsset("walk.mov", MediaKind::video, 10);
        sound = fileAsset("song.wav", MediaKind::audio, 5);
        photo = fileAsset("still.jpg", MediaKind::image);
        p.assets.assign({video, sound, photo});
        return p;
    }
    // The id must parse and the clip must still be in the model's project, since both results are
    // dereferenced. A clip placed in a draft has to be looked up in the draft.
    Clip clipOf(const Json& added) { return *model().project().clip(*Uuid::parse(added["id"].get<std::string>())); }

    MediaAsset video, sound, photo;
};

TEST_F(PlacementTest, AVideoBringsItsSoundLinkedOntoAFreeAudioTrack) {
    Project p = withMedia();
    // A1 is taken from 12 s on, so the second video's sound goes to A2.
    p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::solid, .start = 12, .duration = 2});
    setProject(p);
    const Project before = model().project();

    Json r = reply("add_clip", {{"asset_id", video.id.toString()}});
    // Stops the test before the entries are indexed. The order is part of the answer: the picture
    // first, then its sound.
    ASSERT_EQ(r["added"].size(), 2u);
    EXPECT_EQ(r["added"][0]["track"], "V1");
    EXPECT_EQ(r["added"][1]["track"], "A1");
    for (const Json& added : r["added"]) {
        EXPECT_EQ(added["start"], 0);
        EXPECT_EQ(added["end"], 10);
    }
    const Clip picture = clipOf(r["added"][0]), heard = clipOf(r["added"][1]);
    EXPECT_EQ(picture.kind, ClipKind::video);
    EXPECT_EQ(heard.kind, ClipKind::audio);
    // Checked before the comparison, since two empty link ids would also be equal.
    ASSERT_TRUE(picture.linkID.has_value());
    EXPECT_EQ(picture.linkID, heard.linkID);
    EXPECT_EQ(picture.assetID, video.id);
    EXPECT_DOUBLE_EQ(picture.sourceStart, 0);

    model().history().undo();
    EXPECT_EQ(model().project(), before) << "one call, one undo step";
    // Puts the first video back at 0 to 10 s, because the next placement is counted from the end
    // of V1; without it the second video would not start at 10.
    model().history().redo();

    // The next one goes after the last clip of V1.
    r = reply("add_clip", {{"asset_id", video.name}});
    EXPECT_EQ(r["added"][0]["start"], 10);
    EXPECT_EQ(r["added"][0]["end"], 20);
    EXPECT_EQ(r["added"][1]["track"], "A2");
}

TEST_F(PlacementTest, StartsLengthsAndSourceStartsAreClampedAndRoundedToFrames) {
    Project p = withMedia();
    // Ends at 7 s on V1, which makes the default start there 7 and so tells a start that was
    // ignored from one that was clamped to 0.
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 7});
    struct Case {
        const char* what;
        Json arguments;
        double start, end, sourceStart;
    };
    // The sequence runs at 30 frames a second. A start of 1.234 is frame 37.02, so it becomes
    // frame 37, or 1.2333 s, and 5 s of sound end at 6.2333. One frame is 0.0333 s, hence 2.033
    // for a length of 0 or less. From source start 4 the 10 s file has 6 s left, so the clip ends
    // at 26; from 9.9 it has 0.1 s left, which is three whole frames.
    const Case cases[] = {
        {"a photo is 5 s by default", {{"asset_id", "still.jpg"}, {"start", 20}}, 20, 25, 0},
        {"a photo is at most an hour", {{"asset_id", "still.jpg"}, {"start", 20}, {"duration", 5000}}, 20, 3620, 0},
        {"a photo has no source start", {{"asset_id", "still.jpg"}, {"start", 20}, {"source_start", 4}}, 20, 25, 0},
        {"the rest of the file from the source start",
         {{"asset_id", "walk.mov"}, {"start", 20}, {"source_start", 4}}, 20, 26, 4},
        {"a tenth of a second left", {{"asset_id", "walk.mov"}, {"start", 20}, {"source_start", 9.9}}, 20, 20.1, 9.9},
        {"no longer than the file", {{"asset_id", "walk.mov"}, {"start", 20}, {"duration", 30}}, 20, 30, 0},
        {"a negative source start is 0", {{"asset_id", "walk.mov"}, {"start", 20}, {"source_start", -2}}, 20, 30, 0},
        {"a negative start is 0", {{"asset_id", "song.wav"}, {"start", -3}}, 0, 5, 0},
        {"a start between frames", {{"asset_id", "song.wav"}, {"start", 1.234}}, 1.233, 6.233, 0},
        {"no length is one frame", {{"asset_id", "song.wav"}, {"start", 2}, {"duration", 0}}, 2, 2.033, 0},
        {"a negative length is one frame", {{"asset_id", "song.wav"}, {"start", 2}, {"duration", -4}}, 2, 2.033, 0},
        {"a start written as text counts as none", {{"asset_id", "still.jpg"}, {"start", "5"}}, 7, 12, 0},
    };
    for (const Case& c : cases) {
        // A fresh project for each case: a clip left by the case before would move the default
        // start and could be overwritten by the next one.
        setProject(p);
        const Json r = reply("add_clip", c.arguments);
        ASSERT_FALSE(r.is_null()) << c.what;
        // The answer gives times to three decimals, so 1.2333 is compared as 1.233. The clip
        // itself keeps the exact frame time, which is why it is checked on its own below.
        EXPECT_EQ(r["added"][0]["start"], c.start) << c.what;
        EXPECT_EQ(r["added"][0]["end"], c.end) << c.what;
        const Clip made = clipOf(r["added"][0]);
        EXPECT_NEAR(made.sourceStart, c.sourceStart, 1e-9) << c.what;
        // Every edge lies on a frame of the sequence.
        EXPECT_NEAR(made.start * 30, std::round(made.start * 30), 1e-6) << c.what;
        // Thirtieths of a second have no exact binary form, so a whole number of frames is met
        // within a small tolerance.
        EXPECT_NEAR(made.duration * 30, std::round(made.duration * 30), 1e-6) << c.what;
        // Starts at 1 to reach the linked sound of a video, which has to be cut to the same end as
        // the picture. For a photo or a sound file there is a single entry and the loop does
        // nothing.
        for (std::size_t i = 1; i < r["added"].size(); ++i) EXPECT_EQ(r["added"][i]["end"], c.end) << c.what;
    }
}

TEST_F(PlacementTest, RefusalsLeaveTheProjectAsItWas) {
    Project p = withMedia();
    // Copied after the media is in, so both projects know walk.mov and differ just in the lock on
    // V1.
    Project lockedV1 = p;
    lockedV1.videoTracks.at(0).locked = true;
    struct Case {
        const char* what;
        const Project* project;
        Json arguments;
        std::string message;
    };
    // A source start of 9.96 leaves 0.04 s of the 10 s file and is refused, while the 0.1 s left
    // in the table of the test above is accepted. The track cases cover a wrong kind in both
    // directions, a number beyond the two tracks there are, and a locked track that the call never
    // named.
    const Case cases[] = {
        {"no asset", &p, Json::object(), "asset_id is needed (see list_media)."},
        {"an unknown asset", &p, {{"asset_id", "nope"}}, "No library item with id nope. list_media has them."},
        {"a sound file on a video track", &p, {{"asset_id", "song.wav"}, {"track", "V1"}},
         "V1 isn't a audio track (A1, A2\u2026)."},
        {"a video on an audio track", &p, {{"asset_id", "walk.mov"}, {"track", "A1"}},
         "A1 isn't a video track (V1, V2\u2026)."},
        {"a track the project lacks", &p, {{"asset_id", "walk.mov"}, {"track", "V7"}},
         "There's no V7; there are 2. add_track adds one."},
        {"the default track locked", &lockedV1, {{"asset_id", "walk.mov"}}, "V1 is locked."},
        {"a source start at the end", &p, {{"asset_id", "walk.mov"}, {"source_start", 9.96}},
         "source_start is past the end of walk.mov (10s)."},
    };
    for (const Case& c : cases) {
        setProject(*c.project);
        const Project before = model().project();
        EXPECT_EQ(failure("add_clip", c.arguments), c.message) << c.what;
        // Compares the whole project, so a refusal has to come before the first change, not after
        // a part of the edit is made.
        EXPECT_EQ(model().project(), before) << c.what;
    }
}

TEST_F(PlacementTest, AVideosSoundAlwaysLandsOnARealUnlockedAudioTrack) {
    Project none = withMedia();
    // With no audio track at all, the sound needs a track made in the same edit, and that one is
    // named A1.
    none.audioTracks.clear();
    Project allLocked = withMedia();
    // Locks both tracks, so the new one is A3. The clip added to A1 below is the one that must
    // come through untouched.
    allLocked.audioTracks.mutateEach([](Track& t) { t.locked = true; });
    allLocked.clips.push_back(Clip{.trackID = allLocked.audioTracks[0].id, .kind = ClipKind::audio,
                                   .assetID = sound.id, .start = 0, .duration = 5});
    Project allTaken = withMedia();
    // With A2 locked, A1 is the single choice. Its clip at 0 to 5 s is in the way of the video's
    // sound at 0 to 10 s, and the track count stays at 2 because overwriting is preferred to
    // adding a track.
    allTaken.audioTracks.at(1).locked = true;
    allTaken.clips.push_back(Clip{.trackID = allTaken.audioTracks[0].id, .kind = ClipKind::audio,
                                  .assetID = sound.id, .start = 0, .duration = 5});
    struct Case {
        const char* what;
        const Project* project;
        std::string track;
        std::size_t audioTracks;
    };
    const Case cases[] = {
        {"no audio track: a new one", &none, "A1", 1},
        {"every audio track locked: a new one", &allLocked, "A3", 3},
        {"the only unlocked one is taken: it is overwritten", &allTaken, "A1", 2},
    };
    for (const Case& c : cases) {
        // Both routes have to give the same track and count: the edit made straight in the editor,
        // and the one held in a draft.
        for (const bool inDraft : {false, true}) {
            setProject(*c.project);
            const Project before = model().project();
            // Opened after setProject, from the project of this very case; a draft from an earlier
            // round would hold other tracks.
            auto draft = inDraft ? MCPDraft::open(before, &model()) : nullptr;
            // The asset is named by file name because the members hold the assets of the last
            // withMedia call, and three projects are in play here.
            const Json r = reply("add_clip", {{"asset_id", "walk.mov"}}, draft.get());
            ASSERT_EQ(r["added"].size(), 2u) << c.what;
            EXPECT_EQ(r["added"][1]["track"], c.track) << c.what;
            const Project after = draft ? draft->project() : model().project();
            EXPECT_EQ(after.audioTracks.size(), c.audioTracks) << c.what;
            const auto heard = after.clip(*Uuid::parse(r["added"][1]["id"].get<std::string>()));
            ASSERT_TRUE(heard) << c.what;
            // Looks the track up by the id stored in the clip, so a clip pointing at a track that
            // was announced but never added fails here.
            const auto track = after.track(heard->trackID);
            ASSERT_TRUE(track) << c.what << ": the sound lies on a track of the project";
            EXPECT_FALSE(track->locked) << c.what;
            // Clips on locked tracks are never touched.
            for (const Clip& old : before.clips) {
                // Just the clip in the all-locked project passes this test. The one on the
                // unlocked A1 is meant to change, so it is skipped.
                if (before.isLocked(old.trackID)) {
                    EXPECT_EQ(after.clip(old.id), old) << c.what;
                }
            }
            if (draft) {
                EXPECT_EQ(draft->steps().size(), 1u) << c.what;
                EXPECT_EQ(model().project(), before) << c.what << ": the editor keeps its project during a run";
                draft->close();
            } else {
                model().history().undo();
                EXPECT_EQ(model().project(), before) << c.what << ": the new track goes with the same undo";
            }
        }
    }
}

TEST_F(PlacementTest, AddTrackAddsVideoUnlessAskedForAudioExactly) {
    struct Case {
        Json arguments;
        std::string answer;
    };
    // A new project has two tracks of each kind, so the added one is number 3. The match is exact:
    // "Audio" with a capital and a number both count as not asking for audio, and neither is
    // refused.
    const Case cases[] = {
        {{{"kind", "audio"}}, "Added A3."},
        {{{"kind", "Audio"}}, "Added V3."},
        {{{"kind", "video"}}, "Added V3."},
        {{{"kind", 1}}, "Added V3."},
        {Json::object(), "Added V3."},
    };
    for (const Case& c : cases) {
        setProject(Project());
        const Project before = model().project();
        // The answer is a plain sentence, so the outcome is compared as it is, content and all,
        // instead of being read as a JSON object.
        const MCPToolOutcome o = call("add_track", c.arguments);
        ASSERT_FALSE(o.failure);
        EXPECT_EQ(o.content, MCPTools::text(c.answer)) << c.arguments;
        model().history().undo();
        EXPECT_EQ(model().project(), before) << c.arguments;
    }
    // Starts again from a new project for the draft route, where the third audio track must show
    // up in the draft while the editor still has two.
    setProject(Project());
    auto draft = MCPDraft::open(model().project(), &model());
    EXPECT_EQ(call("add_track", {{"kind", "audio"}}, draft.get()).content, MCPTools::text("Added A3."));
    EXPECT_EQ(draft->project().audioTracks.size(), 3u);
    EXPECT_EQ(draft->steps().size(), 1u);
    EXPECT_EQ(model().project().audioTracks.size(), 2u);
    draft->close();
}

TEST_F(PlacementTest, SetTrackFindsTheTrackAndSetsWhatIsGiven) {
    Project p;
    // Tracks are numbered from 1 in names and from 0 in the lists, so this is V2.
    p.videoTracks.at(1).locked = true;
    setProject(p);
    const Project before = model().project();

    // A locked track takes changes like any other; names are trimmed and upper-cased.
    Json r = reply("set_track", {{"track", " v2 "}, {"locked", false}, {"muted", true}});
    // Compares the whole object: the switches that were not given are reported too, with their
    // present values, and an extra or missing key fails.
    EXPECT_EQ(r, (Json{{"track", "V2"}, {"hidden", false}, {"muted", true}, {"solo", false}, {"locked", false},
                       {"gain_db", 0}}));
    EXPECT_FALSE(model().project().videoTracks[1].locked);
    EXPECT_TRUE(model().project().videoTracks[1].muted) << "switches are stored whatever the track's kind";
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    struct Case {
        Json arguments;
        std::string track;
        double gain;
        bool hidden;
    };
    // Gain is held to -60 to 12 dB: 20 becomes 12 and -100 becomes -60, while -3.25 passes through
    // unrounded. An unknown key is ignored. A gain written as text is ignored as well, and that
    // call still succeeds because hidden gives it something to change.
    const Case cases[] = {
        {{{"track", "X1"}, {"gain_db", 20}}, "X1", 12, false},
        {{{"track", "a2"}, {"gain_db", -100}}, "A2", -60, false},
        {{{"track", "A1"}, {"gain_db", -3.25}, {"gain_db_typo", 1}}, "A1", -3.25, false},
        {{{"track", "V1"}, {"hidden", true}, {"gain_db", "6"}}, "V1", 0, true},
    };
    for (const Case& c : cases) {
        setProject(p);
        r = reply("set_track", c.arguments);
        EXPECT_EQ(r["track"], c.track) << c.arguments;
        EXPECT_EQ(r["gain_db"], c.gain) << c.arguments;
        EXPECT_EQ(r["hidden"], c.hidden) << c.arguments;
    }
    // Clears what the table left behind, so that the gain of 4 can be traced to the one call
    // below.
    setProject(p);
    EXPECT_EQ(model().project().audioTracks[0].gainDB, 0);
    reply("set_track", {{"track", "X1"}, {"gain_db", 4}});
    EXPECT_EQ(model().project().audioTracks[0].gainDB, 4) << "a name not starting with V names an audio track";

    // hidden false alone is a change to make, and stored as false.
    Project shown = p;
    shown.videoTracks.at(0).hidden = true;
    setProject(shown);
    EXPECT_EQ(reply("set_track", {{"track", "V1"}, {"hidden", false}})["hidden"], false);
    EXPECT_FALSE(model().project().videoTracks[0].hidden);
}

TEST_F(PlacementTest, SetTrackRefusals) {
    setProject(Project());
    const Project before = model().project();
    // The number after the letter must be plain digits from 1 up, so V0, V, Vx and v+1 all fail.
    // The message quotes the name as given, which is why " v+1" leaves two spaces in it. In the
    // last case both values have the wrong type and count as not given, so nothing is left to set.
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), "track is needed (V1, A1\u2026)."},
        {{{"track", 1}, {"hidden", true}}, "track is needed (V1, A1\u2026)."},
        {{{"track", "V0"}, {"hidden", true}}, "There's no V0."},
        {{{"track", "V"}, {"hidden", true}}, "There's no V."},
        {{{"track", "Vx"}, {"hidden", true}}, "There's no Vx."},
        {{{"track", "V9"}, {"hidden", true}}, "There's no V9."},
        {{{"track", " v+1"}, {"hidden", true}}, "There's no  v+1."},
        {{{"track", "V1"}}, "Give hidden, muted, solo, locked or gain_db."},
        {{{"track", "V1"}, {"gain_db", "6"}, {"hidden", "yes"}}, "Give hidden, muted, solo, locked or gain_db."},
    };
    for (const auto& [arguments, message] : cases) EXPECT_EQ(failure("set_track", arguments), message) << arguments;
    // One check after the whole list is enough, since a change made by any of the calls would
    // still be there.
    EXPECT_EQ(model().project(), before);
}

TEST_F(PlacementTest, InAMagicRunTheDraftTakesTheEditsAndTheEditorStays) {
    setProject(withMedia());
    const Project before = model().project();
    auto draft = MCPDraft::open(before, &model());
    // A sound file brings no picture, so the answer has a single entry and the draft ends up with
    // one clip.
    const Json r = reply("add_clip", {{"asset_id", "song.wav"}, {"track", "A2"}}, draft.get());
    EXPECT_EQ(r["added"][0]["track"], "A2");
    reply("set_track", {{"track", "A2"}, {"solo", true}}, draft.get());
    // Two calls make two steps, and the second builds on the draft the first one changed: both the
    // clip and the solo switch are in it.
    EXPECT_EQ(draft->steps().size(), 2u);
    EXPECT_EQ(draft->project().clips.size(), 1u);
    EXPECT_TRUE(draft->project().audioTracks[1].solo);
    EXPECT_EQ(model().project(), before);
    draft->close();
}

}  // namespace
}  // namespace qf::test
