// Freeze Frame's layout and Reverse and its way back.

#include <cmath>
#include <limits>

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Runs the freeze and reverse commands on clips of a 30-second movie and reads the resulting
// layout back from the project. SetUp puts the movie into a new project; a test then places its
// clips with put, selects, sets the playhead where a freeze needs one, and calls the command last,
// because the command acts on what is selected and on where the playhead stands. Expected source
// times come from the clip's start in the file, its speed, its direction and the media's length,
// so another length than 30 would change the figures for reversed clips.
class FreezeTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        media = asset("/nowhere/movie.mov");
        media.duration = 30;
        p.assets.push_back(media);
        // setProject swaps in the whole project, so v1 and a1 have to be the ids of p's own
        // tracks.
        setProject(model(), p);
    }
    // sourceStart is the file time at the clip's left edge: at speed 1 and playing forward, a
    // point t seconds into the clip shows file time sourceStart + t.
    Clip movieClip(const Uuid& track, ClipKind kind, double start, double length, double sourceStart = 0) const {
        Clip c = clipOn(track, kind, start, length);
        c.assetID = media.id;
        c.sourceStart = sourceStart;
        return c;
    }

    Uuid v1, a1;
    MediaAsset media;
};

// The hold goes in at 4 s and what lies behind it moves by its 2 s. The picture becomes 0 to 4 and
// 6 to 12 around the hold, its linked sound is cut at the same point but gets a gap where the
// picture holds, and next goes from 10 to 12.
TEST_F(FreezeTest, AFreezePushesThePictureItsSoundAndTheFollowersLater) {
    auto& m = model();
    const Uuid link = Uuid::random();
    Clip picture = movieClip(v1, ClipKind::video, 0, 10, 3);
    picture.linkID = link;
    Clip sound = movieClip(a1, ClipKind::audio, 0, 10, 3);
    sound.linkID = link;
    const Clip next = movieClip(v1, ClipKind::video, 10, 5);
    put({picture, sound, next});
    m.state().setSelection({picture.id});
    placePlayhead(m, 4);
    ASSERT_TRUE(m.canFreezeFrame());
    expectOneStep(m, [&] { m.freezeFrame(2); }, "freeze");
    // expectOneStep has undone its freeze, so the command runs again for the checks below. A
    // freeze leaves the hold selected, and the undo took that hold away, so the clip is selected
    // again first.
    m.state().setSelection({picture.id});
    m.freezeFrame(2);

    const auto video = clipsOnTrack(m, v1);
    ASSERT_EQ(video.size(), 4u);
    EXPECT_EQ(video[0].id, picture.id);
    EXPECT_DOUBLE_EQ(video[0].duration, 4);
    EXPECT_TRUE(video[1].freeze.value_or(false));
    EXPECT_DOUBLE_EQ(video[1].start, 4);
    EXPECT_DOUBLE_EQ(video[1].duration, 2);
    // The clip begins at 3 s of the file, so the frame 4 s into it lies at 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(video[1].sourceStart, 7);  // the frame at 4 s
    EXPECT_FALSE(video[1].linkID);
    EXPECT_EQ(video[1].assetID, media.id);
    EXPECT_DOUBLE_EQ(video[2].start, 6);
    EXPECT_DOUBLE_EQ(video[2].duration, 6);
    EXPECT_EQ(video[3].id, next.id);
    EXPECT_DOUBLE_EQ(video[3].start, 12);
    const auto audio = clipsOnTrack(m, a1);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_DOUBLE_EQ(audio[0].duration, 4);
    EXPECT_DOUBLE_EQ(audio[1].start, 6);
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{video[1].id});
}

// The lock outranks both the link and the push: sound stays whole although its picture is cut at
// 4, and later stays at 12 instead of going to 14.
TEST_F(FreezeTest, APartnerOnALockedTrackIsNeitherCutNorMoved) {
    auto& m = model();
    const Uuid link = Uuid::random();
    Clip picture = movieClip(v1, ClipKind::video, 0, 10);
    picture.linkID = link;
    Clip sound = movieClip(a1, ClipKind::audio, 0, 10);
    sound.linkID = link;
    const Clip later = movieClip(a1, ClipKind::audio, 12, 2);
    put({picture, sound, later});
    lock(m, a1);
    m.state().setSelection({picture.id});
    placePlayhead(m, 4);
    m.freezeFrame(2);
    const auto audio = clipsOnTrack(m, a1);
    ASSERT_EQ(audio.size(), 2u);
    // Whole clips are compared, so a change to any compared field fails here, not just a new start
    // or length.
    EXPECT_EQ(audio[0], sound);
    EXPECT_EQ(audio[1], later);
    EXPECT_EQ(clipsOnTrack(m, v1).size(), 3u);
}

TEST_F(FreezeTest, TheFrameHeldFollowsTheFrameGridSpeedAndDirection) {
    struct Case {
        const char* name;
        double fps;
        double playhead;
        double speed;
        bool reversed;
        double start;     // freeze start
        double source;    // held source time
    };
    // First case: 2.49 s is frame 62.25 at 25 fps, so the hold starts on frame 62, at 2.48, and
    // shows 10 + 2.48. Second: 3 s at speed 2 uses 6 s of source, giving 10 + 6 = 16. Third: the
    // clip is 10 + 3 = 13 s in, counted back from the end of the 30 s media, less a millisecond:
    // 16.999.
    const Case cases[] = {
        {"between frames at 25 fps", 25, 2.49, 1, false, 2.48, 12.48},
        {"speed 2 from source 10", 30, 3, 2, false, 3, 16},
        {"reversed counts from the media's end", 30, 3, 1, true, 3, 30 - 13 - 0.001},
    };
    for (const auto& c : cases) {
        auto& m = model();
        // The rate has to be in place before placePlayhead, which raises it for the seek and then
        // puts back the rate it found.
        m.mutate([&](Project& p) { p.fps = c.fps; });
        Clip clip = movieClip(v1, ClipKind::video, 0, 5, 10);
        clip.speed = c.speed;
        if (c.reversed) clip.reversed = true;
        put({clip});
        m.state().setSelection({clip.id});
        placePlayhead(m, c.playhead);
        m.freezeFrame(2);
        const auto video = clipsOnTrack(m, v1);
        const auto frozen = std::find_if(video.begin(), video.end(), [](const Clip& k) { return k.freeze.value_or(false); });
        ASSERT_NE(frozen, video.end()) << c.name;
        EXPECT_NEAR(frozen->start, c.start, 1e-9) << c.name;
        EXPECT_NEAR(frozen->sourceStart, c.source, 1e-9) << c.name;
    }
}

TEST_F(FreezeTest, TheTargetMustBeASelectedMovieUnderTheFrame) {
    auto& m = model();
    const Clip clip = movieClip(v1, ClipKind::video, 2, 4);
    // The copy keeps the media and the time span, so it lies under the playhead too and is turned
    // down as an image. It needs an id of its own because clips are selected and looked up by id.
    Clip still = clip;
    still.id = Uuid::random();
    still.kind = ClipKind::image;
    still.trackID = m.project().videoTracks[1].id;
    put({clip, still});
    placePlayhead(m, 3);
    EXPECT_FALSE(m.canFreezeFrame());  // nothing selected
    m.state().setSelection({still.id});
    EXPECT_FALSE(m.canFreezeFrame());
    m.state().setSelection({clip.id});
    // The clip covers 2 to 6 with the start included and the end left out, so a playhead on a cut
    // belongs to the clip that begins there.
    placePlayhead(m, 2);
    EXPECT_TRUE(m.canFreezeFrame());  // the start counts
    placePlayhead(m, 6);
    EXPECT_FALSE(m.canFreezeFrame());  // the end does not
}

// The hold's length may come from an agent: one that is not a positive
// number leaves the timeline as it was instead of pulling the followers back
// over the clip or storing numbers the project file cannot keep.
TEST_F(FreezeTest, AHoldOfNoUsableLengthChangesNothing) {
    auto& m = model();
    const Clip clip = movieClip(v1, ClipKind::video, 0, 10);
    const Clip next = movieClip(v1, ClipKind::video, 10, 4);
    put({clip, next});
    m.state().setSelection({clip.id});
    placePlayhead(m, 4);
    const Project before = m.project();
    // Counted after the playhead is placed, since placePlayhead changes the project through mutate
    // as well.
    const auto steps = m.history().undoStack().size();
    for (double seconds : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        m.freezeFrame(seconds);
        EXPECT_EQ(m.history().undoStack().size(), steps) << seconds;
        EXPECT_TRUE(m.project() == before) << seconds;
    }
    // The same selection and playhead accept a length of 2, which shows that the length alone
    // caused the refusals above.
    m.freezeFrame(2);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_DOUBLE_EQ(m.project().clip(next.id)->start, 12);
}

// At the clip's first frame nothing is cut and the whole clip moves behind
// the hold; less than half a frame before its end nothing is cut either and
// the hold trims the clip's tail instead of leaving an overlap.
TEST_F(FreezeTest, AFreezeAtEitherEdgeOfTheClipCutsNothing) {
    struct Case {
        const char* name;
        double start, length, playhead;
        double clipStart, clipLength;  // the target afterwards
    };
    // First case: the clip at 2 to 6 moves to 4 to 8 and keeps its 4 s, with the hold at 2 to 4.
    // Second: the clip ends 0.4 of a 30 fps frame after the playhead, so that sliver is trimmed
    // off and the hold follows at 4 to 6.
    const Case cases[] = {
        {"first frame", 2, 4, 2, 4, 4},
        {"under half a frame before the end", 0, 4 + 0.4 / 30, 4, 0, 4},
    };
    for (const auto& c : cases) {
        auto& m = model();
        const Clip clip = movieClip(v1, ClipKind::video, c.start, c.length, 1);
        put({clip});
        m.state().setSelection({clip.id});
        placePlayhead(m, c.playhead);
        m.freezeFrame(2);
        const auto video = clipsOnTrack(m, v1);
        // The hold and the target: a third clip would mean that a cut was made after all.
        ASSERT_EQ(video.size(), 2u) << c.name;
        const auto target = m.project().clip(clip.id);
        ASSERT_TRUE(target) << c.name;
        EXPECT_NEAR(target->start, c.clipStart, 1e-9) << c.name;
        EXPECT_NEAR(target->duration, c.clipLength, 1e-9) << c.name;
        const auto frozen = std::find_if(video.begin(), video.end(), [](const Clip& k) { return k.freeze.value_or(false); });
        ASSERT_NE(frozen, video.end()) << c.name;
        EXPECT_NEAR(frozen->start, c.playhead, 1e-9) << c.name;
        EXPECT_NEAR(frozen->duration, 2, 1e-9) << c.name;
    }
}

// A clip counts as a follower if it starts up to a microsecond before the hold, so tiny rounding
// errors in a start don't leave it behind. close is half a microsecond early and moves by 2 s;
// early is two microseconds early and must not.
TEST_F(FreezeTest, FollowersWithinAMicrosecondMove) {
    auto& m = model();
    const Clip clip = movieClip(v1, ClipKind::video, 0, 10);
    const Clip close = movieClip(v1, ClipKind::video, 4 - 0.0000005, 1);
    const Clip early = movieClip(v1, ClipKind::video, 4 - 0.000002, 1);
    put({clip, close, early});
    m.state().setSelection({clip.id});
    placePlayhead(m, 4);
    m.freezeFrame(2);
    EXPECT_NEAR(m.project().clip(close.id)->start, 6 - 0.0000005, 1e-9);
    // early overlaps the target on the same track, so the test accepts that it is gone; if it is
    // still there, it has to be at its old start.
    if (auto e = m.project().clip(early.id)) {
        EXPECT_NEAR(e->start, 4 - 0.000002, 1e-9);
    }
}

TEST_F(FreezeTest, ReverseMirrorsTheSourceAndComesBack) {
    auto& m = model();
    MediaAsset ten = media;
    ten.id = Uuid::random();
    ten.duration = 10;
    m.mutate([&](Project& p) { p.assets.push_back(ten); });
    const Uuid link = Uuid::random();
    Clip picture = movieClip(v1, ClipKind::video, 0, 4, 1);
    picture.assetID = ten.id;
    picture.linkID = link;
    // Copying the picture gives the sound the same link, media and source range; a new id, kind
    // and track make it the partner.
    Clip sound = picture;
    sound.id = Uuid::random();
    sound.kind = ClipKind::audio;
    sound.trackID = a1;
    Clip other = movieClip(v1, ClipKind::video, 5, 4, 1);
    Clip past = movieClip(m.project().videoTracks[1].id, ClipKind::video, 0, 9, 2);
    past.assetID = ten.id;
    put({picture, sound, other, past});

    m.state().setSelection({picture.id, other.id});
    ASSERT_TRUE(m.canReverse());
    expectOneStep(m, [&] { m.reverseSelection(); }, "reverse");
    m.reverseSelection();
    // The clip shows 1 to 5 of a 10 s file. Played backwards, that range begins 10 - 5 = 5 s from
    // the file's end; reversing again gives 10 - 9 = 1.
    EXPECT_DOUBLE_EQ(m.project().clip(picture.id)->sourceStart, 5);
    EXPECT_EQ(m.project().clip(picture.id)->reversed, std::optional<bool>(true));
    EXPECT_EQ(m.project().clip(sound.id)->reversed, std::optional<bool>(true));
    // The command has run twice by now, once inside expectOneStep, so the requests are compared as
    // a set in which repeats don't matter.
    EXPECT_EQ(std::set<Uuid>(storeOf().reversing.begin(), storeOf().reversing.end()), std::set<Uuid>{ten.id});
    EXPECT_FALSE(m.project().clip(other.id)->reversed);  // only the first suitable clip
    m.reverseSelection();
    EXPECT_DOUBLE_EQ(m.project().clip(picture.id)->sourceStart, 1);
    // Tests that the optional is empty: a stored false would fail, because the clip has to return
    // to its unset state.
    EXPECT_FALSE(m.project().clip(picture.id)->reversed);

    m.state().setSelection({past.id});
    m.reverseSelection();
    // Source 2 plus 9 s ends at 11 in a 10 s file; the mirrored start would be -1 and is held at
    // 0.
    EXPECT_DOUBLE_EQ(m.project().clip(past.id)->sourceStart, 0);  // ran past the media's end
}

TEST_F(FreezeTest, ReverseRestoresAClipMadeFromAReversedCopy) {
    auto& m = model();
    Clip clip = movieClip(v1, ClipKind::video, 0, 4, 3);
    // This id belongs to no asset of the project, so the way back relies on what reversedFrom
    // stores and not on finding the original media.
    const Uuid original = Uuid::random();
    clip.reversedFrom = ReverseSource{.assetID = original, .sourceStart = 8};
    put({clip});
    m.state().setSelection({clip.id});
    m.reverseSelection();
    const Clip back = *m.project().clip(clip.id);
    EXPECT_EQ(back.assetID, original);
    EXPECT_DOUBLE_EQ(back.sourceStart, 8);
    EXPECT_FALSE(back.reversedFrom);
}

TEST_F(FreezeTest, ReversingARampMirrorsItInMediaTime) {
    auto& m = model();
    Clip clip = movieClip(v1, ClipKind::video, 0, 4, 2);
    clip.ramp = SpeedRamp{.inFrom = 2, .inTo = 3, .outFrom = 5, .outTo = 6, .startSpeed = 0.5, .endSpeed = 2};
    put({clip});
    m.state().setSelection({clip.id});
    m.reverseSelection();
    const SpeedRamp r = *m.project().clip(clip.id)->ramp;
    // Each point x becomes 30 - x and the two ends trade places: the old way out, 5 to 6, is now
    // the way in, 24 to 25, and the old way in, 2 to 3, ends up at 27 to 28. The start and end
    // speeds swap with them.
    EXPECT_DOUBLE_EQ(r.inFrom, 24);
    EXPECT_DOUBLE_EQ(r.inTo, 25);
    EXPECT_DOUBLE_EQ(r.outFrom, 27);
    EXPECT_DOUBLE_EQ(r.outTo, 28);
    EXPECT_DOUBLE_EQ(r.startSpeed, 2);
    EXPECT_DOUBLE_EQ(r.endSpeed, 0.5);
    m.reverseSelection();
    // Mirroring twice has to give back the same ramp exactly; the whole numbers used here leave no
    // rounding error.
    EXPECT_EQ(*m.project().clip(clip.id)->ramp, *clip.ramp);
}

}  // namespace
}  // namespace qf::test
