// The transport's rebuilds with a real playback engine: a large project is
// prepared on a worker after an edit, a small one is rebuilt at once, and
// play() never starts on the cut from before the edit.

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "editor/editor_state.h"
#include "editor_fixture.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_stream.h"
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
    EXPECT_FALSE(m.transport().rebuildInFlight());
    EXPECT_DOUBLE_EQ(m.transport().engine().duration(), 12);
    EXPECT_TRUE(m.transport().isPlaying());
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 11);  // not sent back to the start as past the old end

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

}  // namespace
}  // namespace qf::test
