/*
 * Checks how a project becomes a timeline for playback, in two groups. The first calls the
 * geometry, frame-rate and orientation helpers directly with plain values and needs no media. The
 * second opens a real movie in a store, adds clips to the project and runs the builder, then
 * compares three views of the result: the composition (which media sits on which track and when),
 * the video composition's instructions (the timeline cut into spans) and the scrub instruction,
 * whose layer list the tests use to look at the whole timeline at once. Clips go in before the
 * build, because a project without any yields no timeline.
 */
#include <gtest/gtest.h>

#include "composition_fixture.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"

namespace qf {
namespace {

using test::OpenedMedia;

TEST(CompositionFraming, ReframingCoversTheOutputAndCentresTheWindow) {
    Project portrait;
    portrait.width = 1080;
    portrait.height = 1920;
    const auto f = CompositionBuilder::framing(portrait, QSizeF(1920, 1080), QPointF(0.5, 0.5));
    // The canvas keeps the project's 9:16 shape at the output's width: 1920 * 1920 / 1080 =
    // 3413.33, rounded to 3413. The window is 1080 high, so centring it leaves (3413 - 1080) / 2 =
    // 1166.5 on either side.
    EXPECT_EQ(f.canvas, QSizeF(1920, 3413));
    EXPECT_DOUBLE_EQ(f.offset.x(), 0);
    EXPECT_DOUBLE_EQ(f.offset.y(), 1166.5);

    // The window stays inside the canvas: the top of the picture.
    const auto top = CompositionBuilder::framing(portrait, QSizeF(1920, 1080), QPointF(0.5, 0));
    // The point's y runs down from the top while the offset runs up from the bottom, so y = 0
    // gives the largest offset, 2333, and not 0.
    EXPECT_DOUBLE_EQ(top.offset.y(), 3413 - 1080);

    // Without a point, or with the same shape, the canvas is the output.
    const auto plain = CompositionBuilder::framing(portrait, QSizeF(1920, 1080), std::nullopt);
    EXPECT_EQ(plain.canvas, QSizeF(1920, 1080));
    EXPECT_EQ(plain.offset, QPointF(0, 0));
    const auto same = CompositionBuilder::framing(portrait, QSizeF(540, 960), QPointF(0.2, 0.9));
    EXPECT_EQ(same.canvas, QSizeF(540, 960));

    // A wide project in a square output: the canvas is widened instead.
    Project wide;
    const auto square = CompositionBuilder::framing(wide, QSizeF(1080, 1080), QPointF(1, 0.5));
    EXPECT_EQ(square.canvas, QSizeF(1920, 1080));
    // x is not flipped: a point at the right edge gives the largest offset, 840.
    EXPECT_DOUBLE_EQ(square.offset.x(), 1920 - 1080);
}

TEST(CompositionFraming, FrameDurations) {
    struct Case {
        double fps;
        av::RationalTime expected;
    } cases[] = {{25, {1, 25}},          {30, {1, 30}},           {29.97, {1001, 30000}},
                 {59.94, {1001, 60000}}, {23.976, {1001, 24000}}, {24.0004, {1, 24}},
                 {119.88, {1001, 120000}}, {12.5, {1000, 12500}}, {7.5, {1000, 7500}}, {47.952, {1001, 48000}}};
    for (const auto& c : cases) EXPECT_EQ(CompositionBuilder::frameDuration(c.fps), c.expected) << c.fps;
}

// Sizes above the limit are scaled down, smaller ones are not scaled up, and each side then goes
// to the nearest even number. 4096x2160 scales to 1920x1012.5, giving 1012; 641x361 keeps its
// scale and the halfway cases go up, to 642x362. The 1x1 case shows that a side does not collapse
// to 0.
TEST(CompositionFraming, PreviewSizeKeepsTheLongSideAt1920AndSidesEven) {
    struct Case {
        int w, h;
        QSizeF expected;
    } cases[] = {{3840, 2160, {1920, 1080}}, {1, 1, {2, 2}},         {1920, 1080, {1920, 1080}},
                 {1080, 1920, {1080, 1920}}, {4096, 2160, {1920, 1012}}, {641, 361, {642, 362}}};
    for (const auto& c : cases) {
        Project p;
        p.width = c.w;
        p.height = c.h;
        EXPECT_EQ(CompositionBuilder::previewSize(p), c.expected) << c.w << "x" << c.h;
    }
}

TEST(CompositionFraming, FillsComparesShapesAfterQuarterTurns) {
    const MediaAsset hd{.width = 1920, .height = 1080};
    Clip clip;
    EXPECT_TRUE(CompositionBuilder::fills(QSizeF(1280, 720), hd, clip));
    EXPECT_FALSE(CompositionBuilder::fills(QSizeF(1080, 1920), hd, clip));
    // One quarter turn swaps the sides, so the 1920x1080 picture now has the shape of 1080x1920.
    clip.transform = ClipTransform{.quarterTurns = 1};
    EXPECT_TRUE(CompositionBuilder::fills(QSizeF(1080, 1920), hd, clip));
    // A canvas without height has no shape to compare, so the answer is false.
    EXPECT_FALSE(CompositionBuilder::fills(QSizeF(1080, 0), hd, clip));
}

// The numbers are EXIF orientations. A quarter turn steps through 1, 6, 3, 8 and back to 1, and a
// negative count steps backwards. Two turns from 6 therefore pass 3 and end at 8.
TEST(CompositionFraming, TurnedMovesRoundTheCycle) {
    Clip clip;
    EXPECT_EQ(turned(1, clip), 1);
    clip.transform = ClipTransform{.quarterTurns = 1};
    EXPECT_EQ(turned(1, clip), 6);
    EXPECT_EQ(turned(8, clip), 1);
    clip.transform->quarterTurns = -1;
    EXPECT_EQ(turned(1, clip), 8);
    clip.transform->quarterTurns = 2;
    EXPECT_EQ(turned(6, clip), 8);
    EXPECT_EQ(turned(2, clip), 2);  // mirrored: unchanged
    // The clip still carries two quarter turns, which would take 1 to 3; a solid ignores them.
    clip.kind = ClipKind::solid;
    EXPECT_EQ(turned(1, clip), 1);
}

class BuilderTest : public ::testing::Test {
protected:
    // Each test gets its own store and project, so edits to clips, tracks or runtimes do not leak
    // into the next test.
    OpenedMedia media;
    MediaAsset movie;
    Uuid v1, v2;

    void SetUp() override {
        movie = media.open(test::longMovie());
        // The tests rely on a new project having at least two video tracks; layers of the first
        // come before those of the second in the layer list.
        v1 = media.project.videoTracks.get()[0].id;
        v2 = media.project.videoTracks.get()[1].id;
    }
    // The movie lasts 12 s, so sourceStart plus duration has to stay within that for the clip to
    // have media under it.
    Clip video(const Uuid& track, double start, double duration, double sourceStart = 0) {
        return Clip{.trackID = track, .kind = ClipKind::video, .assetID = movie.id, .start = start,
                    .duration = duration, .sourceStart = sourceStart};
    }
    // keepAll decides whether hidden tracks are still placed in the composition. Tests that need
    // other inputs or a sound-only build call the builder themselves.
    std::optional<BuiltTimeline> build(bool keepAll = false) {
        return CompositionBuilder::build(media.project, media.inputs(), QSizeF(640, 360), true, false, std::nullopt, keepAll,
                                         false);
    }
};

TEST_F(BuilderTest, AnEmptyProjectBuildsNothing) { EXPECT_FALSE(build()); }

TEST_F(BuilderTest, BackToBackClipsAlternateBetweenTwoCompositionTracks) {
    media.project.clips.push_back(video(v1, 0, 1, 0));
    media.project.clips.push_back(video(v1, 1, 1, 3));
    media.project.clips.push_back(video(v1, 2, 1, 6));
    auto built = build();
    ASSERT_TRUE(built);
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 3u);
    const auto a = layers[0].trackID(), b = layers[1].trackID(), c = layers[2].trackID();
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*a, *c);
    // Each composition track is listed once, although the first one serves two clips.
    EXPECT_EQ(built->scrubInstruction->requiredSourceTrackIDs, (std::vector<av::TrackID>{*a, *b}));
    // Both slots are busy everywhere (each clip touches the next), so one
    // instruction covers the timeline.
    EXPECT_EQ(built->videoComposition->instructions.size(), 1u);

    // The first slot holds the first and third clips' media where they play.
    const av::CompositionTrack* first = built->composition->track(*a);
    ASSERT_TRUE(first);
    const auto* at0 = first->segmentAt(av::toTicks(0.5));
    const auto* at2 = first->segmentAt(av::toTicks(2.5));
    ASSERT_TRUE(at0 && at2);
    EXPECT_EQ(at0->source.start, av::toTicks(0));
    EXPECT_EQ(at2->source.start, av::toTicks(6));
    // The second clip plays from 1 to 2 s on the other slot, so this one has a hole there.
    EXPECT_EQ(first->segmentAt(av::toTicks(1.5)), nullptr);
    EXPECT_EQ(built->videoComposition->frameDuration, (av::RationalTime{1, 30}));
    EXPECT_EQ(built->videoComposition->compositor, av::CompositorKind::timeline);
    EXPECT_EQ(built->videoComposition->color, av::ColorTags::rec709());
    EXPECT_DOUBLE_EQ(built->duration, 3);
}

TEST_F(BuilderTest, AGapSplitsTheTimelineIntoThreeInstructions) {
    media.project.clips.push_back(video(v1, 0, 5, 0));
    media.project.clips.push_back(video(v1, 7, 3, 0));
    auto built = build();
    ASSERT_TRUE(built);
    const auto& ins = built->videoComposition->instructions;
    ASSERT_EQ(ins.size(), 3u);
    EXPECT_EQ(ins[0]->timeRange, av::TickRange::from(0, av::toTicks(5)));
    EXPECT_EQ(ins[1]->timeRange, av::TickRange::from(av::toTicks(5), av::toTicks(7)));
    EXPECT_EQ(ins[2]->timeRange, av::TickRange::from(av::toTicks(7), av::toTicks(10)));
    EXPECT_EQ(ins[0]->requiredSourceTrackIDs.size(), 1u);
    // The clips end and start exactly on the gap's edges, and touching an edge counts as taking
    // part. The gap therefore needs both tracks, while each outer span is 2 s away from the other
    // clip and needs one.
    EXPECT_EQ(ins[1]->requiredSourceTrackIDs.size(), 2u);
    EXPECT_EQ(ins[2]->requiredSourceTrackIDs.size(), 1u);
    EXPECT_NE(ins[0]->requiredSourceTrackIDs, ins[2]->requiredSourceTrackIDs);
    EXPECT_EQ(static_cast<const TimelineInstruction&>(*ins[1]).layers.size(), 2u);
}

TEST_F(BuilderTest, HidingATrackWithAllTracksKeptLeavesTheSignatureAndDropsItsLayers) {
    media.project.clips.push_back(video(v1, 0, 2));
    media.project.clips.push_back(video(v2, 0, 2, 4));
    auto shown = build(true);
    media.project.updateTrack(v2, [](Track& t) { t.hidden = true; });
    auto hidden = build(true);
    ASSERT_TRUE(shown && hidden);
    EXPECT_EQ(shown->signature, hidden->signature);
    EXPECT_EQ(shown->scrubInstruction->layers.size(), 2u);
    EXPECT_EQ(hidden->scrubInstruction->layers.size(), 1u);
    EXPECT_EQ(hidden->scrubInstruction->requiredSourceTrackIDs.size(), 1u);
    // The hidden track's media stays in the composition; hiding it removes just the layer that
    // draws it. That is why the signature can stay equal.
    EXPECT_EQ(hidden->composition->tracks().size(), shown->composition->tracks().size());

    // Without keeping all tracks the hidden track is not built at all.
    auto skipped = build(false);
    ASSERT_TRUE(skipped);
    // Here the second clip's media is no longer placed, so the signature has to change.
    EXPECT_NE(skipped->signature, shown->signature);
}

TEST_F(BuilderTest, SignatureFollowsPlacedMediaNotLooks) {
    media.project.clips.push_back(video(v1, 0, 2));
    // Kept as a copy, since the built timeline it comes from is a temporary that ends with this
    // statement.
    const auto before = build()->signature;
    media.project.clips.at(0).fadeIn = 0.5;
    ColorGrade brighter;
    brighter.exposure = 1;
    media.project.clips.at(0).grade = brighter;
    EXPECT_EQ(build()->signature, before);
    media.project.clips.at(0).sourceStart = 1;
    EXPECT_NE(build()->signature, before);
    // Put back first, so that the next difference can come from the identity alone.
    media.project.clips.at(0).sourceStart = 0;
    // A reopened file is a new runtime identity.
    media.changeRuntime(movie.id, [](MediaRuntime& r) { r.identity += 100; });
    EXPECT_NE(build()->signature, before);
}

TEST_F(BuilderTest, StillsSolidsAndTitlesMakeLayersWithoutCuts) {
    media.project.clips.push_back(video(v1, 0, 4));
    Clip solid{.trackID = v2, .kind = ClipKind::solid, .start = 1, .duration = 1};
    solid.color = RGBA{1, 0, 0, 0.998};
    Clip opaque = solid;
    // The copy took over the first solid's id, and two clips in one project need different ones.
    opaque.id = Uuid::random();
    opaque.start = 2;
    // Just enough to count as opaque: 0.998 above does not fill the canvas, 0.999 does.
    opaque.color.a = 0.999;
    Clip title{.trackID = v2, .kind = ClipKind::text, .start = 3, .duration = 1};
    title.text.string = "Hello";
    media.project.clips.push_back(solid);
    media.project.clips.push_back(opaque);
    media.project.clips.push_back(title);
    auto built = build();
    ASSERT_TRUE(built);
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<RenderLayer::ColorSource>(layers[1].source));
    EXPECT_FALSE(layers[1].fillsCanvas);
    EXPECT_TRUE(layers[2].fillsCanvas);
    EXPECT_TRUE(std::holds_alternative<RenderLayer::ImageSource>(layers[3].source));
    // Solids and titles draw without a composition track, so their starts and ends give no reason
    // to cut. The movie's single track is needed throughout.
    EXPECT_EQ(built->videoComposition->instructions.size(), 1u);
}

TEST_F(BuilderTest, StillsAreFittedToTheCanvasAndFillItOnlyWhenOpaque) {
    const MediaAsset picture{.kind = MediaKind::image, .width = 32, .height = 18};
    media.project.assets.push_back(picture);
    auto still = av::VideoFrame::allocate(32, 18, av::PixelFormat::bgra8);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            // Four bytes a pixel in the order blue, green, red, alpha: an opaque red.
            std::uint8_t* p = still->row(y) + 4 * x;
            p[0] = 0, p[1] = 0, p[2] = 200, p[3] = 255;
        }
    // The asset has no path, so its pixels are put straight into the store under its id before the
    // build looks for them.
    media.store.stills_[picture.id] = still;
    media.project.clips.push_back(
        Clip{.trackID = v1, .kind = ClipKind::image, .assetID = picture.id, .start = 0, .duration = 2});
    auto built = build();
    ASSERT_TRUE(built);
    ASSERT_EQ(built->scrubInstruction->layers.size(), 1u);
    const auto& layer = built->scrubInstruction->layers[0];
    const auto* image = std::get_if<RenderLayer::ImageSource>(&layer.source);
    ASSERT_TRUE(image);
    // 32x18 has the canvas's 16:9 shape, so scaling by 20 covers 640x360 without bars.
    EXPECT_EQ(image->picture.extent(), (image::IntRect{0, 0, 640, 360}));
    EXPECT_TRUE(layer.fillsCanvas);

    // Half transparent pixels are premultiplied and keep it from filling.
    still->row(0)[3] = 100;
    // This replaces the timeline that `layer` and `image` point into, so neither may be used from
    // here on. A single pixel with alpha 100 is enough to change the answer.
    built = build();
    const auto& seeThrough = built->scrubInstruction->layers.at(0);
    EXPECT_FALSE(seeThrough.fillsCanvas);
}

// Mattes that give nothing; only who holds them matters here.
class NoMattes final : public MatteSource {
public:
    std::optional<image::Frame> image(const Uuid&, double) const override { return std::nullopt; }
    std::uint64_t revision() const override { return 0; }
};

TEST_F(BuilderTest, SubjectMaskedLayersHoldTheMattesOfTheInputs) {
    Clip masked = video(v1, 0, 2);
    masked.mask = ClipMask{.subject = SubjectPick(Uuid::random(), 0.5, 0.5, 0)};
    media.project.clips.push_back(masked);
    media.project.clips.push_back(video(v2, 0, 2));
    CompositionInputs inputs = media.inputs();
    // The fixture's inputs carry no mattes, which is why this test builds with its own. The
    // comparisons below are of pointers: the layer must share this very object.
    inputs.mattes = std::make_shared<NoMattes>();
    auto built =
        CompositionBuilder::build(media.project, inputs, QSizeF(640, 360), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    const auto& layers = built->scrubInstruction->layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].mattes, inputs.mattes);
    EXPECT_EQ(layers[1].mattes, nullptr) << "no subject mask, no mattes";
    // The spans hold layer lists of their own, so the scrub instruction's being right does not
    // prove theirs.
    for (const auto& instruction : built->videoComposition->instructions)
        for (const RenderLayer& layer : static_cast<const TimelineInstruction&>(*instruction).layers)
            EXPECT_EQ(layer.mattes, layer.mask ? inputs.mattes : nullptr);
}

TEST_F(BuilderTest, CaptionsShowTheWordsOfTheInputsTranscripts) {
    const Uuid a1 = media.project.audioTracks.get()[0].id;
    media.project.clips.push_back(Clip{
        .trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4, .captioned = true});
    // Captions need this track as well as the clip's captioned flag; with either absent no words
    // would be laid out.
    media.project.captions = CaptionTrack{};
    Transcript said;
    said.words = {{0.5, 1.0, "hello"}, {1.1, 1.6, "there"}};
    said.language = "en-US";
    std::vector<std::string> asked;
    const struct {
        const char* name;
        TranscriptLookup lookup;
        bool shown;
    } cases[] = {
        {"no lookup", {}, false},
        {"nothing heard yet",
         [&](const std::string& path) {
             asked.push_back(path);
             return std::optional<Transcript>();
         },
         false},
        {"words heard",
         [&](const std::string& path) {
             asked.push_back(path);
             return std::optional<Transcript>(said);
         },
         true},
    };
    for (const auto& c : cases) {
        // The lookups append to this shared list, so it is emptied for each case. One entry per
        // build means the file's transcript is asked for once, even when there is none yet.
        asked.clear();
        CompositionInputs inputs = media.inputs();
        inputs.transcripts = c.lookup;
        auto built =
            CompositionBuilder::build(media.project, inputs, QSizeF(640, 360), true, false, std::nullopt, false, false);
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(!built->scrubInstruction->captions.empty(), c.shown) << c.name;
        if (c.lookup) {
            EXPECT_EQ(asked, std::vector<std::string>{movie.path}) << c.name;
        }
    }
}

TEST_F(BuilderTest, ASoundOnlyBuildHasOneInstructionWithoutLayers) {
    media.project.clips.push_back(video(v1, 0, 2));
    // Unlike the fixture's build, the two flags after the size are swapped to false and true,
    // which asks for sound without picture. The instruction remains so that the whole 2 s stay
    // covered.
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(16, 16), false, true, std::nullopt, true, false);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->videoComposition->instructions.size(), 1u);
    EXPECT_TRUE(static_cast<const TimelineInstruction&>(*built->videoComposition->instructions[0]).layers.empty());
    EXPECT_EQ(built->videoComposition->instructions[0]->timeRange, av::TickRange::from(0, av::toTicks(2)));
}

TEST_F(BuilderTest, HDRProjectsNameTheHDRCompositorAndHLG) {
    media.project.hdr = true;
    media.project.fps = 59.94;
    media.project.clips.push_back(video(v1, 0, 2));
    auto built = build();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->videoComposition->compositor, av::CompositorKind::hdrTimeline);
    EXPECT_EQ(built->videoComposition->color, av::ColorTags::hlg2020());
    EXPECT_EQ(built->videoComposition->frameDuration, (av::RationalTime{1001, 60000}));
    // A Rec. 709 source in an HDR sequence is decoded by our own reader.
    ASSERT_EQ(built->scrubInstruction->layers.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RenderLayer::DecodedSource>(built->scrubInstruction->layers[0].source));
    EXPECT_TRUE(built->scrubInstruction->hdr);
}

TEST_F(BuilderTest, NeighboursWithinHalfAFrameTouchForTransitions) {
    // A dissolve into the second clip extends the first clip's tail only
    // when the two touch (within half a frame).
    for (const auto& [gap, extended] : std::vector<std::pair<double, bool>>{{0.4 / 30, true}, {1.0 / 30, false}}) {
        media.project.clips = CowVector<Clip>{};
        media.project.clips.push_back(video(v1, 0, 2, 0));
        Clip next = video(v1, 2 + gap, 2, 5);
        next.transitionIn = Transition{.kind = TransitionKind::dissolve, .duration = 0.5};
        media.project.clips.push_back(next);
        auto built = build();
        ASSERT_TRUE(built);
        const auto& layers = built->scrubInstruction->layers;
        ASSERT_EQ(layers.size(), 2u);
        // Either side may supply the overlap, so a later end of the first layer or an earlier
        // start of the second counts. The 1e-9 keeps rounding from passing as an extension.
        const bool touched = layers[0].end > 2 + 1e-9 || layers[1].start < 2 + gap - 1e-9;
        EXPECT_EQ(touched, extended) << gap;
    }
}

}  // namespace
}  // namespace qf
