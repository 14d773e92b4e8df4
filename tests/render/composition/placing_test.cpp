/*
 * Places single clips on a composition track and checks which span of source lands on which span
 * of timeline. The fixture opens one movie and makes an empty video track; the tests pass a clip
 * and a cursor to CompositionBuilder::insert through place(), then read back the track's segments.
 * A segment pairs a source range with a target range, and the ratio of their lengths is its speed.
 * The last test leaves the builder out and edits a track directly with insertTimeRange and
 * scaleTimeRange. Times are in seconds in clips and in ticks on the track.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "composition_fixture.h"
#include "render/composition/composition_builder.h"

namespace qf {
namespace {

using av::toTicks;

class PlacingTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use file and track
    // unchecked.
    void SetUp() override {
        file = av::MediaFile::open(test::longMovie().toStdString());
        ASSERT_TRUE(file);
        track = file->firstTrack(av::MediaType::video)->index;
    }
    // The cursor goes in as the earliest free time on the track and comes out as the end of what
    // was placed. On false it keeps its value.
    bool place(const Clip& clip, av::TimeRange range, av::Ticks& cursor) {
        return CompositionBuilder::insert(clip, file, track, range, into, cursor);
    }
    std::shared_ptr<const av::MediaFile> file;
    int track = -1;
    av::Composition composition;
    // Refers into composition, so it has to be declared after it: members are initialised in order
    // of declaration.
    av::CompositionTrack& into = composition.addTrack(av::MediaType::video);
};

TEST_F(PlacingTest, DoubleSpeedTakesTwiceTheSourceAndSqueezesIt) {
    // 3 s of timeline at speed 2 use 6 s of source. The clip covers 1 s to 4 s, so the cursor ends
    // at 4. The second argument of TickRange::seconds is a length, not an end.
    const Clip clip{.start = 1, .duration = 3, .sourceStart = 0, .speed = 2};
    av::Ticks cursor = 0;
    ASSERT_TRUE(place(clip, {0, 12}, cursor));
    EXPECT_EQ(cursor, toTicks(4));
    const auto* seg = into.segmentAt(toTicks(2));
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->source, av::TickRange::seconds(0, 6));
    EXPECT_EQ(seg->target, av::TickRange::seconds(1, 3));
    EXPECT_DOUBLE_EQ(seg->speed(), 2);
    // The gap before it is empty.
    EXPECT_EQ(into.segmentAt(toTicks(0.5)), nullptr);
}

TEST_F(PlacingTest, WhenTheSourceRunsOutOnlyWhatIsLeftIsPlacedAtTheClipsPace) {
    // The clip asks for 6 s of source from 8 s, but only 4 s remain before 12. At speed 2 they
    // fill 2 s of timeline, so the clip ends early instead of slowing down to fill its 3 s.
    const Clip clip{.start = 0, .duration = 3, .sourceStart = 8, .speed = 2};
    av::Ticks cursor = 0;
    ASSERT_TRUE(place(clip, {0, 12}, cursor));
    EXPECT_EQ(cursor, toTicks(2));
    const auto* seg = into.segmentAt(toTicks(1));
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->source, av::TickRange::seconds(8, 4));
    EXPECT_EQ(seg->target, av::TickRange::seconds(0, 2));
}

TEST_F(PlacingTest, UnitSpeedIsNeverScaled) {
    // Over 2 s this speed would need only 2e-10 s more source, so both ranges must come out
    // equally long.
    const Clip clip{.start = 0, .duration = 2, .sourceStart = 1, .speed = 1 + 1e-10};
    av::Ticks cursor = 0;
    ASSERT_TRUE(place(clip, {0, 12}, cursor));
    EXPECT_EQ(into.segments().back().source.duration, into.segments().back().target.duration);
}

TEST_F(PlacingTest, AFreezePastTheEndHoldsTheLastSixtiethOfASecond) {
    // The source start of 50 s lies far past the 12 s available, yet a freeze still fills its
    // whole duration, here by stretching 1000 ticks over 2 s.
    Clip clip{.start = 0, .duration = 2, .sourceStart = 50};
    clip.freeze = true;
    av::Ticks cursor = 0;
    ASSERT_TRUE(place(clip, {0, 12}, cursor));
    EXPECT_EQ(cursor, toTicks(2));
    ASSERT_EQ(into.segments().size(), 1u);
    EXPECT_EQ(into.segments()[0].source, av::TickRange::from(toTicks(12) - 1000, toTicks(12)));
    EXPECT_EQ(into.segments()[0].target, av::TickRange::seconds(0, 2));
}

// The 30 fps movie's frame k lasts from k/30 to (k+1)/30 s. A freeze holds a
// sixtieth of a second of source; one starting less than that before a frame's
// end would cross into the next frame halfway through the hold.
TEST_F(PlacingTest, AFreezeHoldsOnlyTheFrameShownAtItsSourceStart) {
    struct Case {
        double sourceStart;
        double heldFrom;  // where the held span starts
    };
    // Frame 33 lasts from 1.1 to 1.1333 s. A sixtieth from 1.12596 would end at 1.1426, so the
    // span moves back to end at 1.1333 and starts at 1.1167. In the same way 1.499 lies in frame
    // 44, which ends at 1.5, and the span starts at 1.4833.
    const Case cases[] = {
        {1.0, 1.0},                          // on a frame's start
        {1.01, 1.01},                        // early in the frame: the span fits
        {1.1259623588398426, 1.1 + 1.0 / 60},  // 7 ms before frame 34
        {1.499, 1.5 - 1.0 / 60},             // just before frame 45
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceStart);
        av::Composition held;
        // This local hides the fixture's track index, which is why the insert below spells out
        // this->track.
        av::CompositionTrack& track = held.addTrack(av::MediaType::video);
        Clip clip{.kind = ClipKind::video, .start = 0, .duration = 2, .sourceStart = c.sourceStart};
        clip.freeze = true;
        av::Ticks cursor = 0;
        ASSERT_TRUE(CompositionBuilder::insert(clip, file, this->track, {0, 12}, track, cursor));
        ASSERT_EQ(track.segments().size(), 1u);
        const av::TickRange source = track.segments()[0].source;
        EXPECT_EQ(source.start, toTicks(c.heldFrom));
        EXPECT_EQ(source.duration, toTicks(1.0 / 60));
        // The small addition keeps a time on a frame boundary from being floored into the frame
        // before by rounding.
        const auto frame = [](av::Ticks t) { return static_cast<int>(std::floor(av::fromTicks(t) * 30 + 1e-6)); };
        EXPECT_EQ(frame(source.start), frame(toTicks(c.sourceStart)));
        // The range's end is exclusive, so the last tick held is one before it.
        EXPECT_EQ(frame(source.start + source.duration - 1), frame(toTicks(c.sourceStart)));
    }
}

TEST_F(PlacingTest, NothingIsPlacedBeforeTheCursorOrFromAnExhaustedSource) {
    av::Ticks cursor = toTicks(2);
    // The clip starts at 1 s, before the cursor at 2 s, and is refused as a whole, not trimmed.
    EXPECT_FALSE(place(Clip{.start = 1, .duration = 2}, {0, 12}, cursor));
    EXPECT_EQ(cursor, toTicks(2));
    // A source start equal to the range's end leaves nothing to place.
    EXPECT_FALSE(place(Clip{.start = 3, .duration = 2, .sourceStart = 12}, {0, 12}, cursor));
    EXPECT_FALSE(place(Clip{.start = 3, .duration = 0}, {0, 12}, cursor));
    EXPECT_TRUE(into.segments().empty());
}

TEST_F(PlacingTest, ARampPlaysAsLinearPiecesEndingWhereTheRampEnds) {
    Clip clip{.kind = ClipKind::video, .start = 0, .duration = 1, .sourceStart = 0, .speed = 2};
    // Two short eased spans (0.05 s of timeline or so each) still get 4 pieces.
    clip.ramp = SpeedRamp{.inFrom = 0, .inTo = 0.1, .outFrom = 1.5, .outTo = 1.6, .startSpeed = 1, .endSpeed = 1};
    // The ramp itself says how long the clip lasts, replacing the duration of 1 set above. A plain
    // division by the speed would ignore the slower eased spans.
    clip.duration = clip.ramp->span(0, 1.8, 2);
    av::Ticks cursor = 0;
    ASSERT_TRUE(place(clip, {0, 12}, cursor));
    EXPECT_EQ(cursor, toTicks(clip.duration));
    // 4 pieces per span plus the constant stretches between and after.
    EXPECT_EQ(into.segments().size(), 4u + 1 + 4 + 1);
    // Back to back, with the source walked in order.
    for (std::size_t i = 1; i < into.segments().size(); ++i) {
        // Compared in ticks without tolerance, so rounding one piece's end must not open a gap or
        // overlap before the next.
        EXPECT_EQ(into.segments()[i].target.start, into.segments()[i - 1].target.end());
        EXPECT_EQ(into.segments()[i].source.start, into.segments()[i - 1].source.end());
    }
    // Faster in the middle than in the eased spans.
    EXPECT_NEAR(into.segments()[4].speed(), 2, 1e-3);
    EXPECT_LT(into.segments()[0].speed(), 1.5);
}

TEST(CompositionTrackEdits, InsertingInsideMediaSplitsItAndMovesTheRestLater) {
    auto file = av::MediaFile::open(test::longMovie().toStdString());
    ASSERT_TRUE(file);
    const int t = file->firstTrack(av::MediaType::video)->index;
    av::Composition c;
    auto& track = c.addTrack(av::MediaType::video);
    ASSERT_TRUE(track.insertTimeRange(av::TickRange::seconds(0, 4), file, t, 0));
    // Inserting at 1 s cuts the first segment in two: source 0 to 1 stays, source 10 to 11 plays
    // from 1 to 2 s, and the rest, from source 1, now starts at 2 s.
    ASSERT_TRUE(track.insertTimeRange(av::TickRange::seconds(10, 1), file, t, toTicks(1)));
    ASSERT_EQ(track.segments().size(), 3u);
    EXPECT_EQ(track.end(), toTicks(5));
    EXPECT_EQ(track.segmentAt(toTicks(1.5))->source.start, toTicks(10));
    EXPECT_EQ(track.segmentAt(toTicks(2))->source.start, toTicks(1));
    // Stretches only the inserted second to 3 s. What follows moves 2 s later, so the end goes
    // from 5 to 7 s.
    track.scaleTimeRange(av::TickRange::seconds(1, 1), toTicks(3));
    EXPECT_EQ(track.end(), toTicks(7));
    EXPECT_NEAR(track.segmentAt(toTicks(2))->speed(), 1.0 / 3, 1e-9);
    // Both refused inserts must leave the track as it was; the duration below is still 7 s.
    EXPECT_FALSE(track.insertTimeRange(av::TickRange::seconds(30, 1), file, t, 0));
    EXPECT_FALSE(track.insertTimeRange(av::TickRange::seconds(0, 1), file, 99, 0));
    EXPECT_EQ(c.duration(), toTicks(7));
}

}  // namespace
}  // namespace qf
