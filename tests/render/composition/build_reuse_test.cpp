/*
 * Checks that a composition build that takes picture tracks over from an earlier build equals a
 * build from scratch, and that the number of tracks built again is the expected one. The tests
 * fill a BuildReuse with a first build, build again with the same object after an edit or none,
 * and read the counts from last(). The comparison helpers go down from the whole BuiltTimeline
 * through tracks, instructions and layers to the pixels of a picture. The builds read the project
 * and media store that SetUp fills, so a test edits the project in place and builds again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <variant>

#include "composition_fixture.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/title_image.h"

namespace qf {
namespace {

using test::OpenedMedia;

// ---- comparing two builds field by field ----------------------------------------------------------

void expectSamePicture(const image::Picture& a, const image::Picture& b) {
    // A difference in size or format has to end the helper before the loop, which takes its bounds
    // from a alone. A failed ASSERT leaves only this helper; the caller goes on with its next
    // check.
    ASSERT_EQ(a.extent(), b.extent());
    ASSERT_EQ(a.format(), b.format());
    // Four bytes a pixel, so a row 32 pixels wide compares 128 bytes. Going row by row leaves out
    // any padding at the end of a row.
    const std::size_t bytes = static_cast<std::size_t>(a.frame.width()) * 4;
    for (int y = 0; y < a.frame.height(); ++y)
        ASSERT_EQ(std::memcmp(a.frame.row(y), b.frame.row(y), bytes), 0) << "row " << y;
}

// Pictures are compared by their pixels, since two builds may hold equal images in different
// frames. The other kinds are compared field by field.
void expectSameSource(const RenderLayer::Source& a, const RenderLayer::Source& b) {
    // The kinds must agree first: the std::get calls below throw when b holds another alternative
    // than a.
    ASSERT_EQ(a.index(), b.index());
    if (const auto* t = std::get_if<RenderLayer::TrackSource>(&a)) {
        const auto& u = std::get<RenderLayer::TrackSource>(b);
        EXPECT_EQ(t->trackID, u.trackID);
        EXPECT_EQ(t->orientation, u.orientation);
    } else if (const auto* i = std::get_if<RenderLayer::ImageSource>(&a)) {
        expectSamePicture(i->picture, std::get<RenderLayer::ImageSource>(b).picture);
    } else if (const auto* c = std::get_if<RenderLayer::ColorSource>(&a)) {
        EXPECT_EQ(c->color, std::get<RenderLayer::ColorSource>(b).color);
    } else if (const auto* r = std::get_if<RenderLayer::ReversedSource>(&a)) {
        const auto& s = std::get<RenderLayer::ReversedSource>(b);
        EXPECT_EQ(r->frames, s.frames);
        EXPECT_EQ(r->orientation, s.orientation);
        EXPECT_EQ(r->limit, s.limit);
        EXPECT_EQ(r->clock, s.clock);
        EXPECT_EQ(r->length, s.length);
    } else if (const auto* d = std::get_if<RenderLayer::DecodedSource>(&a)) {
        const auto& e = std::get<RenderLayer::DecodedSource>(b);
        EXPECT_EQ(d->frames, e.frames);
        EXPECT_EQ(d->orientation, e.orientation);
        EXPECT_EQ(d->limit, e.limit);
        EXPECT_EQ(d->clock, e.clock);
    }
}

// Layers are paired by position, so the same layers in another order fail. The sizes are asserted
// first so that b is not read past its end.
void expectSameLayers(const std::vector<RenderLayer>& a, const std::vector<RenderLayer>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Names the layer in failures from this pass, those inside expectSameSource included.
        SCOPED_TRACE("layer " + std::to_string(i));
        const RenderLayer& x = a[i];
        const RenderLayer& y = b[i];
        EXPECT_EQ(x.start, y.start);
        EXPECT_EQ(x.end, y.end);
        EXPECT_EQ(x.fadeStart, y.fadeStart);
        EXPECT_EQ(x.fadeEnd, y.fadeEnd);
        EXPECT_EQ(x.reveal, y.reveal);
        EXPECT_EQ(x.conceal, y.conceal);
        EXPECT_EQ(x.fadeIn, y.fadeIn);
        EXPECT_EQ(x.fadeOut, y.fadeOut);
        EXPECT_EQ(x.inCurve, y.inCurve);
        EXPECT_EQ(x.outCurve, y.outCurve);
        expectSameSource(x.source, y.source);
        EXPECT_EQ(x.cube, y.cube);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(x.transform, y.transform);
        EXPECT_EQ(x.mask, y.mask);
        EXPECT_EQ(x.clock, y.clock);
        EXPECT_EQ(x.greenScreen, y.greenScreen);
        EXPECT_EQ(x.dropShadow, y.dropShadow);
        EXPECT_EQ(x.adjust, y.adjust);
        EXPECT_EQ(x.scrub, y.scrub);
        EXPECT_EQ(x.fillsCanvas, y.fillsCanvas);
        EXPECT_EQ(x.mattes, y.mattes);
    }
}

// Captions are compared by their number, layers in full.
void expectSameInstruction(const TimelineInstruction& a, const TimelineInstruction& b) {
    EXPECT_EQ(a.timeRange, b.timeRange);
    EXPECT_EQ(a.requiredSourceTrackIDs, b.requiredSourceTrackIDs);
    EXPECT_EQ(a.canvas, b.canvas);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.captions.size(), b.captions.size());
    expectSameLayers(a.layers, b.layers);
}

// The fresh build is the reference. Two empty results count as equal and end the comparison. A
// timeline passed in must have a composition, a video composition and a scrub instruction, which
// are read directly; the audio mix may be null in both.
void expectSameBuild(const std::optional<BuiltTimeline>& reused, const std::optional<BuiltTimeline>& fresh) {
    ASSERT_EQ(reused.has_value(), fresh.has_value());
    if (!fresh) return;
    EXPECT_EQ(reused->signature, fresh->signature);
    EXPECT_EQ(reused->duration, fresh->duration);
    EXPECT_EQ(reused->hasAudio, fresh->hasAudio);
    EXPECT_EQ(reused->audioTracks, fresh->audioTracks);

    const auto& tracks = reused->composition->tracks();
    const auto& freshTracks = fresh->composition->tracks();
    ASSERT_EQ(tracks.size(), freshTracks.size());
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("composition track " + std::to_string(t));
        // The ids have to match as well as the segments: a track source in a layer names its
        // composition track by trackID, so a layer taken over is right only while that id still
        // means the same track.
        EXPECT_EQ(tracks[t].trackID(), freshTracks[t].trackID());
        EXPECT_EQ(tracks[t].mediaType(), freshTracks[t].mediaType());
        const auto& s = tracks[t].segments();
        const auto& f = freshTracks[t].segments();
        ASSERT_EQ(s.size(), f.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].file, f[i].file);
            EXPECT_EQ(s[i].sourceTrack, f[i].sourceTrack);
            EXPECT_EQ(s[i].source, f[i].source);
            EXPECT_EQ(s[i].target, f[i].target);
        }
    }

    const auto& instructions = reused->videoComposition->instructions;
    const auto& freshInstructions = fresh->videoComposition->instructions;
    ASSERT_EQ(instructions.size(), freshInstructions.size());
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        SCOPED_TRACE("instruction " + std::to_string(i));
        // The layers are reached through TimelineInstruction, not through the type the list holds.
        // An instruction of another type casts to null, and the ASSERT stops there before the
        // dereference.
        const auto* a = dynamic_cast<const TimelineInstruction*>(instructions[i].get());
        const auto* b = dynamic_cast<const TimelineInstruction*>(freshInstructions[i].get());
        ASSERT_TRUE(a && b);
        expectSameInstruction(*a, *b);
    }
    {
        // The enclosing block ends this trace before the audio checks, whose failures would
        // otherwise carry its label too.
        SCOPED_TRACE("scrub instruction");
        expectSameInstruction(*reused->scrubInstruction, *fresh->scrubInstruction);
    }

    ASSERT_EQ(reused->audioMix != nullptr, fresh->audioMix != nullptr);
    if (fresh->audioMix) {
        const auto& p = reused->audioMix->inputParameters;
        const auto& q = fresh->audioMix->inputParameters;
        ASSERT_EQ(p.size(), q.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].trackID, q[i].trackID);
            EXPECT_EQ(p[i].timePitchAlgorithm, q[i].timePitchAlgorithm);
            EXPECT_EQ(p[i].ramps, q[i].ramps);
        }
    }
}

// ---- a cut on three picture tracks and a sound track -------------------------------------------------

class BuildReuseTest : public ::testing::Test {
protected:
    OpenedMedia media;
    MediaAsset movie, picture;
    Uuid v1, v2, v3, a1;
    // The finished project as SetUp leaves it. Being a copy, it keeps the same ids, so v1 to a1
    // still name their tracks after it is assigned back.
    Project base;
    av::FramePtr baseStill;

    void SetUp() override {
        movie = media.open(test::longMovie());
        picture = MediaAsset{.kind = MediaKind::image, .width = 32, .height = 18};
        media.project.assets.push_back(picture);
        auto still = av::VideoFrame::allocate(32, 18, av::PixelFormat::bgra8);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* p = still->row(y) + 4 * x;
                // The first two channels vary with column and row, so a shifted or turned picture
                // differs from this one. The largest values, 8 * 31 = 248 and 12 * 17 = 204, still
                // fit in a byte.
                p[0] = static_cast<std::uint8_t>(8 * x), p[1] = static_cast<std::uint8_t>(12 * y), p[2] = 90, p[3] = 255;
            }
        media.store.stills_[picture.id] = still;
        baseStill = still;

        Project& p = media.project;
        p.videoTracks.push_back(Track(TrackKind::video));
        // Index order is stacking order from the bottom up, so V3 at index 2 lies on top.
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        v3 = p.videoTracks[2].id;
        a1 = p.audioTracks[0].id;

        // V1: four takes back to back, the third dissolving in.
        for (int i = 0; i < 4; ++i) p.clips.push_back(video(v1, i, 1, 2.0 * i));
        p.clips.at(2).transitionIn = Transition{.kind = TransitionKind::dissolve, .duration = 0.5};
        // Replaces the 2.0 * 2 = 4 that the loop gave this take.
        p.clips.at(2).sourceStart = 5;
        // V2: two takes with a gap, one graded.
        p.clips.push_back(video(v2, 0.5, 1.5, 1));
        Clip graded = video(v2, 2.5, 1, 7);
        ColorGrade warm;
        warm.temperature = 0.3;
        graded.grade = warm;
        p.clips.push_back(graded);
        // V3: two titles, a solid and a still.
        p.clips.push_back(title(0, 1.5, "One"));
        p.clips.push_back(title(2, 1, "Two"));
        // Fills the gap between the titles: "One" ends at 1.5 and "Two" starts at 2.
        Clip solid{.trackID = v3, .kind = ClipKind::solid, .start = 1.5, .duration = 0.5};
        solid.color = RGBA{0.2, 0.4, 0.6, 0.5};
        p.clips.push_back(solid);
        p.clips.push_back(Clip{.trackID = v3, .kind = ClipKind::image, .assetID = picture.id, .start = 3, .duration = 1});
        // A1: the movie's sound under the first two seconds.
        p.clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 2,
                               .fadeIn = 0.25});
        base = p;
    }

    Clip video(const Uuid& track, double start, double duration, double sourceStart) const {
        return Clip{.trackID = track, .kind = ClipKind::video, .assetID = movie.id, .start = start,
                    .duration = duration, .sourceStart = sourceStart};
    }
    Clip title(double start, double duration, const char* text) const {
        Clip c{.trackID = v3, .kind = ClipKind::text, .start = start, .duration = duration};
        c.text.string = text;
        c.text.size = 20;
        return c;
    }
    // Finds the nth clip of a track, from 0, in the order of the project's list, not by start
    // time. On V3 the titles are 0 and 1, the solid 2 and the still 3. The count goes up only for
    // clips of that track, because && skips seen++ for the others. An index holds only until a
    // clip is erased or inserted.
    std::size_t clipIndex(const Uuid& track, std::size_t nth) const {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < media.project.clips.size(); ++i)
            if (media.project.clips[i].trackID == track && seen++ == nth) return i;
        ADD_FAILURE() << "no such clip";
        return 0;
    }

    // Built as the player builds: every track kept, sound and picture.
    std::optional<BuiltTimeline> build(CompositionBuilder::BuildReuse* reuse = nullptr) {
        // With no reuse object this is a build from scratch, which the tests use as the reference.
        return CompositionBuilder::build(media.project, media.inputs(), QSizeF(640, 360), true, true, std::nullopt, true,
                                         false, reuse);
    }
};

TEST_F(BuildReuseTest, ABuildTakingTracksOverEqualsABuildFromScratchAfterEachEdit) {
    struct Case {
        const char* edit;
        std::function<void()> apply;
        std::size_t built;  // picture tracks built again; the others are taken over
    };
    // The edits reach the project through this reference. It stays valid when base is assigned to
    // media.project, since that replaces the contents and not the object.
    Project& p = media.project;
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"a move on V1", [&] { p.clips.at(clipIndex(v1, 1)).start = 6; }, 1},
        {"a trim on V1", [&] { p.clips.at(clipIndex(v1, 3)).duration = 0.4; }, 1},
        {"a delete on V1", [&] { p.clips.erase(clipIndex(v1, 0)); }, 1},
        // One composition track left on V1: those of V2 get other ids, so V2
        // is built again; V3 reads none and is taken over.
        {"V1 down to one clip",
         [&] {
             // The dissolving one stays, so the cut keeps a transition.
             p.clips.erase(clipIndex(v1, 0));
             // Indices close up after each erase: once the first two takes are gone, the
             // dissolving one is 0 and the last one is 1.
             p.clips.erase(clipIndex(v1, 0));
             p.clips.erase(clipIndex(v1, 1));
         },
         2},
        {"a move on V2", [&] { p.clips.at(clipIndex(v2, 0)).start = 0.25; }, 1},
        {"a look changed on V2",
         [&] {
             ColorGrade g;
             g.exposure = 0.5;
             // A look given by name does not keep the track from being taken over: the unchanged
             // build at the end of each case expects 0 tracks built.
             g.look = "Teal and orange";
             p.clips.at(clipIndex(v2, 0)).grade = g;
         },
         1},
        {"a transform on V3's still", [&] { p.clips.at(clipIndex(v3, 3)).transform = ClipTransform{.quarterTurns = 1}; }, 1},
        {"a title's text changed", [&] { p.clips.at(clipIndex(v3, 1)).text.string = "Three"; }, 1},
        {"a title moved", [&] { p.clips.at(clipIndex(v3, 0)).start = 0.5; }, 1},
        {"V2 hidden", [&] { p.videoTracks.at(1).hidden = true; }, 1},
        {"a track added on top",
         [&] {
             Track top(TrackKind::video);
             // The list gets a copy with the same id, so top.id can still be used for the clip.
             p.videoTracks.push_back(top);
             p.clips.push_back(Clip{.trackID = top.id, .kind = ClipKind::solid, .start = 0, .duration = 4});
         },
         1},
        // Under everything, with media: every track with composition tracks
        // above it is built again.
        {"a track added at the bottom",
         [&] {
             Track bottom(TrackKind::video);
             p.videoTracks.insert(0, bottom);
             p.clips.push_back(video(bottom.id, 0, 3, 0));
         },
         3},
        {"V3 removed",
         [&] {
             // V1 and V2 keep their places below the removed track, so both are taken over.
             p.clips.eraseIf([&](const Clip& c) { return c.trackID == v3; });
             p.videoTracks.erase(2);
         },
         0},
        // With V1 goes the cut's only transition.
        {"V1 removed",
         [&] {
             p.clips.eraseIf([&](const Clip& c) { return c.trackID == v1; });
             p.videoTracks.erase(0);
         },
         2},
        {"the sound's gain only", [&] { p.clips.at(clipIndex(a1, 0)).gainDB = -6; }, 0},
        {"the still decoded again",
         [&] {
             // A new frame with other pixels under the same asset id; the project itself does not
             // change. Only V3 shows the still, hence 1.
             auto again = av::VideoFrame::allocate(32, 18, av::PixelFormat::bgra8);
             for (int y = 0; y < 18; ++y) std::memset(again->row(y), 200, 32 * 4);
             media.store.stills_[picture.id] = again;
         },
         1},
        {"the movie reopened", [&] { media.changeRuntime(movie.id, [](MediaRuntime& r) { r.identity += 100; }); }, 2},
        {"the frame rate", [&] { p.fps = 25; }, 3},
        // The first transition of the cut changes how every track is cut.
        {"no transition left", [&] { p.clips.at(clipIndex(v1, 2)).transitionIn.reset(); }, 3},
    };
    // A copy taken before any case runs, because the reopening case changes the identity in the
    // store.
    const MediaRuntime opened = media.store.runtimes().at(movie.id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Runtimes and stills live in the store, outside the project, so assigning base does not
        // undo edits to them. Without the two lines after it, a changed still or identity would
        // carry over into the next case.
        media.project = base;
        media.store.setRuntime(movie.id, opened);
        media.store.stills_[picture.id] = baseStill;
        // A new object for each case, so the first build finds nothing to take over and builds all
        // 3 tracks.
        CompositionBuilder::BuildReuse reuse;
        ASSERT_TRUE(build(&reuse));
        EXPECT_EQ(reuse.last().built, 3u);
        EXPECT_EQ(reuse.last().reused, 0u);

        c.apply();
        const auto reused = build(&reuse);
        EXPECT_EQ(reuse.last().built, c.built);
        // Every video track is either built or taken over, a hidden one included. With a track
        // added on top, 1 + 3 = 4.
        EXPECT_EQ(reuse.last().built + reuse.last().reused, media.project.videoTracks.size());
        // The reference build gets no reuse object, so it leaves the counts in reuse as they are.
        expectSameBuild(reused, build());

        // Built again with nothing changed, every track is taken over and
        // the result is still the same.
        const auto again = build(&reuse);
        EXPECT_EQ(reuse.last().built, 0u);
        expectSameBuild(again, build());
    }
}

TEST_F(BuildReuseTest, ATrackTakenOverDrawsNoTitle) {
    CompositionBuilder::BuildReuse reuse;
    ASSERT_TRUE(build(&reuse));
    RenderContext& context = media.store.renderContext();
    // Empties the cache that the first build filled, so that whatever it holds later was drawn
    // after this point.
    TextRenderer::clearCache(context);

    // An edit on V1: V3's titles are taken over with the pictures drawn before.
    media.project.clips.at(clipIndex(v1, 0)).duration = 0.5;
    const auto built = build(&reuse);
    ASSERT_TRUE(built);
    EXPECT_EQ(TextRenderer::cachedCount(context), 0u);
    std::size_t titles = 0;
    // The scrub instruction holds both titles, although "One" ends at 1.5 and "Two" starts at 2,
    // so one pass finds them. The still, 32 by 18, is scaled by 20 to the full 640 and is left out
    // by its width.
    for (const RenderLayer& layer : built->scrubInstruction->layers)
        if (const auto* image = std::get_if<RenderLayer::ImageSource>(&layer.source))
            if (image->picture.extent().w < 640) ++titles;  // the still is fitted to the whole canvas
    EXPECT_EQ(titles, 2u);

    // An edit on V3 draws its titles again.
    media.project.clips.at(clipIndex(v3, 0)).text.string = "Once";
    ASSERT_TRUE(build(&reuse));
    // Both titles are drawn though one text changed, because a track is built again as a whole and
    // the cache was empty.
    EXPECT_EQ(TextRenderer::cachedCount(context), 2u);
}

TEST_F(BuildReuseTest, TracksReadingAnythingTheKeyCannotSeeAreAlwaysBuilt) {
    // A look read from a file may change on disk without the project changing.
    ColorGrade fromFile;
    // The path alone decides this, as no such file has to exist. V2 is therefore built each time,
    // while V1 and V3 are taken over.
    fromFile.look = "/nonexistent/look.cube";
    media.project.clips.at(clipIndex(v2, 1)).grade = fromFile;
    CompositionBuilder::BuildReuse reuse;
    ASSERT_TRUE(build(&reuse));
    // Two passes show that building the track again does not make it one that can be taken over
    // next time.
    for (int i = 0; i < 2; ++i) {
        const auto built = build(&reuse);
        EXPECT_EQ(reuse.last().built, 1u);
        EXPECT_EQ(reuse.last().reused, 2u);
        expectSameBuild(built, build());
    }

    // A build without pictures neither reads nor changes what is kept.
    ASSERT_TRUE(CompositionBuilder::build(media.project, media.inputs(), QSizeF(16, 16), false, true, std::nullopt, true,
                                          false, &reuse));
    // Still the count from the last pass of the loop, so the build without pictures did not touch
    // it.
    EXPECT_EQ(reuse.last().reused, 2u);
    build(&reuse);
    // The kept tracks survived that build too, although its canvas was 16 by 16; otherwise V1 and
    // V3 would have been built again here.
    EXPECT_EQ(reuse.last().reused, 2u);

    // Forgotten: everything is built.
    reuse.clear();
    build(&reuse);
    EXPECT_EQ(reuse.last().built, 3u);
}

}  // namespace
}  // namespace qf
