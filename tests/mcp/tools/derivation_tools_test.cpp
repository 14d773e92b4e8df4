// Freeze frames, reversal, unlinking and copies made by an agent through the
// dispatcher, on projects with linked picture and sound.

#include <algorithm>

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Runs freeze_frame, reverse_clip, detach_audio and duplicate_clip on linked picture and sound,
// and checks which clips are cut, moved, copied or left alone. Most tests start from build(),
// which puts a fresh project in the editor and keeps its clips as members. Those members hold the
// state before the edit; now() fetches the same clip by id afterwards, so comparing the two shows
// what changed. A partner on a locked track sits in the group throughout, because the tools treat
// it differently: freezing, reversing and duplicating leave it out, while detaching includes it.
class DerivationToolsTest : public ToolsTest {
protected:
    // A 20 s file on V1 from 2 s to 6 s (source 1…5) with its sound on A1,
    // a later clip on each of V1 and V2, and a clip on the locked A2 linked
    // to the picture.
    void build() {
        Project p;
        asset = fileAsset("walk.mov", MediaKind::video, 20);
        p.assets = std::vector<MediaAsset>{asset};
        p.audioTracks.at(1).locked = true;
        const Uuid link = Uuid::random();
        // The clip shows source 1…5 at 2…6 on the timeline. The tests work out their expected
        // source times from this offset of one second.
        video = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 2,
                     .duration = 4, .sourceStart = 1, .linkID = link};
        sound = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id, .start = 2,
                     .duration = 4, .sourceStart = 1, .linkID = link};
        // Same link as the picture but on the locked track, so an edit that follows links without
        // looking at locks would show up here.
        lockedSound = Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = asset.id, .start = 2,
                           .duration = 4, .sourceStart = 1, .linkID = link};
        // This clip and the next start at the same time on different tracks, which tells a push of
        // one track from a push of the whole timeline.
        nextOnV1 = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 8, .duration = 2};
        onV2 = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 8, .duration = 2};
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 2};
        p.clips = std::vector<Clip>{video, sound, lockedSound, nextOnV1, onV2, title};
        setProject(p);
    }
    // The result is dereferenced unchecked, so use it only for clips that must still be in the
    // project.
    Clip now(const Clip& c) { return *model().project().clip(c.id); }
    std::size_t steps() { return model().history().undoStack().size(); }
    std::vector<Clip> onTrack(const Uuid& track) {
        std::vector<Clip> out;
        for (const Clip& c : model().project().clips)
            if (c.trackID == track) out.push_back(c);
        // Sorted by start, an index means the place on the timeline, whatever the order of the
        // project's list.
        std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        return out;
    }

    MediaAsset asset;
    Clip video, sound, lockedSound, nextOnV1, onV2, title;
};

TEST_F(DerivationToolsTest, AFreezeFrameCutsTheClipAndPushesItsTracksAlong) {
    build();
    const std::size_t before = steps();
    const Json r = reply("freeze_frame", {{"clip_id", video.id.toString()}});
    // The answer holds the new held frame alone, not the pieces the cut made.
    ASSERT_EQ(r.size(), 1u);
    // Without at and seconds the hold starts at 4 s, the middle of 2…6, and lasts 2 s.
    EXPECT_EQ(r[0]["start"], 4.0);
    EXPECT_EQ(r[0]["duration"], 2.0);
    EXPECT_EQ(r[0]["freeze_frame"], true);
    EXPECT_EQ(steps(), before + 1);

    const auto freezeID = Uuid::parse(r[0]["id"].get<std::string>());
    const Clip freeze = *model().project().clip(*freezeID);
    // 4 s is 2 s into the clip, and the clip starts at source 1, so the frame is at 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(freeze.sourceStart, 3) << "the frame shown at 4 s";
    EXPECT_EQ(freeze.trackID, video.trackID);
    EXPECT_FALSE(freeze.linkID);

    const auto v1 = onTrack(video.trackID);
    // V1 now holds the left piece at 2…4, the hold at 4…6, the right piece at 6…8 and the later
    // clip at 10…12.
    ASSERT_EQ(v1.size(), 4u);
    EXPECT_EQ(v1[1].id, freeze.id);
    EXPECT_DOUBLE_EQ(v1[2].start, 6) << "the right piece follows the held frame";
    EXPECT_DOUBLE_EQ(now(video).duration, 2) << "the left piece keeps the id";
    const auto a1 = onTrack(sound.trackID);
    // The sound was cut at 4 s as well, into 2…4 and 6…8.
    ASSERT_EQ(a1.size(), 2u);
    EXPECT_DOUBLE_EQ(a1[1].start, 6) << "the sound's right piece moved along, leaving the held frame silent";
    // It started at 8 and moves by the 2 s of the hold.
    EXPECT_DOUBLE_EQ(now(nextOnV1).start, 10);
    EXPECT_DOUBLE_EQ(now(onV2).start, 8) << "another track stays";
    EXPECT_EQ(now(lockedSound), lockedSound) << "the locked partner is neither cut nor moved";

    model().history().undo();
    // A single undo takes back the cuts, the hold and the pushes: nine clips become six again.
    EXPECT_EQ(model().project().clips.size(), 6u);
    EXPECT_EQ(now(video), video);
}

// Linked clips can lie apart (a clip placed over one of them cut it, or a
// ripple closed a gap on one track only). A partner of a clip after the
// freeze time that lies before it on a track the freeze opens is no
// follower: it stays, and nothing ends up over anything else.
TEST_F(DerivationToolsTest, AFreezeLeavesPartnersBeforeItWhereTheyAre) {
    struct Case {
        const char* what;
        // Picture and sound of the frozen clip; another picture with its sound.
        double soundStart, soundLength;
        bool otherOnV2;
        double otherStart, otherSoundStart;
        double at;
        // Where the frozen clip's left piece, the other picture and its sound end up.
        double leftStart, otherAfter, otherSoundAfter;
    };
    // The hold is 2 s in each case, so what moves, moves by 2. In the second case the other
    // picture lies at 0…2 on V1; following its sound would put it at 2…4, over the left piece at
    // 2…3. In the third it lies on V2, which the freeze doesn't open, so it goes along from 0 to
    // 2.
    const Case cases[] = {
        {"the frozen clip's sound lies after the freeze time", 5, 2, false, 12, 12, 4, 2, 14, 14},
        {"a picture before the clip has its sound after the freeze time", 2, 4, false, 0, 6, 3, 2, 0, 8},
        {"that picture on another track still moves along", 2, 4, true, 0, 6, 3, 2, 2, 8},
    };
    for (const Case& c : cases) {
        // The loop shares its checks, so the trace names the case that failed.
        SCOPED_TRACE(c.what);
        Project p;
        const MediaAsset a = fileAsset("walk.mov", MediaKind::video, 20);
        p.assets = std::vector<MediaAsset>{a};
        const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id;
        const Uuid link = Uuid::random(), otherLink = Uuid::random();
        const Clip picture{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 2, .duration = 4,
                           .sourceStart = 1, .linkID = link};
        const Clip sound{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = c.soundStart,
                         .duration = c.soundLength, .sourceStart = 1, .linkID = link};
        const Clip other{.trackID = c.otherOnV2 ? v2 : v1, .kind = ClipKind::video, .assetID = a.id,
                         .start = c.otherStart, .duration = 2, .sourceStart = 8, .linkID = otherLink};
        const Clip otherSound{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = c.otherSoundStart,
                              .duration = 2, .sourceStart = 8, .linkID = otherLink};
        p.clips = std::vector<Clip>{picture, sound, other, otherSound};
        setProject(p);

        const Json r = reply("freeze_frame", {{"clip_id", picture.id.toString()}, {"at", c.at}, {"seconds", 2}});
        // A copy of the project, so the lookups below all read the same state.
        const Project after = model().project();
        const auto freeze = after.clip(*Uuid::parse(r[0]["id"].get<std::string>()));
        ASSERT_TRUE(freeze);
        EXPECT_DOUBLE_EQ(freeze->start, c.at);
        ASSERT_TRUE(after.clip(picture.id)) << "the left piece is still there";
        EXPECT_DOUBLE_EQ(after.clip(picture.id)->start, c.leftStart);
        // The left piece ends exactly where the hold begins, with no gap.
        EXPECT_DOUBLE_EQ(after.clip(picture.id)->end(), c.at);
        ASSERT_TRUE(after.clip(other.id));
        EXPECT_DOUBLE_EQ(after.clip(other.id)->start, c.otherAfter);
        EXPECT_DOUBLE_EQ(after.clip(otherSound.id)->start, c.otherSoundAfter);
        for (const Uuid& track : {v1, v2, a1}) {
            std::vector<Clip> on;
            for (const Clip& k : after.clips)
                if (k.trackID == track) on.push_back(k);
            std::sort(on.begin(), on.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
            // Comparing neighbours is enough: in a list sorted by start, any overlap shows up
            // between some two that are adjacent. The tolerance lets clips touch despite rounding
            // in start plus duration.
            for (std::size_t i = 1; i < on.size(); ++i)
                EXPECT_GE(on[i].start, on[i - 1].end() - 1e-9)
                    << "clips at " << on[i - 1].start << "\u2013" << on[i - 1].end() << " and " << on[i].start
                    << "\u2013" << on[i].end() << " overlap";
        }
    }
}

TEST_F(DerivationToolsTest, FreezeFrameTimesAndRefusals) {
    build();
    const std::string id = video.id.toString();
    // The clip's own start is refused, since a cut there would leave no left piece.
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", id}, {"at", 2}}), "at has to be inside the clip (2\u20266).");
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", id}, {"at", 6.01}}), "at has to be inside the clip (2\u20266).");
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", sound.id.toString()}}), "Freeze frames are made from a video clip.");
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", title.id.toString()}}), "Freeze frames are made from a video clip.");
    // This clip is sound as well as locked, and the lock is what gets reported, so it is checked
    // before the kind.
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", lockedSound.id.toString()}}), "That clip is on a locked track.");

    // A time off the frame grid is rounded to a whole frame; no hold is shorter than a frame.
    const Json r = reply("freeze_frame", {{"clip_id", id}, {"at", 3.01}, {"seconds", 0}});
    // At 30 frames a second 3.01 s is frame 90.3, which rounds to frame 90, or 3 s.
    EXPECT_EQ(r[0]["start"], 3.0);
    // A hold of 0 s becomes one frame, 1/30 s, given as 0.033 in the reply.
    EXPECT_EQ(r[0]["duration"], MCPTools::three(1.0 / 30));
    const auto freezeID = Uuid::parse(r[0]["id"].get<std::string>());
    // A held frame can't be frozen again, although it was made from a video clip.
    EXPECT_EQ(failure("freeze_frame", {{"clip_id", freezeID->toString()}}), "Freeze frames are made from a video clip.");
}

TEST_F(DerivationToolsTest, AFreezeOfAReversedClipHoldsTheFrameOnScreen) {
    build();
    reply("reverse_clip", {{"clip_id", video.id.toString()}});
    // Reversed, the clip shows the file's 15…19 s backwards; at 4 s that is 17 s.
    const Json r = reply("freeze_frame", {{"clip_id", video.id.toString()}, {"at", 4}});
    const Clip freeze = *model().project().clip(*Uuid::parse(r[0]["id"].get<std::string>()));
    // The hold plays forwards, so its source time is counted from the start of the file again: 17
    // s from the end of a 20 s file is 3 s, less a thousandth.
    EXPECT_NEAR(freeze.sourceStart, 20 - 17 - 0.001, 1e-9);
}

TEST_F(DerivationToolsTest, ReverseMirrorsTheGroupAndAgainRestoresIt) {
    build();
    const std::size_t before = steps();
    Json r = reply("reverse_clip", {{"clip_id", video.id.toString()}});
    EXPECT_EQ(steps(), before + 1);
    ASSERT_EQ(r.size(), 2u) << "the picture and its sound; the locked partner stays out";
    // The stretch 1…5 of a 20 s file begins 20 − 5 = 15 s when counted from the end.
    for (const Clip& c : {video, sound}) {
        EXPECT_TRUE(now(c).playsBackwards());
        EXPECT_DOUBLE_EQ(now(c).sourceStart, 15) << "the same stretch counted from the file's end";
    }
    EXPECT_EQ(now(lockedSound), lockedSound);
    // Picture and sound use the same file, so one entry is expected and not two.
    EXPECT_EQ(store().reversed, std::vector<Uuid>{asset.id}) << "the sound's reversed copy is started";

    r = reply("reverse_clip", {{"clip_id", sound.id.toString()}});
    // Naming the sound turns the picture back too. Mirroring again gives 20 − (15 + 4) = 1, and
    // comparing whole clips shows that nothing of the reversal is left.
    EXPECT_EQ(now(video), video);
    EXPECT_EQ(now(sound), sound);
    EXPECT_EQ(store().reversed.size(), 1u) << "playing forwards needs no reversed copy";

    // A title and a solid have no file behind them, so there is nothing to play backwards.
    EXPECT_EQ(failure("reverse_clip", {{"clip_id", title.id.toString()}}), "Only video and sound from a file can be reversed.");
    EXPECT_EQ(failure("reverse_clip", {{"clip_id", nextOnV1.id.toString()}}),
              "Only video and sound from a file can be reversed.");
}

TEST_F(DerivationToolsTest, ReverseLeavesAClipWithoutItsLibraryItemAsItIs) {
    build();
    Project p = model().project();
    // Mirroring needs the length of the file, which is kept in the library item and not in the
    // clip.
    p.assets = std::vector<MediaAsset>{};
    setProject(p);
    const Json r = reply("reverse_clip", {{"clip_id", video.id.toString()}});
    // The call still succeeds and answers with the two clips, unchanged.
    EXPECT_EQ(r.size(), 2u);
    EXPECT_EQ(now(video), video);
}

TEST_F(DerivationToolsTest, DetachUnlinksTheWholeGroup) {
    build();
    EXPECT_EQ(failure("detach_audio", {{"clip_id", nextOnV1.id.toString()}}), "That clip isn't linked to anything.");
    const std::size_t before = steps();
    const Json r = reply("detach_audio", {{"clip_id", sound.id.toString()}});
    // The group has three members, the locked sound among them: unlinking changes no timing, and
    // here the lock doesn't hold it back.
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(steps(), before + 1);
    for (const Clip& c : {video, sound, lockedSound}) EXPECT_FALSE(now(c).linkID);
    model().history().undo();
    // One undo brings the link back with its old id.
    EXPECT_EQ(now(video).linkID, video.linkID);
}

TEST_F(DerivationToolsTest, DuplicatePlacesTheLinkedGroupWithANewLink) {
    struct Case {
        Json start;
        double want;
    };
    // Left out, start is the end of the original, 6. A negative time becomes 0, text instead of a
    // number counts as left out, and 12.01 rounds to a whole frame at 12.
    const Case cases[] = {{nullptr, 6}, {-4, 0}, {"9", 6}, {12.01, 12}};
    for (const Case& c : cases) {
        // Built anew for each case, so copies from the case before can't be overwritten or
        // counted.
        build();
        Json arguments = {{"clip_id", video.id.toString()}};
        // null in the table means that the argument is not sent at all.
        if (!c.start.is_null()) arguments["start"] = c.start;
        const Json r = reply("duplicate_clip", arguments);
        ASSERT_EQ(r.size(), 2u) << c.start << ": the partner on the locked track is not copied";
        const Clip a = *model().project().clip(*Uuid::parse(r[0]["id"].get<std::string>()));
        const Clip b = *model().project().clip(*Uuid::parse(r[1]["id"].get<std::string>()));
        EXPECT_DOUBLE_EQ(a.start, c.want) << c.start;
        EXPECT_DOUBLE_EQ(b.start, c.want) << c.start;
        // The picture comes first in the answer and its sound second, each on the track of its
        // original.
        EXPECT_EQ(a.trackID, video.trackID);
        EXPECT_EQ(b.trackID, sound.trackID);
        ASSERT_TRUE(a.linkID);
        EXPECT_EQ(a.linkID, b.linkID);
        // With the old link the copies would join the original group, and a later edit of one
        // would reach the other.
        EXPECT_NE(a.linkID, video.linkID);
        EXPECT_EQ(now(lockedSound), lockedSound);
    }
}

TEST_F(DerivationToolsTest, ADuplicateOverwritesWhatLiesUnderIt) {
    build();
    // The copy covers 7…11 on V1, over the clip at 8…10.
    reply("duplicate_clip", {{"clip_id", video.id.toString()}, {"start", 7}});
    // The clip lies wholly under the copy, so it is removed and not trimmed.
    EXPECT_FALSE(model().project().clip(nextOnV1.id));
    EXPECT_EQ(now(onV2), onV2);
    model().history().undo();
    // Undoing the duplicate brings back the clip it overwrote in the same step.
    EXPECT_EQ(now(nextOnV1), nextOnV1);
}

TEST_F(DerivationToolsTest, DuringAMagicRunTheDraftTakesEachEditAsAStep) {
    build();
    auto draft = MCPDraft::open(model().project(), &model());
    reply("freeze_frame", {{"clip_id", video.id.toString()}}, draft.get());
    // The cut left the original ids on the left pieces, so both ids still name clips in the draft.
    reply("detach_audio", {{"clip_id", video.id.toString()}}, draft.get());
    reply("duplicate_clip", {{"clip_id", sound.id.toString()}}, draft.get());
    EXPECT_EQ(draft->steps().size(), 3u);
    // Six clips, plus the hold and the right pieces of picture and sound, make nine. The sound is
    // no longer linked by then, so duplicating it adds one more.
    EXPECT_EQ(draft->project().clips.size(), 10u);
    EXPECT_EQ(model().project().clips.size(), 6u);
    draft->close();
}

}  // namespace
}  // namespace qf::test
