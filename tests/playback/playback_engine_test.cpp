#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <cmath>
#include <thread>

#include <QCoreApplication>

#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "source/gate/scrub_caches.h"
#include "playback/playback_engine.h"
#include "playback/playback_engine_internal.h"
#include "render/composition/composition_fixture.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"

namespace qf {
namespace {

using audio::NullAudioOutput;
using test::MediaFixtures;

constexpr double kFrame = 1.0 / 30;

// 1 s of flat greys at 30 fps whose luma starts at 130 (frame n: 130 + 3n),
// with a 880 Hz tone: clip B of the two-clip project, told apart from the
// 16 + 3n ramp of the standard movie.
QString secondMovie() {
    return MediaFixtures::shared().make(
        "engine-b.mp4", {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=30:d=1,format=yuv420p,geq=lum='130+3*N':cb=128:cr=128",
                         "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=1", "-ac", "2", "-c:v",
                         "libx264", "-qp", "0", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// The grey index of a composed frame (see MediaFixtures::frameOfGrey).
int greyIndex(const av::FramePtr& f) { return MediaFixtures::frameOfGrey(av::componentAt(*f, 32, 18, 1) * 255.0); }

// A flat grey picture of a given 8-bit value.
av::FramePtr grey(int width, int height, int value) {
    auto f = av::VideoFrame::allocate(width, height, av::PixelFormat::bgra8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = f->row(y) + 4 * x;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(value);
            p[3] = 255;
        }
    return f;
}

// Scrub frames of every asset at every time: a small grey that tells the
// source time (the grey of 30 fps source frame n is 2n), or none for the
// assets it is told to miss.
class GreyScrubCache final : public ScrubCache {
public:
    std::optional<Uuid> missing;
    std::vector<double> asked;
    av::FramePtr image(const Uuid& asset, double time) override {
        asked.push_back(time);
        if (missing == asset) return nullptr;
        return grey(16, 9, static_cast<int>(std::lround(time * 30)) * 2);
    }
};

// An engine on a driven null output: the test moves the host clock that
// picture and sound share, so what is shown and heard when never depends on
// machine speed; it only waits (real time, generously) for composing.
class EngineTest : public ::testing::Test {
protected:
    test::OpenedMedia media;
    MediaAsset a, b;
    Uuid v1, a1;
    NullAudioOutput* output = nullptr;
    std::unique_ptr<PlaybackEngine> engine;

    void SetUp() override {
        media.project.width = 64;
        media.project.height = 36;
        media.project.fps = 30;
        a = media.open(MediaFixtures::shared().h264());
        b = media.open(secondMovie());
        v1 = media.project.videoTracks.get()[0].id;
        a1 = media.project.audioTracks.get()[0].id;
        auto& clips = media.project.clips;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 1});
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 1, .duration = 1});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = 0, .duration = 1});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = b.id, .start = 1, .duration = 1});
        auto o = std::make_unique<NullAudioOutput>(48000, NullAudioOutput::Mode::driven);
        output = o.get();
        engine = std::make_unique<PlaybackEngine>(std::make_unique<AudioStream>(std::move(o), nullptr), nullptr);
    }
    void TearDown() override {
        engine.reset();
        WorkerPool::shared().waitForIdle();
    }

    static bool waitFor(auto done, double seconds = 30) { return test::waitFor(done, seconds); }
    // Moves the shared clock on by 10 ms, pumping the sound as its timer would.
    void step() {
        engine->audio().pumpNow();
        output->advance(480);
        QCoreApplication::processEvents();
    }
    // Builds and waits for the first frame at `at` and the sound primed there.
    void load(double at = 0) {
        engine->rebuild(media.project, media.inputs(), at, true);
        ASSERT_TRUE(engine->hasCurrentItem());
        ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));
        ASSERT_TRUE(waitFor([&] {
            auto p = engine->audio().primedTime();
            return p && std::fabs(*p - at) < 1e-3;
        }));
    }

    struct Shown {
        double host, pts, heard;
        int grey;
    };
    // Plays the clock on for `seconds`, as the viewer and the editor's tick
    // would: service the loop, pull a frame; records every new frame.
    // The clock moves on only once the frames of the next `kMadeAhead` are
    // made, as a real-time clock beside a compositor that keeps up: a clock
    // that caught up with the frames made would look to the player like a
    // compositor falling behind on a busy machine, and it would leave out
    // frames the clock then waits for.
    static constexpr double kMadeAhead = av::Player::kAheadSeconds / 2;
    std::vector<Shown> run(double seconds) {
        std::vector<Shown> shown;
        const int steps = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < steps; ++i) {
            engine->serviceLoop();
            const bool ready = waitFor([&] { return engine->frameReady(kMadeAhead) || engine->rate() == 0; });
            EXPECT_TRUE(ready) << "at " << engine->currentTime() << " rate " << engine->rate() << " host "
                               << engine->hostNow() << " swap " << engine->swapAt().value_or(-1) << " spare "
                               << engine->spareReady();
            if (auto f = engine->pullFrame()) {
                const double host = engine->hostNow();
                shown.push_back({host, f->pts, engine->audio().timelineTime(host).value_or(NAN), greyIndex(f)});
            }
            step();
        }
        return shown;
    }
    // The grey index the frame at timeline frame k must show.
    static int expectedGrey(int k) { return k < 30 ? k : k + 8; }
};

TEST_F(EngineTest, TwoClipsPlayTheRightFramesAtTheRightTimesWithTheSoundInStep) {
    load(0);
    engine->play(0.0);
    EXPECT_FALSE(engine->awaitingAudioStart());  // primed: picture and sound start together
    const auto shown = run(2.1);
    ASSERT_GT(shown.size(), 50u);
    int previous = -1;
    for (const Shown& s : shown) {
        const int k = static_cast<int>(std::lround(s.pts * 30));
        EXPECT_NEAR(s.pts, k * kFrame, 1e-6);
        EXPECT_EQ(s.grey, expectedGrey(k)) << "frame " << k;
        if (previous >= 0) {
            EXPECT_EQ(k, previous + 1) << "a frame was skipped";
        }
        previous = k;
        // The picture on screen and the sound heard at the same host time
        // are less than a frame apart.
        if (std::isfinite(s.heard) && s.heard >= 0) {  // once the start host time has passed
            EXPECT_GE(s.heard - s.pts, -1e-6) << k;
            EXPECT_LT(s.heard - s.pts, kFrame) << k;
        }
    }
    EXPECT_EQ(previous, 59);  // to the last frame
    EXPECT_EQ(engine->skippedFrames(), 0u);
}

TEST_F(EngineTest, SeekingWhilePlayingKeepsPlayingFromTheNewTimeAndTheSoundFollows) {
    load(0);
    engine->play(0.0);
    run(0.3);
    engine->seek(1.5, false);
    EXPECT_EQ(engine->afterSeek(), PlaybackEngine::AfterSeek::startSound);
    ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));
    EXPECT_NE(engine->rate(), 0);
    const auto shown = run(0.3);
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(shown.front().pts, 1.5 - kFrame);
    for (const Shown& s : shown) EXPECT_EQ(s.grey, expectedGrey(static_cast<int>(std::lround(s.pts * 30))));
    // Once the sound has rejoined, it runs with the picture.
    const Shown& last = shown.back();
    ASSERT_TRUE(std::isfinite(last.heard));
    EXPECT_LT(std::fabs(last.heard - last.pts - kFrame / 2), kFrame);
}

TEST_F(EngineTest, ALoopWrapsOnTheSparePlayerWithoutAGap) {
    load(0.5);
    engine->setLoopSpan(PlaybackEngine::Span{0.5, 1.5});
    ASSERT_TRUE(waitFor([&] { return engine->spareReady(); }));
    engine->play(0.5);
    int wraps = 0;
    std::vector<Shown> shown;
    for (int lap = 0; lap < 14; ++lap) {
        auto part = run(0.1);
        shown.insert(shown.end(), part.begin(), part.end());
        if (engine->takeWrapped()) ++wraps;
    }
    EXPECT_EQ(wraps, 1);
    int previous = -1;
    for (const Shown& s : shown) {
        const int k = static_cast<int>(std::lround(s.pts * 30));
        EXPECT_GE(k, 15);
        EXPECT_LT(k, 45);  // nothing at or past the loop end
        EXPECT_EQ(s.grey, expectedGrey(k));
        if (previous >= 0) {
            EXPECT_TRUE(k == previous + 1 || (previous == 44 && k == 15)) << previous << " → " << k;
        }
        previous = k;
    }
}

TEST_F(EngineTest, AStartWhoseSoundNeverReportsStartsThePictureAlone) {
    load(0);
    engine->play(1.0);  // the sound is primed at 0, not at 1: the picture waits for it
    ASSERT_TRUE(engine->awaitingAudioStart());
    engine->audio().stop();  // the sound's start is dropped and never reports
    ASSERT_TRUE(waitFor([&] { return !engine->awaitingAudioStart(); }));
    for (int i = 0; i < 10; ++i) step();
    EXPECT_NE(engine->rate(), 0);
    EXPECT_GT(engine->currentTime(), 1.0);
}

TEST_F(EngineTest, AGradeKeepsTheItemAndAGainEditRebuildsOnlyTheSound) {
    load(0);
    const auto* item = engine->player().currentItem().get();
    const auto video = engine->player().currentItem()->videoComposition();
    ColorGrade grade;
    grade.exposure = 1;
    media.project.clips.at(0).grade = grade;
    engine->rebuild(media.project, media.inputs(), 0, true);
    EXPECT_EQ(engine->player().currentItem().get(), item);
    EXPECT_NE(engine->player().currentItem()->videoComposition(), video);
    EXPECT_TRUE(engine->isSeeking());  // paused with refresh: the viewer shows the graded frame
    ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));

    const auto graded = engine->player().currentItem()->videoComposition();
    media.project.clips.at(2).gainDB = -6;
    engine->rebuild(media.project, media.inputs(), 0, true);
    EXPECT_EQ(engine->player().currentItem().get(), item);
    EXPECT_EQ(engine->player().currentItem()->videoComposition(), graded);
}

TEST_F(EngineTest, TrackGainsAndAnEmptyProject) {
    media.project.audioTracks.at(0).gainDB = -59.4;
    media.project.audioTracks.at(1).gainDB = -60;
    engine->rebuild(media.project, media.inputs(), 0, true);
    auto gains = engine->audio().gains();
    EXPECT_NEAR(gains[a1], 0.00107, 1e-5);
    EXPECT_EQ(gains[media.project.audioTracks.get()[1].id], 0.0f);

    media.project.clips = CowVector<Clip>{};
    engine->rebuild(media.project, media.inputs(), 0, true);
    EXPECT_FALSE(engine->hasCurrentItem());
    EXPECT_EQ(engine->duration(), 0);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST_F(EngineTest, ScrubFramesComeFromTheScrubCacheAndAMissFallsBackToTheCaller) {
    load(0);
    GreyScrubCache cache;
    ASSERT_TRUE(engine->showScrubFrame(1.5, cache));
    EXPECT_TRUE(engine->showingScrubFrames());
    EXPECT_DOUBLE_EQ(engine->targetTime(), 1.5);
    av::FramePtr shown;
    ASSERT_TRUE(waitFor([&] { return (shown = engine->pullFrame()) != nullptr; }));
    // Clip B at 1.5 s shows its source frame 15: the cached grey 30, stretched over the picture.
    EXPECT_NEAR(av::componentAt(*shown, 32, 18, 1) * 255, 30, 1.5);
    EXPECT_NEAR(engine->shownTime(), 1.5 + 0.0001, 1e-9);
    ASSERT_FALSE(cache.asked.empty());
    EXPECT_NEAR(cache.asked.back(), 0.5, 1e-9);

    // The newest request wins; an ended mode drops what was composing.
    ASSERT_TRUE(engine->showScrubFrame(0.2, cache));
    engine->endScrubFrames();
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(engine->pullFrame(), nullptr);

    cache.missing = b.id;
    EXPECT_FALSE(engine->showScrubFrame(1.5, cache));
    EXPECT_TRUE(engine->showScrubFrame(0.5, cache));  // clip A is still cached
    engine->play(0.0);
    EXPECT_FALSE(engine->showingScrubFrames());  // playing ends scrub frames…
    EXPECT_FALSE(engine->showScrubFrame(0.5, cache));  // …and refuses new ones
}

TEST_F(EngineTest, AStillIsFittedCentredOnBlack) {
    load(0);
    engine->showStill(grey(48, 36, 200), 1, 3.0);  // 4:3 in the 16:9 picture
    EXPECT_TRUE(engine->stillShowing);
    av::FramePtr shown;
    ASSERT_TRUE(waitFor([&] { return (shown = engine->pullFrame()) != nullptr; }));
    ASSERT_EQ(shown->width(), 64);
    ASSERT_EQ(shown->height(), 36);
    EXPECT_NEAR(av::componentAt(*shown, 32, 18, 0) * 255, 200, 1);
    EXPECT_NEAR(av::componentAt(*shown, 2, 18, 0) * 255, 0, 1);   // bar on the left
    EXPECT_NEAR(av::componentAt(*shown, 61, 18, 0) * 255, 0, 1);  // and on the right
    EXPECT_NEAR(av::componentAt(*shown, 12, 2, 0) * 255, 200, 1);  // full height
    engine->seek(1.0, false);
    EXPECT_FALSE(engine->stillShowing);
}

TEST_F(EngineTest, ARebuildWithANewLayoutWhilePlayingIsHandedOverWithoutASeek) {
    load(0);
    engine->play(0.0);
    run(0.3);
    const av::Player* before = &engine->player();
    // A clip on V2 changes the composition's tracks: a new item is needed.
    media.project.clips.push_back(Clip{.trackID = media.project.videoTracks.get()[1].id, .kind = ClipKind::video,
                                       .assetID = a.id, .start = 1.5, .duration = 0.5});
    engine->rebuild(media.project, media.inputs(), engine->currentTime(), true);
    EXPECT_FALSE(engine->isSeeking());  // the running picture goes on
    // The clock stands still while the spare prepares (prepared in no time).
    ASSERT_TRUE(waitFor([&] { return engine->swapAt().has_value(); }));
    const auto shown = run(0.8);
    EXPECT_NE(&engine->player(), before);  // the spare took over
    int previous = -1;
    for (const Shown& s : shown) {
        const int k = static_cast<int>(std::lround(s.pts * 30));
        EXPECT_EQ(s.grey, expectedGrey(k));
        if (previous >= 0) {
            // The new player may hand out the frame of the same time once more.
            EXPECT_TRUE(k == previous + 1 || k == previous) << previous << " then " << k << ": the hand-off left a gap";
        }
        previous = k;
    }
}

TEST_F(EngineTest, AnEditMadeLongerWhilePlayingPlaysOnWhenTheOldEditRunsOutBeforeTheHandOff) {
    int ended = 0;
    engine->setOnEnded([&] { ++ended; });
    load(0);
    engine->play(0.0);
    run(1.5);
    // A clip on V2 after the end: a longer edit on a new item, which the spare takes up.
    media.project.clips.push_back(Clip{.trackID = media.project.videoTracks.get()[1].id, .kind = ClipKind::video,
                                       .assetID = a.id, .start = 2.0, .duration = 0.5});
    engine->rebuild(media.project, media.inputs(), engine->currentTime(), true);
    // The clock runs past the old end before the main loop has heard from the
    // spare, as on a machine too busy to prepare it in time; then the old
    // item's end and the spare's answers come, in whichever order.
    for (int i = 0; i < 60; ++i) {
        engine->audio().pumpNow();
        output->advance(480);
    }
    ASSERT_TRUE(waitFor([&] { return ended > 0 || (engine->frameReady() && engine->currentTime() > 2.0 + kFrame); }));
    EXPECT_EQ(ended, 0) << "playback ended at the end of the edit before the change";
    EXPECT_NE(engine->rate(), 0);
    const auto shown = run(0.5);
    ASSERT_FALSE(shown.empty());
    for (const Shown& s : shown) {
        const int k = static_cast<int>(std::lround(s.pts * 30));
        EXPECT_GE(k, 60);
        EXPECT_EQ(s.grey, k - 60) << "frame " << k;  // the V2 clip's own frames
    }
    EXPECT_EQ(std::lround(shown.back().pts * 30), 74);  // to its last frame
    // It ends at the end of the longer edit, once.
    EXPECT_TRUE(waitFor([&] { return ended > 0; }));
    EXPECT_EQ(ended, 1);
}


// The lines the engine writes to the "playback" category of the log.
class PlaybackLines {
public:
    PlaybackLines() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category && QByteArray(context.category) == "playback") lines().push_back(text);
        });
    }
    ~PlaybackLines() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    QStringList stalls() const { return lines().filter(QStringLiteral("Viewer stalled")); }

private:
    QtMessageHandler previous_ = nullptr;
};

// The milliseconds a "Viewer stalled" line reports.
int stalledMs(const QString& line) {
    return line.section(QStringLiteral("Viewer stalled "), 1).section(' ', 0, 0).toInt();
}

// The current output stops delivering: it is taken off its item, as an output
// the player no longer feeds.
void starve(PlaybackEngine& engine) {
    const auto& item = engine.player().currentItem();
    for (const auto& output : item->outputs()) item->removeOutput(output);
}

TEST_F(EngineTest, AStarvedViewerGetsAFreshOutputOnceItHasAskedAQuarterSecond) {
    PlaybackLines log;
    load(0);
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    step();
    starve(*engine);
    engine->seek(0.5, false);
    ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));
    // The viewer asks at every 10 ms refresh and gets nothing.
    int asked = 0;
    while (engine->healCount() == 0 && asked < 100) {
        EXPECT_EQ(engine->pullFrame(), nullptr);
        step();
        ++asked;
    }
    ASSERT_EQ(engine->healCount(), 1u);
    EXPECT_GE(asked, 25) << "healed before a quarter second of asking";
    EXPECT_LE(asked, 30);
    ASSERT_EQ(log.stalls().size(), 1);
    EXPECT_NEAR(stalledMs(log.stalls()[0]), 260, 20) << log.stalls()[0].toStdString();
    EXPECT_TRUE(log.stalls()[0].endsWith("(picture 0.000, playhead 0.500): fresh frame output"))
        << log.stalls()[0].toStdString();
    // The fresh output brings the landed seek's picture.
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    EXPECT_NEAR(engine->shownTime(), 0.5, 0.5 / 30);
}

TEST_F(EngineTest, AViewerThatStoppedAskingIsNotStalledUntilItAsksInVain) {
    PlaybackLines log;
    load(0);
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    step();
    // A seek lands while the viewer asks for nothing for three seconds (a
    // Magic run holds it); its output meanwhile stopped as well.
    starve(*engine);
    engine->seek(0.5, false);
    ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));
    for (int i = 0; i < 300; ++i) step();
    // Asking again: nothing for the first fifth of a second…
    for (int i = 0; i < 20; ++i) {
        engine->pullFrame();
        step();
    }
    EXPECT_EQ(engine->healCount(), 0u) << "a stall counted over the time nobody asked";
    EXPECT_TRUE(log.stalls().isEmpty());
    // …then, asked in vain, the same repair as for any starved viewer; the
    // line gives the time asked for, not the three seconds before.
    for (int i = 0; i < 20 && engine->healCount() == 0; ++i) {
        engine->pullFrame();
        step();
    }
    ASSERT_EQ(engine->healCount(), 1u);
    ASSERT_EQ(log.stalls().size(), 1);
    EXPECT_LT(stalledMs(log.stalls()[0]), 400) << log.stalls()[0].toStdString();

    // With the output working, a viewer back from a pause shows the landed
    // seek's picture at once, and nothing is healed.
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    engine->seek(1.2, false);
    ASSERT_TRUE(waitFor([&] { return !engine->isSeeking(); }));
    for (int i = 0; i < 300; ++i) step();
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    EXPECT_NEAR(engine->shownTime(), 1.2, 0.5 / 30);
    for (int i = 0; i < 60; ++i) {
        engine->pullFrame();
        step();
    }
    EXPECT_EQ(engine->healCount(), 1u);
    EXPECT_EQ(log.stalls().size(), 1);
}

// The player's frames as a busy machine makes them: each is made when
// asked, but handed to the player only when the test says so, oldest first.
// The first frame of a seek (time 0) comes at once.
class LateCompositor final : public av::ItemCompositor, public std::enable_shared_from_this<LateCompositor> {
public:
    explicit LateCompositor(std::shared_ptr<av::ItemCompositor> inner) : inner_(std::move(inner)) {}

    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>& video, double time) override {
        return inner_->compose(video, time);
    }
    int framesAhead() const override { return inner_->framesAhead(); }
    bool request(const std::shared_ptr<const av::VideoComposition>& video, double time, Done done) override {
        if (time < kFrame / 2) return inner_->request(video, time, std::move(done));
        {
            std::lock_guard g(lock_);
            ++making_;
        }
        std::weak_ptr<LateCompositor> weak = weak_from_this();
        const bool taken = inner_->request(video, time, [weak, time, done](av::FramePtr frame) {
            if (auto self = weak.lock()) {
                std::lock_guard g(self->lock_);
                --self->making_;
                self->latest_ = std::max(self->latest_, time);
                self->made_.push_back({time, std::move(frame), done});
            }
        });
        if (!taken) {
            std::lock_guard g(lock_);
            --making_;
        }
        return taken;
    }
    void cancelRequests() override { inner_->cancelRequests(); }

    // Whether everything asked for is made, a frame is waiting, and the frame
    // for `t` has been made: the player asks for frames on its own thread by
    // the clock, which on a busy machine can fall behind a clock the test
    // moves as fast as it likes.
    bool madeThrough(double t) {
        std::lock_guard g(lock_);
        return making_ == 0 && !made_.empty() && (t < kFrame || latest_ >= t - kFrame / 2);
    }
    // Hands over the frames made for times up to `upTo`; the times of those with a picture.
    std::vector<double> handOver(double upTo) {
        std::vector<Made> due;
        {
            std::lock_guard g(lock_);
            while (!made_.empty() && made_.front().time <= upTo + 1e-9) {
                due.push_back(std::move(made_.front()));
                made_.erase(made_.begin());
            }
        }
        std::vector<double> times;
        for (Made& m : due) {
            if (m.frame) times.push_back(m.time);
            m.done(std::move(m.frame));
        }
        return times;
    }

private:
    struct Made {
        double time;
        av::FramePtr frame;
        Done done;
    };
    std::shared_ptr<av::ItemCompositor> inner_;
    std::mutex lock_;
    int making_ = 0;
    double latest_ = -1;
    std::vector<Made> made_;
};

// Every item made while it lives has its frames made late.
class LateFrames {
public:
    LateFrames() {
        playback::setCompositorWrapForTesting([this](std::shared_ptr<av::ItemCompositor> inner) {
            auto late = std::make_shared<LateCompositor>(std::move(inner));
            std::lock_guard g(lock_);
            made_.push_back(late);
            return late;
        });
    }
    ~LateFrames() { playback::setCompositorWrapForTesting({}); }
    std::vector<std::shared_ptr<LateCompositor>> compositors() {
        std::lock_guard g(lock_);
        return made_;
    }

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<LateCompositor>> made_;
};

TEST_F(EngineTest, FramesMadeLateAtTheStartAndThroughADissolveReachTheScreenAndNoStallIsReported) {
    PlaybackLines log;
    LateFrames late;
    // A dissolve from A into B: pictures of two sources at once around 1 s.
    media.project.clips.at(1).transitionIn = Transition{TransitionKind::dissolve, 0.5};
    load(0);
    ASSERT_EQ(late.compositors().size(), 1u);
    LateCompositor& made = *late.compositors().front();
    ASSERT_TRUE(waitFor([&] { return engine->pullFrame() != nullptr; }));
    engine->play(0.0);
    // Every frame reaches the player 5 frames after its time, 6 from the
    // dissolve on (two sources to read and blend): more than the few frames
    // a picture may stand off the clock, less than a stall. Whatever is
    // handed over before a refresh is due then, and the newest of it must be
    // what that refresh shows.
    std::vector<double> handed, shown;
    for (int i = 0; i < 170; ++i) {
        const double clock = engine->currentTime();
        const double lag = (clock < 0.7 ? 5 : 6) * kFrame;
        const bool waiting = waitFor([&] { return made.madeThrough(clock - lag); });
        ASSERT_TRUE(waiting) << "the frame for " << clock - lag << " was never made, at " << clock;
        const std::vector<double> now = made.handOver(clock - lag);
        handed.insert(handed.end(), now.begin(), now.end());
        const av::FramePtr f = engine->pullFrame();
        if (!now.empty()) {
            ASSERT_TRUE(f) << "the frame made for " << now.back() << " was not shown at " << clock;
            EXPECT_NEAR(f->pts, now.back(), 1e-6) << "at " << clock;
        }
        if (f) shown.push_back(f->pts);
        engine->serviceLoop();
        step();
    }
    // The picture moved on through the start and the dissolve, frame by
    // frame as they came, with no stretch of them left off. (On a busy
    // machine the player gives up on some frames it asked for late, so fewer
    // come with a picture.)
    ASSERT_GT(handed.size(), 15u);
    EXPECT_LT(handed.front(), 0.1);
    EXPECT_GT(handed.back(), 1.2);
    for (double t : handed) EXPECT_TRUE(std::find(shown.begin(), shown.end(), t) != shown.end()) << t;
    EXPECT_EQ(engine->healCount(), 0u);
    EXPECT_TRUE(log.stalls().isEmpty()) << log.stalls().join('\n').toStdString();
}

// The viewer's pictures at the size it draws them: made there when the
// drawn size has the picture's shape (the surface's 2 % stretch at most),
// left alone otherwise, and a left-right ramp stays a ramp when shrunk.
TEST(DrawnFrame, ScalesToTheDrawnSizeOnlyWhereItHasThePicturesShape) {
    struct Case {
        QSize drawn;
        QSize expected;
    };
    const Case cases[] = {
        {{}, {192, 108}},           // none asked
        {{192, 108}, {192, 108}},   // already that size
        {{96, 54}, {96, 54}},       // shrunk
        {{97, 54}, {97, 54}},       // within the stretch the surface allows
        {{384, 216}, {384, 216}},   // enlarged
        {{108, 108}, {192, 108}},   // another shape: the surface shows black for it anyway
        {{100, 54}, {192, 108}},    // just past the stretch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawn.width() << "x" << c.drawn.height());
        image::Frame ramp = image::Frame::make(192, 108, image::PixelFormat::bgra8);
        for (int y = 0; y < 108; ++y)
            for (int x = 0; x < 192; ++x) {
                std::uint8_t* px = ramp.row(y) + 4 * x;
                px[0] = px[1] = px[2] = static_cast<std::uint8_t>(x);
                px[3] = 255;
            }
        const std::uint8_t* before = ramp.row(0);
        const image::Frame out = playback::drawnFrame(ramp, c.drawn);
        ASSERT_EQ(QSize(out.width(), out.height()), c.expected);
        if (c.expected == QSize(192, 108)) {
            EXPECT_EQ(out.row(0), before) << "left as it is, not copied";
            continue;
        }
        // The ramp's value at the same place across the picture, within a step of it.
        for (int x = 0; x < out.width(); x += 7) {
            const double source = (x + 0.5) * 192.0 / out.width() - 0.5;
            EXPECT_NEAR(out.row(out.height() / 2)[4 * x + 1], std::clamp(source, 0.0, 191.0), 1.5) << "x " << x;
        }
    }
}

}  // namespace
}  // namespace qf
