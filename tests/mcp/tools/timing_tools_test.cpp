// split_clip, move_clip, trim_clip, set_speed, set_speed_ramp and
// delete_clips through the dispatcher on a real editor model: linked clips go
// along, locked tracks stay as they are, times land on frames, the refusals
// are the agents' exact texts, and each call is one undo step (or one draft
// step in a Magic run, where the edit's label can be read).

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Runs the six timing tools on a small linked project and compares clip times, replies, edit
// labels and undo steps with worked-out values. base() both returns that project and fills the
// members picture, sound and after, so it has to run before a test uses their ids. Tests install
// the project in the editor model, call a tool, then read clips back from the model or from a
// draft. Many of them end with an undo and a comparison with the whole earlier project, which
// shows that the linked changes were made as one step. The project runs at 30 fps, so a frame is
// 1/30 s.
class TimingTest : public ToolsTest {
protected:
    // A 20 s video with sound; on V1 its picture from 2 s to 6 s playing
    // 10…14 s of the file, linked to its sound on A1; a solid on V1 after it.
    Project base() {
        Project p;
        asset = fileAsset("walk.mov", MediaKind::video, 20);
        p.assets.assign({asset});
        const Uuid link = Uuid::random();
        // At normal speed 4 s on the timeline use 4 s of the file, so timeline time t shows file
        // time t + 8. The expected source positions below follow from that.
        picture = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 2,
                       .duration = 4, .sourceStart = 10, .linkID = link};
        sound = picture;
        // The sound starts as a copy of the picture, which gives it the same times, file and link.
        // It needs an id of its own, or lookups couldn't tell the two apart.
        sound.id = Uuid::random();
        sound.trackID = p.audioTracks[0].id;
        sound.kind = ClipKind::audio;
        after = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 6, .duration = 2};
        p.clips.assign({picture, sound, after});
        return p;
    }
    // The project of the call: the draft's when there is one.
    Project now(const MCPDraft* draft = nullptr) { return draft ? draft->project() : model().project(); }
    // The project is a temporary here; the clip is copied out before it goes. An id that isn't in
    // the project must not be passed, since the result is dereferenced unchecked.
    Clip get(const Uuid& id, const MCPDraft* draft = nullptr) { return *now(draft).clip(id); }
    // Gathers ids into a set, so the comparisons don't depend on the order in which a reply lists
    // its clips.
    std::set<std::string> idsOf(const Json& views) {
        std::set<std::string> out;
        for (const Json& v : views) out.insert(v["id"].get<std::string>());
        return out;
    }
    // Runs the tool in a fresh draft and gives the label of its one edit.
    std::string labelOf(const std::string& tool, const Json& arguments, const Project& p) {
        // The tool then runs in the draft, so after this helper the model still holds the project
        // as passed in, and a caller can go on from there.
        setProject(p);
        auto draft = MCPDraft::open(model().project(), &model());
        reply(tool, arguments, draft.get());
        // A label is read if there is exactly one step holding exactly one edit. Otherwise the
        // placeholder text makes the caller's comparison fail.
        std::string label = draft->steps().size() == 1 && draft->steps()[0].size() == 1
                                ? draft->steps()[0][0].label(1)
                                : std::string("(not one edit)");
        draft->close();
        return label;
    }
    // Expects every refusal to leave the project as it was.
    void expectRefusals(const std::string& tool, const Project& p,
                        const std::vector<std::pair<Json, std::string>>& cases) {
        setProject(p);
        // Read back from the model, so the final comparison is with what was stored. It comes
        // once, after the last case: a change made by any of the refused calls would show there.
        const Project before = model().project();
        for (const auto& [arguments, message] : cases)
            EXPECT_EQ(failure(tool, arguments), message) << tool << arguments;
        EXPECT_EQ(model().project(), before) << tool;
    }

    MediaAsset asset;
    Clip picture, sound, after;
};

TEST_F(TimingTest, SplitCutsOnlyMoreThanHalfAFrameInside) {
    const Project p = base();
    const std::string id = picture.id.toString();
    // 2.01 s is frame 60.3 and snaps to frame 60, the clip's own start, so there is nothing to cut
    // off. The message shows the snapped time, 2s, and not the one asked for.
    expectRefusals("split_clip", p,
                   {{{{"clip_id", id}, {"at", 2.01}}, "2s isn't inside the clip (2\u20136)."},
                    {{{"clip_id", id}, {"at", 6}}, "6s isn't inside the clip (2\u20136)."},
                    {{{"clip_id", id}, {"at", 7.5}}, "7.5s isn't inside the clip (2\u20136)."},
                    {{{"clip_id", id}}, "at is needed, in seconds."},
                    {{{"clip_id", id}, {"at", "4"}}, "at is needed, in seconds."},
                    {{{"at", 4}}, "clip_id is needed (see get_project)."}});
    // 2.02 s is frame 60.6 and snaps to 61, one frame inside the start. 5.96 s is frame 178.8 and
    // snaps to 179, one frame before the end at 180. Both are the closest cuts the clip allows.
    for (const double at : {2.02, 5.96}) {
        setProject(p);
        const Json r = reply("split_clip", {{"clip_id", id}, {"at", at}});
        ASSERT_EQ(r["right"].size(), 2u) << at;
        // The end of the left piece, counted in frames, has to be the whole number nearest to the
        // time asked.
        EXPECT_NEAR(get(picture.id).end() * 30, std::round(at * 30), 1e-6) << "cut on the nearest frame";
    }
}

TEST_F(TimingTest, SplitGivesLinkedRightPiecesANewLinkOfTheirOwn) {
    const Project p = base();
    setProject(p);
    const Project before = model().project();
    Json r = reply("split_clip", {{"clip_id", picture.id.toString()}, {"at", 4}});
    ASSERT_EQ(r["left"].size(), 2u);
    ASSERT_EQ(r["right"].size(), 2u);
    // The left pieces keep the original ids, so references to the clips stay good after a split.
    // The right pieces are the new clips.
    EXPECT_EQ(idsOf(r["left"]), (std::set<std::string>{picture.id.toString(), sound.id.toString()}));
    // Collecting the links in a set shows sharing by its size: two pieces with different links
    // would leave two entries.
    std::set<std::optional<Uuid>> rightLinks;
    for (const Json& v : r["right"]) {
        const Clip piece = get(*Uuid::parse(v["id"].get<std::string>()));
        EXPECT_DOUBLE_EQ(piece.start, 4);
        // The cut lies 2 s into a clip that starts at 10 s of the file, so the right piece goes on
        // from 12 s.
        EXPECT_DOUBLE_EQ(piece.sourceStart, 12);
        rightLinks.insert(piece.linkID);
    }
    ASSERT_EQ(rightLinks.size(), 1u) << "the right pieces share one link";
    EXPECT_TRUE(rightLinks.begin()->has_value());
    // A link shared with the left pieces would tie all four together, and a later move of one half
    // would drag the other along.
    EXPECT_NE(*rightLinks.begin(), picture.linkID);
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    // A clip without a link: a right piece without one.
    r = reply("split_clip", {{"clip_id", after.id.toString()}, {"at", 7}});
    ASSERT_EQ(r["right"].size(), 1u);
    EXPECT_FALSE(get(*Uuid::parse(r["right"][0]["id"].get<std::string>())).linkID);

    // The sound on a locked track is left whole.
    Project locked = p;
    locked.audioTracks.at(0).locked = true;
    setProject(locked);
    r = reply("split_clip", {{"clip_id", picture.id.toString()}, {"at", 4}});
    // The locked sound is missing from the left list too: the reply has the picture's two pieces
    // and nothing else.
    EXPECT_EQ(r["left"].size(), 1u);
    EXPECT_EQ(r["right"].size(), 1u);
    EXPECT_EQ(get(sound.id), sound);

    // A linked sound that ends before the cut is listed whole on the left.
    Project shortSound = p;
    // The sound now runs from 2 s to 3 s, so the cut at 4 s misses it.
    shortSound.clips.mutateWhere([&](const Clip& c) { return c.id == sound.id; }, [](Clip& c) { c.duration = 1; });
    setProject(shortSound);
    r = reply("split_clip", {{"clip_id", picture.id.toString()}, {"at", 4}});
    EXPECT_EQ(r["left"].size(), 2u);
    EXPECT_EQ(r["right"].size(), 1u);
    EXPECT_DOUBLE_EQ(get(sound.id).end(), 3);
}

TEST_F(TimingTest, MoveShiftsLinkedClipsAndChangesOnlyTheNamedClipsTrack) {
    const Project fresh = base();
    Project p = fresh;
    // On V2: one clip the move covers, one it overlaps on the left.
    const Clip covered{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 11, .duration = 2};
    const Clip overlapped{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 8, .duration = 3};
    p.clips.push_back(covered);
    p.clips.push_back(overlapped);
    setProject(p);
    const Project before = model().project();
    // 10.01 s is frame 300.3 and snaps to 300, which is 10 s. The track name is matched in either
    // case.
    const Json r = reply("move_clip", {{"clip_id", picture.id.toString()}, {"start", 10.01}, {"track", "v2"}});
    EXPECT_EQ(idsOf(r), (std::set<std::string>{picture.id.toString(), sound.id.toString()}));
    EXPECT_DOUBLE_EQ(get(picture.id).start, 10);
    EXPECT_EQ(get(picture.id).trackID, p.videoTracks[1].id);
    EXPECT_DOUBLE_EQ(get(sound.id).start, 10);
    EXPECT_EQ(get(sound.id).trackID, p.audioTracks[0].id) << "the linked sound keeps its track";
    EXPECT_FALSE(model().project().clip(covered.id));
    EXPECT_DOUBLE_EQ(get(overlapped.id).end(), 10);
    model().history().undo();
    // One undo brings back the removed clip, the shortened one and the old places of both linked
    // clips.
    EXPECT_EQ(model().project(), before);

    // A negative start is 0; a track given as a number is ignored.
    reply("move_clip", {{"clip_id", picture.id.toString()}, {"start", -3}, {"track", 2}});
    EXPECT_DOUBLE_EQ(get(picture.id).start, 0);
    EXPECT_EQ(get(picture.id).trackID, p.videoTracks[0].id);

    // Linked clips on locked tracks stay.
    Project locked = fresh;
    locked.audioTracks.at(0).locked = true;
    setProject(locked);
    reply("move_clip", {{"clip_id", picture.id.toString()}, {"start", 12}});
    EXPECT_DOUBLE_EQ(get(picture.id).start, 12);
    EXPECT_EQ(get(sound.id), sound);

    // A clip can move just to a track of its own sort: the picture is refused on A2 and the sound
    // on V2. Text that isn't an id is repeated in the refusal.
    expectRefusals("move_clip", fresh,
                   {{{{"clip_id", picture.id.toString()}, {"start", 1}, {"track", "A2"}},
                     "A2 isn't a video track (V1, V2\u2026)."},
                    {{{"clip_id", sound.id.toString()}, {"start", 1}, {"track", "V2"}},
                     "V2 isn't a audio track (A1, A2\u2026)."},
                    {{{"clip_id", picture.id.toString()}}, "start is needed, in seconds."},
                    {{{"clip_id", "1234"}, {"start", 1}}, "No clip with id 1234. get_project has them."}});
    // A locked track stops the call when the named clip itself is on it. Above, the same sound was
    // merely left behind because the picture was the one named.
    expectRefusals("move_clip", locked, {{{{"clip_id", sound.id.toString()}, {"start", 1}},
                                         "That clip is on a locked track."}});
}

TEST_F(TimingTest, TrimStopsAtTheFileAndKeepsAtLeastAFrame) {
    Project p = base();
    // A title has no file behind it, so the length of a source can't limit its edges. It sits on
    // V2, clear of the clips on V1.
    const Clip title{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 1, .duration = 2};
    p.clips.push_back(title);
    struct Case {
        const char* what;
        Uuid clip;
        Json arguments;
        double start, end, sourceStart;
    };
    // The file has 10 s left from source 10, so the picture's end stops at 2 + 10 = 12 s. Its
    // start can go back 2 s to timeline 0, which takes the source from 10 to 8. 3.01 s snaps to 3
    // s, one second in, so the source becomes 11.
    const Case cases[] = {
        // The picture plays 10…14 s of a 20 s file from 2 s.
        {"an end past the file stops at its end", picture.id, {{"end", 100}}, 2, 12, 10},
        {"a start before the file stops at its beginning", picture.id, {{"start", -5}}, 0, 6, 8},
        {"the source moves with the start edge", picture.id, {{"start", 3.01}}, 3, 6, 11},
        {"both edges at once", picture.id, {{"start", 2.5}, {"end", 5}}, 2.5, 5, 10.5},
        {"exactly one frame is enough", picture.id, {{"start", 2}, {"end", 2 + 1.0 / 30}}, 2, 2 + 1.0 / 30, 10},
        {"a title's end can go anywhere later", title.id, {{"end", 100}}, 1, 100, 0},
        {"a title's start stops at 0", title.id, {{"start", -5}}, 0, 3, 0},
    };
    for (const Case& c : cases) {
        setProject(p);
        const Project before = model().project();
        Json arguments = c.arguments;
        arguments["clip_id"] = c.clip.toString();
        reply("trim_clip", arguments);
        const Clip trimmed = get(c.clip);
        EXPECT_NEAR(trimmed.start, c.start, 1e-9) << c.what;
        EXPECT_NEAR(trimmed.end(), c.end, 1e-9) << c.what;
        EXPECT_NEAR(trimmed.sourceStart, c.sourceStart, 1e-9) << c.what;
        // The sound has the same times and the same file as the picture here, so the same limits
        // hold for it and both edges have to match.
        if (c.clip == picture.id) {
            EXPECT_NEAR(get(sound.id).start, c.start, 1e-9) << c.what << ": the linked sound goes along";
            EXPECT_NEAR(get(sound.id).end(), c.end, 1e-9) << c.what;
        }
        model().history().undo();
        EXPECT_EQ(model().project(), before) << c.what << ": one undo step";
    }

    // Edges already where asked: the clips as they are, and no undo step.
    setProject(Project());
    const Project empty = model().project();
    setProject(p);
    // Both edges are already at these times. Had the call recorded a step, the undo below would
    // take back that step and the clips would still be there.
    const Json r = reply("trim_clip", {{"clip_id", picture.id.toString()}, {"start", 2}, {"end", 6}});
    EXPECT_EQ(idsOf(r), (std::set<std::string>{picture.id.toString(), sound.id.toString()}));
    // Undo keeps the library, so the clips and tracks tell the steps apart.
    model().history().undo();
    EXPECT_TRUE(model().project().clips.empty()) << "the only step to undo was setting the project";
    EXPECT_EQ(model().project().videoTracks, empty.videoTracks);

    // 3.01 s snaps to frame 90, the same as 3 s, so no frame would be left. A start of 7 s lies
    // past the end at 6 s.
    expectRefusals("trim_clip", p,
                   {{{{"clip_id", picture.id.toString()}, {"start", 3}, {"end", 3.01}},
                     "That would leave the clip with no length."},
                    {{{"clip_id", picture.id.toString()}, {"start", 7}}, "That would leave the clip with no length."}});
}

// A linked picture and sound can lie apart once another clip was placed over
// one of them. Trimming either moves both edges to the asked times where that
// leaves each a length, and never turns one's end before its start.
TEST_F(TimingTest, TrimLeavesLinkedClipsThatLieApartALength) {
    // Another sound placed over the head (or the tail) of the picture's
    // sound cut it to 4…6 s (or 2…4 s).
    const auto apart = [this](bool head) {
        Project p = base();
        // The copy keeps the sound's id and link, so it still belongs to the picture although it
        // now covers just half of it.
        Clip cut = sound;
        cut.start = head ? 4 : 2;
        cut.duration = 2;
        // With the head gone the sound starts 2 s later on the timeline, and its source moves by
        // the same 2 s to stay in step with the picture.
        cut.sourceStart = head ? 12 : 10;
        // This clip has no link, so a trim of the pair must not pull it along. It fills the half
        // of the sound's old place that was set free.
        const Clip other{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id,
                         .start = head ? 2.0 : 4.0, .duration = 2, .sourceStart = 0};
        p.clips.assign({picture, cut, other, after});
        return p;
    };
    struct Case {
        const char* what;
        bool headCut;
        bool bySound;  // the sound named, else the picture
        Json arguments;
        double pictureStart, pictureEnd, soundStart, soundEnd;
    };
    // With its head cut the sound lies at 4…6 s. An end of 5 falls inside it and shortens both
    // clips, but an end of 3.5 would come before its start, so the sound is left alone. With its
    // tail cut it lies at 2…4 s, and a start of 5 would pass its end in the same way.
    const Case cases[] = {
        {"an end both reach goes along", true, false, {{"end", 5}}, 2, 5, 4, 5},
        {"an end before the sound's start leaves the sound as it was", true, false, {{"end", 3.5}}, 2, 3.5, 4, 6},
        {"a start past the sound's end leaves the sound as it was", false, false, {{"start", 5}}, 5, 6, 2, 4},
        {"a start both reach goes along", false, false, {{"start", 3}}, 3, 6, 3, 4},
        {"named by the sound, the picture goes along", true, true, {{"start", 5}}, 5, 6, 5, 6},
    };
    for (const Case& c : cases) {
        setProject(apart(c.headCut));
        Json arguments = c.arguments;
        // The id is looked up after the project is built: apart() calls base(), which makes new
        // clips and refills the members for each case.
        arguments["clip_id"] = (c.bySound ? sound.id : picture.id).toString();
        reply("trim_clip", arguments);
        const Clip pic = get(picture.id), snd = get(sound.id);
        EXPECT_NEAR(pic.start, c.pictureStart, 1e-9) << c.what;
        EXPECT_NEAR(pic.end(), c.pictureEnd, 1e-9) << c.what;
        EXPECT_NEAR(snd.start, c.soundStart, 1e-9) << c.what;
        EXPECT_NEAR(snd.end(), c.soundEnd, 1e-9) << c.what;
        // Goes over the unlinked clips as well, with a little slack because a length of one frame
        // isn't exact in binary.
        for (const Clip& k : model().project().clips)
            EXPECT_GE(k.duration, 1.0 / 30 - 1e-9) << c.what << ": every clip keeps a length";
    }

    // The sound's own file holds its edge: from 10 s of a 13 s file, laid at
    // 2 s, it stops at 5 s while the picture of the 20 s file goes on to 8 s.
    Project shorter = base();
    const MediaAsset voice = fileAsset("voice.wav", MediaKind::audio, 13);
    shorter.assets.push_back(voice);
    // Index 1 is the sound, by the order in which base() lists the clips.
    shorter.clips.at(1).assetID = voice.id;
    // From 10 s of a 13 s file, 3 s are all that is left, so the sound already ends where its file
    // does, at 2 + 3 = 5 s.
    shorter.clips.at(1).duration = 3;
    setProject(shorter);
    reply("trim_clip", {{"clip_id", picture.id.toString()}, {"end", 8}});
    EXPECT_NEAR(get(picture.id).end(), 8, 1e-9);
    EXPECT_NEAR(get(sound.id).end(), 5, 1e-9);
}

// Asked for what a clip already has (an edge where it is, as the replies
// write it; a speed or ramp it was just given), a tool changes nothing and
// makes no undo step, even where the clip's times are not exact in binary.
TEST_F(TimingTest, AskingForWhatAClipAlreadyHasMakesNoUndoStep) {
    Project p = base();
    // From frame 479 at 30 fps: its start and end are a hair off the frame times.
    p.clips.mutateWhere([&](const Clip& c) { return c.id == picture.id || c.id == sound.id; }, [](Clip& c) {
        c.start = 479.0 / 30;
        c.duration = 5;
        c.sourceStart = 2;
    });
    // The solid is moved to the picture's new end, so the two stay butted and don't overlap at the
    // start.
    p.clips.mutateWhere([&](const Clip& c) { return c.id == after.id; }, [](Clip& c) { c.start = 479.0 / 30 + 5; });
    const std::string id = picture.id.toString();
    const struct {
        const char* what;
        const char* tool;
        Json arguments;
        bool askedBefore;  // the same call made once already
    } cases[] = {
        {"an end where it is", "trim_clip", {{"clip_id", id}, {"end", 20.967}}, false},
        {"a start where it is", "trim_clip", {{"clip_id", id}, {"start", 15.967}}, false},
        {"both edges where they are", "trim_clip", {{"clip_id", id}, {"start", 15.967}, {"end", 20.967}}, false},
        {"the same speed again", "set_speed", {{"clip_id", id}, {"speed", 2}}, true},
        {"the same ramp again", "set_speed_ramp", {{"clip_id", id}, {"speed", 0.25}, {"from", 3}, {"to", 3.5}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setProject(p);
        // For speed and ramp the first call makes the change, and the second, below, is the repeat
        // under test. The project and the step count are therefore read after this line.
        if (c.askedBefore) reply(c.tool, c.arguments);
        const Project before = model().project();
        const std::size_t steps = model().history().undoStack().size();
        reply(c.tool, c.arguments);
        EXPECT_EQ(model().history().undoStack().size(), steps) << "no undo step";
        EXPECT_EQ(model().project(), before) << "nothing changed";
    }
}

TEST_F(TimingTest, SetSpeedClampsLabelsAndRetimesLinkedClips) {
    const Project p = base();
    struct Case {
        double asked;
        std::string label;
        double speed;
    };
    // Speeds are held to 0.05…100, and the label shows the clamped value. Below 1 it says "Slow",
    // from 1 up "Speed". Asking for the speed 1 that the clip already has still gives an edit to
    // label in a draft, whereas in the editor a repeated speed makes no undo step.
    const Case cases[] = {{0, "Slow \u00D70.05", 0.05}, {250, "Speed \u00D7100", 100}, {1, "Speed \u00D71", 1},
                          {0.5, "Slow \u00D70.5", 0.5}, {4, "Speed \u00D74", 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(labelOf("set_speed", {{"clip_id", picture.id.toString()}, {"speed", c.asked}}, p), c.label);
        setProject(p);
        reply("set_speed", {{"clip_id", picture.id.toString()}, {"speed", c.asked}});
        EXPECT_DOUBLE_EQ(get(picture.id).speed, c.speed) << c.asked;
    }

    // Named by its sound: both play at half speed, twice as long, and the
    // solid after the picture makes room.
    setProject(p);
    const Project before = model().project();
    // 4 s of the file at half speed last 8 s, so the pair runs from 2 s to 10 s and the solid
    // moves from 6 s to 10 s. The part of the file that plays stays the same.
    const Json r = reply("set_speed", {{"clip_id", sound.id.toString()}, {"speed", 0.5}});
    EXPECT_EQ(r.size(), 2u);
    for (const Uuid& id : {picture.id, sound.id}) {
        EXPECT_DOUBLE_EQ(get(id).speed, 0.5);
        EXPECT_NEAR(get(id).duration, 8, 1e-9);
        EXPECT_DOUBLE_EQ(get(id).sourceStart, 10);
    }
    EXPECT_NEAR(get(after.id).start, 10, 1e-9);
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    // A ramp stays, with the new speed between its eases.
    Project ramped = p;
    // The four file times are where the ease in begins and ends and where the ease out begins and
    // ends, followed by the speeds before and after the ramp.
    const SpeedRamp ramp{10.5, 11, 12, 12.5, 1, 1};
    ramped.clips.mutateWhere([&](const Clip& c) { return c.linkID == picture.linkID; },
                             [&](Clip& c) { c.ramp = ramp; c.speed = 0.5; });
    setProject(ramped);
    // The clip's speed is the one between the eases. Changing it must leave the ease times and the
    // outer speeds of 1 alone.
    reply("set_speed", {{"clip_id", picture.id.toString()}, {"speed", 0.25}});
    EXPECT_DOUBLE_EQ(get(picture.id).speed, 0.25);
    ASSERT_TRUE(get(picture.id).ramp);
    EXPECT_DOUBLE_EQ(get(picture.id).ramp->startSpeed, 1);
    EXPECT_DOUBLE_EQ(get(picture.id).ramp->inTo, 11);

    Project stills = p;
    const Clip image{.trackID = p.videoTracks[1].id, .kind = ClipKind::image, .start = 0, .duration = 1};
    const Clip solid{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 1, .duration = 1};
    const Clip title{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 2, .duration = 1};
    // A freeze frame is a video clip with a file, yet it is refused like a still, so checking the
    // kind alone would not be enough.
    const Clip freeze{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .assetID = asset.id, .start = 3,
                      .duration = 1, .freeze = true};
    stills.clips.push_back(image);
    stills.clips.push_back(solid);
    stills.clips.push_back(title);
    stills.clips.push_back(freeze);
    std::vector<std::pair<Json, std::string>> refusals;
    // The same cases go to both tools. For set_speed_ramp the form without "from" also shows that
    // the kind of clip is checked before the missing ramp times.
    for (const Clip* c : {&image, &solid, &title, &freeze}) {
        refusals.push_back({{{"clip_id", c->id.toString()}, {"speed", 2}}, "Only video and sound clips have a speed."});
        refusals.push_back({{{"clip_id", c->id.toString()}, {"speed", 2}, {"from", 1}},
                            "Only video and sound clips have a speed."});
    }
    refusals.push_back({{{"clip_id", picture.id.toString()}}, "speed is needed, in seconds."});
    expectRefusals("set_speed", stills, refusals);
    // The case without a speed is dropped for the second tool, which words that refusal
    // differently; its text is tested with the ramps below.
    refusals.pop_back();
    expectRefusals("set_speed_ramp", stills, refusals);
}

TEST_F(TimingTest, SpeedRampEasesAroundThePartOfTheFileAsked) {
    const Project p = base();
    const std::string id = picture.id.toString();
    setProject(p);
    const Project before = model().project();
    // from and to are seconds in the file and mark the part at the new speed. The eases lie
    // outside it and take 0.4 s each here: 10.6…11 s and 12…12.4 s.
    reply("set_speed_ramp", {{"clip_id", id}, {"speed", 0.25}, {"from", 11}, {"to", 12}});
    for (const Uuid& clip : {picture.id, sound.id}) {
        const Clip c = get(clip);
        EXPECT_DOUBLE_EQ(c.speed, 0.25);
        ASSERT_TRUE(c.ramp);
        EXPECT_NEAR(c.ramp->inFrom, 10.6, 1e-9);
        EXPECT_NEAR(c.ramp->inTo, 11, 1e-9);
        EXPECT_NEAR(c.ramp->outFrom, 12, 1e-9);
        EXPECT_NEAR(c.ramp->outTo, 12.4, 1e-9);
        EXPECT_DOUBLE_EQ(c.ramp->startSpeed, 1);
        EXPECT_DOUBLE_EQ(c.ramp->endSpeed, 1);
        EXPECT_GT(c.duration, 4) << "slowing part of it makes the clip longer";
        EXPECT_DOUBLE_EQ(c.sourceStart, 10);
    }
    // The picture's new length isn't a round number, so the next clip's start is compared with the
    // picture's end.
    EXPECT_NEAR(get(after.id).start, get(picture.id).end(), 1e-9) << "the next clip stays butted";
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    struct Case {
        Json arguments;
        std::string label;
    };
    // One of from and to is enough. A speed of 0.25 is called slow motion, while 0.5 with 0.5
    // around it and 4 are plain speed ramps. With remove the speed isn't looked at, so junk there
    // does no harm.
    const Case cases[] = {
        {{{"speed", 0.25}, {"from", 11}, {"to", 12}}, "Slow-mo ramp"},
        {{{"speed", 0.5}, {"around", 0.5}, {"to", 12}}, "Speed ramp"},
        {{{"speed", 4}, {"from", 11}}, "Speed ramp"},
        {{{"remove", true}}, "No ramp"},
        {{{"remove", true}, {"speed", "junk"}}, "No ramp"},
    };
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["clip_id"] = id;
        EXPECT_EQ(labelOf("set_speed_ramp", arguments, p), c.label) << arguments;
    }

    // remove takes the ramp away and keeps the speed.
    reply("set_speed_ramp", {{"clip_id", id}, {"speed", 0.25}, {"from", 11}, {"to", 12}});
    // The calls for the labels ran in drafts, so the ramp removed here is the one just made in the
    // editor. The whole clip then plays at the speed the middle had.
    reply("set_speed_ramp", {{"clip_id", id}, {"remove", true}});
    EXPECT_FALSE(get(picture.id).ramp);
    EXPECT_DOUBLE_EQ(get(picture.id).speed, 0.25);

    // The range in the text is the picture's part of the file, 10…14 s. Its very edges, 10 and 14,
    // are refused in the same words as times far outside it.
    const std::string outside =
        "That ramp would sit outside the clip: from and to should be inside its part of the file (10.00\u201314.00s).";
    expectRefusals("set_speed_ramp", p,
                   {{{{"clip_id", id}, {"from", 11}}, "speed is needed (or remove: true)."},
                    {{{"clip_id", id}, {"remove", false}, {"from", 11}}, "speed is needed (or remove: true)."},
                    {{{"clip_id", id}, {"speed", 2}},
                     "Give from and/or to (seconds in the file); for one speed throughout, use set_speed."},
                    {{{"clip_id", id}, {"speed", 2}, {"to", 14}}, outside},
                    {{{"clip_id", id}, {"speed", 2}, {"from", 10}}, outside},
                    {{{"clip_id", id}, {"speed", 2}, {"from", 2}, {"to", 30}}, outside}});
}

TEST_F(TimingTest, DeleteTakesLinkedClipsAndRipplesOnlyTheirTracks) {
    // The local variable hides the method of the same name, even within its own initialiser, so
    // the call has to go through this.
    const Project base = this->base();
    Project p = base;
    // This clip lies after the gap but on another track, to show that closing the gap on V1 leaves
    // V2 alone.
    const Clip onV2{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 7, .duration = 1};
    p.clips.push_back(onV2);
    setProject(p);
    const Project before = model().project();
    // One id is given and two clips go, since the linked sound is deleted with the picture. The
    // count in the reply includes it.
    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({picture.id.toString()})}}).content,
              MCPTools::text("Deleted 2 clips."));
    EXPECT_FALSE(model().project().clip(sound.id));
    EXPECT_DOUBLE_EQ(get(after.id).start, 6) << "no ripple: the gap stays";
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({picture.id.toString()})}, {"ripple", true}}).content,
              MCPTools::text("Deleted 2 clips."));
    // The picture took up 2…6 s, so closing the gap moves the solid back by 4 s, from 6 s to 2 s.
    EXPECT_DOUBLE_EQ(get(after.id).start, 2) << "the gap on V1 closes";
    EXPECT_DOUBLE_EQ(get(onV2.id).start, 7) << "other tracks stay";
    model().history().undo();

    // A ripple that isn't a boolean doesn't make the call fail. The solid has no link, so it goes
    // alone.
    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({after.id.toString()})}, {"ripple", "yes"}}).content,
              MCPTools::text("Deleted 1 clip."));

    Project locked = base;
    locked.audioTracks.at(0).locked = true;
    setProject(locked);
    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({picture.id.toString()})}}).content,
              MCPTools::text("Deleted 1 clip."));
    // The picture on its unlocked track was deleted, but the lock keeps its sound, link included:
    // the clip equals its old copy.
    EXPECT_EQ(get(sound.id), sound);

    // A clip on a locked track with nothing linked to it.
    const Clip lonely{.trackID = locked.audioTracks[0].id, .kind = ClipKind::audio, .start = 12, .duration = 1};
    locked.clips.push_back(lonely);
    const std::string nothing = "Nothing to delete (locked tracks?).";
    const std::string stranger = Uuid::random().toString();
    // One unknown id refuses the whole call, even next to a valid one, so no clip is deleted
    // halfway. A list with an entry that isn't text is treated like a missing list.
    expectRefusals("delete_clips", locked,
                   {{{{"clip_ids", Json::array({"1234"})}}, "No clip with id 1234."},
                    {{{"clip_ids", Json::array({after.id.toString(), stranger})}}, "No clip with id " + stranger + "."},
                    {{{"clip_ids", Json::array()}}, nothing},
                    {Json::object(), nothing},
                    {{{"clip_ids", Json::array({after.id.toString(), 5})}}, nothing},
                    {{{"clip_ids", Json::array({lonely.id.toString()})}}, nothing}});

    // A clip named by its sound on a locked track still takes its unlocked picture.
    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({sound.id.toString()})}}).content,
              MCPTools::text("Deleted 1 clip."));
    EXPECT_FALSE(model().project().clip(picture.id));
    // The named clip itself survives because its track is locked. move_clip refuses such a call
    // outright, while here the link is still followed.
    EXPECT_EQ(get(sound.id), sound);
}

TEST_F(TimingTest, InAMagicRunEveryToolEditsTheDraft) {
    setProject(base());
    const Project before = model().project();
    auto draft = MCPDraft::open(before, &model());
    const Json r = reply("split_clip", {{"clip_id", picture.id.toString()}, {"at", 4}}, draft.get());
    // The new clip's id is known just from the reply. Whichever of the two right pieces comes
    // first, its partner shares its link and follows the later edits.
    const Uuid right = *Uuid::parse(r["right"][0]["id"].get<std::string>());
    reply("move_clip", {{"clip_id", right.toString()}, {"start", 20}}, draft.get());
    // The left picture now covers 2…4 s, so a start of 3 leaves one second, playing 11…12 s of the
    // file.
    reply("trim_clip", {{"clip_id", picture.id.toString()}, {"start", 3}}, draft.get());
    reply("set_speed", {{"clip_id", right.toString()}, {"speed", 2}}, draft.get());
    // That remaining part leaves room for the ramp: it ends at 11.5 s and its 0.4 s ease out ends
    // at 11.9 s, just before the clip's end at 12 s.
    reply("set_speed_ramp", {{"clip_id", picture.id.toString()}, {"speed", 3}, {"to", 11.5}}, draft.get());
    EXPECT_EQ(call("delete_clips", {{"clip_ids", Json::array({after.id.toString()})}}, draft.get()).content,
              MCPTools::text("Deleted 1 clip."));
    // Six calls, six steps: linked clips changed by one call don't add steps of their own.
    EXPECT_EQ(draft->steps().size(), 6u);
    const Project edited = draft->project();
    EXPECT_DOUBLE_EQ(edited.clip(right)->start, 20);
    EXPECT_DOUBLE_EQ(edited.clip(right)->speed, 2);
    EXPECT_DOUBLE_EQ(edited.clip(picture.id)->start, 3);
    EXPECT_TRUE(edited.clip(picture.id)->ramp);
    EXPECT_FALSE(edited.clip(after.id));
    // The editor's project is compared as a whole, so a change to a clip, track or setting that
    // slipped past the draft would show.
    EXPECT_EQ(model().project(), before);
    draft->close();
}

}  // namespace
}  // namespace qf::test
