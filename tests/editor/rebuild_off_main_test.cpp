// The transport's rebuilds with a real playback engine: a large project is
// prepared on a worker after an edit, a small one is rebuilt at once, and
// play() never starts on the cut from before the edit.

#include <thread>

#include <QCoreApplication>

#include "editor/editor_state.h"
#include "editor_fixture.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_stream.h"
#include "media/media_store.h"
#include "render/grade_baking.h"
#include "support/held_workers.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"

namespace qf::test {
namespace {

class RebuildOffMainTest : public EditorFixture {
protected:
    ~RebuildOffMainTest() override {
        models.clear();
        WorkerPool::shared().waitForIdle();
    }

    // A model whose engine is a real one on a silent output.
    EditorModel& modelWithEngine() {
        EditorEnvironment env = environment(&transcripts);
        env.makeEngine = [] {
            return std::make_unique<PlaybackEngine>(
                std::make_unique<AudioStream>(std::make_unique<audio::NullAudioOutput>(48000, audio::NullAudioOutput::Mode::driven),
                                              nullptr),
                nullptr);
        };
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        return *models.back();
    }
    // `n` solids of 2 s back to back on V1.
    static Project solids(int n) {
        Project p;
        p.width = 64;
        p.height = 36;
        for (int i = 0; i < n; ++i)
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = i * 2.0, .duration = 2});
        return p;
    }
    static void addSolid(EditorModel& m) {
        m.mutate([](Project& p) {
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = p.duration(), .duration = 2});
        });
    }
    // The text of a .cube look that inverts red.
    static std::string invertingLook() {
        std::string table = "LUT_3D_SIZE 2\n";
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    table += std::to_string(1 - r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
        return table;
    }
    // A model with a real engine showing a 4 s photo, opened and built.
    EditorModel& modelWithPhoto() {
        const QString photo = MediaFixtures::shared().make(
            "look-photo.png", {"-f", "lavfi", "-i", "testsrc2=s=64x36", "-frames:v", "1", "-update", "1"});
        EXPECT_FALSE(photo.isEmpty());
        auto& m = modelWithEngine();
        Project p;
        p.width = 64;
        p.height = 36;
        const MediaAsset asset{.path = photo.toStdString(), .name = "look-photo", .kind = MediaKind::image, .width = 64, .height = 36};
        p.assets.push_back(asset);
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::image, .assetID = asset.id, .start = 0, .duration = 4});
        m.history().load(p, std::nullopt, false);
        EXPECT_TRUE(waitFor([&] {
            clock.advance(0.05);
            return !m.library().media().isOpening(asset.id) && !m.transport().rebuildInFlight();
        }));
        return m;
    }
};

TEST_F(RebuildOffMainTest, ALargeProjectIsPreparedOnAWorkerAndASmallOneRebuiltAtOnce) {
    auto& m = modelWithEngine();
    int rebuilt = 0;
    QObject::connect(&m.transport(), &Transport::rebuilt, [&] { ++rebuilt; });
    m.history().load(solids(5), std::nullopt, false);
    clock.advance(1);
    // Five clips are below the default: rebuilt on the spot.
    EXPECT_FALSE(m.transport().rebuildInFlight());
    EXPECT_EQ(rebuilt, 1);
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 10);

    m.transport().setRebuildOffMainFrom(5);
    addSolid(m);
    clock.advance(1);
    // Now prepared on a worker: the engine keeps the cut before until it lands.
    EXPECT_TRUE(m.transport().rebuildInFlight());
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 10);
    ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
    EXPECT_EQ(rebuilt, 2);
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 12);
    EXPECT_TRUE(m.transport().engine().hasCurrentItem());
}

TEST_F(RebuildOffMainTest, PlayRightAfterAnEditPlaysTheEditedCut) {
    auto& m = modelWithEngine();
    m.transport().setRebuildOffMainFrom(1);
    m.history().load(solids(5), std::nullopt, false);
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
    addSolid(m);
    clock.advance(1);
    ASSERT_TRUE(m.transport().rebuildInFlight());
    m.transport().setPlayhead(11);  // only in the edited cut
    m.transport().play();
    // Playing at once; the picture starts when the edited cut is in.
    EXPECT_TRUE(m.transport().isPlaying());
    ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 12);
    EXPECT_TRUE(m.transport().isPlaying());
    EXPECT_FALSE(m.transport().startOnRebuild());
    EXPECT_TRUE(waitFor([&] { return m.transport().engine().rate() > 0; })) << "the picture never started";
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 11);  // not sent back to the start as past the old end
    EXPECT_NEAR(m.transport().engine().currentTime(), 11, 0.5);

    // The worker's late answer changes nothing.
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 12);
    EXPECT_TRUE(m.transport().isPlaying());
}

TEST_F(RebuildOffMainTest, ATabThatSleepsOrClosesWithARebuildInFlightIsLeftAlone) {
    auto& m = modelWithEngine();
    m.transport().setRebuildOffMainFrom(1);
    m.history().load(solids(5), std::nullopt, false);
    clock.advance(1);
    ASSERT_TRUE(m.transport().rebuildInFlight());
    m.transport().sleep();
    EXPECT_FALSE(m.transport().engine().rebuildInFlight());
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(m.transport().engine().hasCurrentItem());  // the dropped answer installed nothing

    m.transport().wake();
    clock.advance(1);
    ASSERT_TRUE(m.transport().rebuildInFlight());
    models.clear();  // the tab closes while its rebuild is prepared
    WorkerPool::shared().waitForIdle();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// A look's ".cube" file is read on a worker even for a small project: the
// edit that sets it is prepared there, and once the file is read, edits of the
// same clip's grade are rebuilt at once again.
TEST_F(RebuildOffMainTest, ALookFileIsReadOnAWorkerWhateverTheProjectsSize) {
    const QString photo = MediaFixtures::shared().make(
        "look-photo.png", {"-f", "lavfi", "-i", "testsrc2=s=64x36", "-frames:v", "1", "-update", "1"});
    ASSERT_FALSE(photo.isEmpty());
    std::string cube = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) cube += std::to_string(1 - r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    const std::string look = temp.str("Invert red.cube");
    writeFile(temp.file("Invert red.cube"), QByteArray::fromStdString(cube));

    auto& m = modelWithEngine();
    RenderContext& context = m.library().media().renderContext();
    Project p;
    p.width = 64;
    p.height = 36;
    const MediaAsset asset{.path = photo.toStdString(), .name = "look-photo", .kind = MediaKind::image, .width = 64, .height = 36};
    p.assets.push_back(asset);
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::image, .assetID = asset.id, .start = 0, .duration = 2});
    m.history().load(p, std::nullopt, false);
    ASSERT_TRUE(waitFor([&] {
        clock.advance(0.05);
        return !m.library().media().isOpening(asset.id) && !m.transport().rebuildInFlight();
    })) << m.library().media().isOpening(asset.id);
    const std::size_t readsBefore = GradeBaker::fileReads(context);

    const Uuid clip = m.project().clips[0].id;
    const auto grade = [&](const std::function<void(ColorGrade&)>& edit) {
        m.mutate([&](Project& q) {
            for (std::size_t i = 0; i < q.clips.size(); ++i)
                if (q.clips[i].id == clip) {
                    ColorGrade g = q.clips[i].grade.value_or(ColorGrade{});
                    edit(g);
                    q.clips.at(i).grade = g;
                }
        });
        clock.advance(1);
    };
    // A rebuild asked for meanwhile (the photo's picture comes in) runs too.
    const auto settled = [&] {
        return waitFor([&] {
            clock.advance(0.05);
            return !m.transport().rebuildInFlight();
        });
    };
    grade([&](ColorGrade& g) { g.look = look; });
    EXPECT_TRUE(m.transport().rebuildInFlight());
    ASSERT_TRUE(settled());
    EXPECT_EQ(GradeBaker::fileReads(context), readsBefore + 1);
    EXPECT_FALSE(GradeBaker::readsLookFile(context, m.project().clips[0].grade));

    // The table is at hand now: a new exposure bakes without reading the
    // file again (the file's stamp is looked at on the worker).
    grade([](ColorGrade& g) { g.exposure = 0.5; });
    EXPECT_TRUE(m.transport().rebuildInFlight());
    ASSERT_TRUE(settled());
    EXPECT_EQ(GradeBaker::fileReads(context), readsBefore + 1);
    // Without a look file the same clip is rebuilt at once.
    grade([](ColorGrade& g) { g.look = "Teal and orange"; });
    EXPECT_FALSE(m.transport().rebuildInFlight());
}

// play() right after an edit that sets a look file, or while the rebuild of
// one waits for a worker, returns at once and starts once the look is read
// on the worker: it used to finish the rebuild itself, reading the file on
// the main loop (or waiting for the worker that reads it). The workers are
// kept busy until play() has returned.
TEST_F(RebuildOffMainTest, PlayNeverReadsOrWaitsForALookFileItself) {
    const std::string table = invertingLook();
    auto& m = modelWithPhoto();
    ASSERT_FALSE(HasFailure());
    RenderContext& context = m.library().media().renderContext();

    for (const bool rebuildAsked : {false, true}) {
        SCOPED_TRACE(rebuildAsked ? "rebuild waiting for a worker when play() comes" : "rebuild pending when play() comes");
        const QString look = temp.file(rebuildAsked ? "Second.cube" : "First.cube");
        writeFile(look, QByteArray::fromStdString(table));
        const std::size_t readsBefore = GradeBaker::fileReads(context);
        m.transport().seek(0);
        ASSERT_TRUE(waitFor([&] { return !m.transport().engine().isSeeking(); }));

        // Every worker held (for 10 s at most) until play() has returned.
        HeldWorkers workers;
        ASSERT_TRUE(workers.hold());

        const Uuid clip = m.project().clips[0].id;
        m.mutate([&](Project& q) {
            for (std::size_t i = 0; i < q.clips.size(); ++i)
                if (q.clips[i].id == clip) {
                    ColorGrade g;
                    g.look = look.toStdString();
                    q.clips.at(i).grade = g;
                }
        });
        if (rebuildAsked) {
            clock.advance(1);
            EXPECT_TRUE(m.transport().engine().rebuildInFlight());
        }
        m.transport().play();
        const std::size_t readsAtReturn = GradeBaker::fileReads(context);
        const bool deferred = m.transport().startOnRebuild();
        workers.release(false);
        EXPECT_EQ(readsAtReturn, readsBefore) << "play() read the look file itself";
        EXPECT_TRUE(deferred);
        EXPECT_TRUE(m.transport().isPlaying());
        ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
        workers.waitUntilLet();
        EXPECT_EQ(GradeBaker::fileReads(context), readsBefore + 1);
        EXPECT_TRUE(m.transport().isPlaying());
        EXPECT_FALSE(m.transport().startOnRebuild());
        EXPECT_TRUE(waitFor([&] { return m.transport().engine().rate() > 0; })) << "the picture never started";
        m.transport().pause();
    }
}

// Pausing before the rebuild that play() waits for lands leaves the playhead
// and the viewer where they were; the landing then starts nothing.
TEST_F(RebuildOffMainTest, APauseBeforeTheRebuildLandsStartsNothing) {
    auto& m = modelWithEngine();
    m.transport().setRebuildOffMainFrom(1);
    m.history().load(solids(5), std::nullopt, false);
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
    m.transport().seek(3);
    addSolid(m);
    m.transport().play();
    ASSERT_TRUE(m.transport().startOnRebuild());
    m.transport().pause();
    EXPECT_FALSE(m.transport().isPlaying());
    EXPECT_FALSE(m.transport().startOnRebuild());
    ASSERT_TRUE(waitFor([&] { return !m.transport().engine().rebuildInFlight(); }));
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 12);
    EXPECT_FALSE(m.transport().isPlaying());
    EXPECT_EQ(m.transport().engine().rate(), 0);
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 3);
}

// An inspector drag previewing other times (a speed ramp's or a zoom's
// graph), and its end, right after an edit that sets a look file: the
// preview returns at once and shows the graded picture once the look is
// read on a worker. Both used to make the rebuild themselves, reading the
// file on the main loop (or waiting for the worker that reads it).
TEST_F(RebuildOffMainTest, AnInspectorPreviewNeverReadsOrWaitsForALookFileItself) {
    const std::string table = invertingLook();
    auto& m = modelWithPhoto();
    ASSERT_FALSE(HasFailure());
    RenderContext& context = m.library().media().renderContext();

    const struct {
        const char* name;
        bool rebuildAsked;  // the edit's rebuild already waits for a worker
        bool ending;        // endPreview rather than previewAt
    } cases[] = {
        {"First.cube", false, false},
        {"Second.cube", true, false},
        {"Third.cube", false, true},
        {"Fourth.cube", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString look = temp.file(c.name);
        writeFile(look, QByteArray::fromStdString(table));
        const std::size_t readsBefore = GradeBaker::fileReads(context);
        m.transport().seek(0);
        ASSERT_TRUE(waitFor([&] { return !m.transport().engine().isSeeking(); }));

        // Every worker held (for 10 s at most) until the preview has returned.
        HeldWorkers workers;
        ASSERT_TRUE(workers.hold());

        const Uuid clip = m.project().clips[0].id;
        m.mutate([&](Project& q) {
            for (std::size_t i = 0; i < q.clips.size(); ++i)
                if (q.clips[i].id == clip) {
                    ColorGrade g;
                    g.look = look.toStdString();
                    q.clips.at(i).grade = g;
                }
        });
        if (c.rebuildAsked) {
            clock.advance(1);
            EXPECT_TRUE(m.transport().engine().rebuildInFlight());
        }
        if (c.ending) {
            m.transport().endPreview(2);
        } else {
            m.transport().previewAt(2);
        }
        const std::size_t readsAtReturn = GradeBaker::fileReads(context);
        workers.release(false);
        EXPECT_EQ(readsAtReturn, readsBefore) << "the preview read the look file itself";
        ASSERT_TRUE(waitFor([&] {
            clock.advance(0.05);
            return !m.transport().rebuildInFlight() && !m.transport().engine().isSeeking();
        }));
        workers.waitUntilLet();
        EXPECT_EQ(GradeBaker::fileReads(context), readsBefore + 1);
        EXPECT_DOUBLE_EQ(m.transport().playhead(), 2);
        EXPECT_NEAR(m.transport().engine().targetTime(), 2, 1e-3);
        EXPECT_FALSE(m.transport().isPlaying());
        // Back to no grade for the next case.
        m.mutate([&](Project& q) {
            for (std::size_t i = 0; i < q.clips.size(); ++i)
                if (q.clips[i].id == clip) q.clips.at(i).grade.reset();
        });
        ASSERT_TRUE(waitFor([&] {
            clock.advance(0.05);
            return !m.transport().rebuildInFlight();
        }));
    }
}

}  // namespace
}  // namespace qf::test
