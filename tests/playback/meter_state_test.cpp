#include <gtest/gtest.h>

#include <cmath>

#include "media/media_store.h"
#include "model/project.h"
#include "playback/meter_state.h"

namespace qf {
namespace {

struct Store : MediaStore {
    using MediaStore::waveforms_;
};

// 100 buckets a second, every bucket the same: peaks and left at `peak`, right at `right`.
Waveform flat(double peak, double right, int buckets = 1000) {
    Waveform w;
    w.peaksPerSecond = 100;
    w.peaks.assign(static_cast<std::size_t>(buckets), static_cast<float>(peak));
    w.left = w.peaks;
    w.right.assign(static_cast<std::size_t>(buckets), static_cast<float>(right));
    return w;
}

class MeterStateTest : public ::testing::Test {
protected:
    Store store;
    Project project;
    MeterState meters;
    double clock = 100;
    Uuid a1, a2;
    int published = 0;

    void SetUp() override {
        a1 = project.audioTracks.get()[0].id;
        a2 = project.audioTracks.get()[1].id;
        meters.setClock([this] { return clock; });
        for (auto signal : {&MeterState::masterChanged, &MeterState::masterLeftChanged, &MeterState::masterRightChanged,
                            &MeterState::tracksChanged})
            QObject::connect(&meters, signal, [this] { ++published; });
    }
    // A clip on `track` over [start, start + duration) whose media has waveform `w`.
    Clip& clip(const Uuid& track, const Waveform& w, double start = 0, double duration = 5) {
        const Uuid asset = Uuid::random();
        store.waveforms_[asset] = w;
        project.clips.push_back(Clip{.trackID = track, .kind = ClipKind::audio, .assetID = asset, .start = start, .duration = duration});
        return project.clips.at(project.clips.size() - 1);
    }
    Track& track(int i) { return project.audioTracks.at(static_cast<std::size_t>(i)); }
    void update(double time, bool playing = true) { meters.update(project, store, time, playing, false); }
};

TEST(MeterMaths, GainsAndDecibels) {
    struct Case {
        double dB, linear;
    };
    for (const Case c : {Case{-60, 0}, Case{-59.5, 0}, Case{-59.4, 0.0010715}, Case{0, 1}, Case{6, 1.9952623}})
        EXPECT_NEAR(meterGain(c.dB), c.linear, 1e-6) << c.dB;
    EXPECT_EQ(meterDB(0), -60);
    EXPECT_EQ(meterDB(1e-9), -60);
    EXPECT_NEAR(meterDB(0.5), -6.0206, 1e-4);
}

TEST_F(MeterStateTest, TracksReadTheirPeakAndTheMixTheRootOfTheSumOfSquares) {
    clip(a1, flat(0.5, 0.25));
    clip(a2, flat(0.5, 0.25));
    update(1);
    EXPECT_NEAR(meters.tracks().at(a1).level, -6.0206, 1e-3);
    EXPECT_NEAR(meters.tracks().at(a2).level, -6.0206, 1e-3);
    EXPECT_NEAR(meters.master().level, -3.0103, 1e-3);
    EXPECT_NEAR(meters.masterLeft().level, -3.0103, 1e-3);
    EXPECT_NEAR(meters.masterRight().level, 10 * std::log10(2 * 0.0625), 1e-3);
    EXPECT_FALSE(meters.master().clipped);
}

TEST_F(MeterStateTest, ClipMarkAtMinusPointOneDecibel) {
    struct Case {
        double peak;
        bool clipped;
    };
    for (const Case c : {Case{1.0, true}, Case{std::pow(10, -0.1 / 20), true}, Case{std::pow(10, -0.2 / 20), false}}) {
        Store s;
        Project p;
        MeterState m;
        const Uuid asset = Uuid::random();
        s.waveforms_[asset] = flat(c.peak, c.peak);
        p.clips.push_back(Clip{.trackID = p.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = asset, .duration = 5});
        m.update(p, s, 1, true, false);
        EXPECT_EQ(m.tracks().at(p.audioTracks.get()[0].id).clipped, c.clipped) << c.peak;
        EXPECT_EQ(m.master().clipped, c.clipped) << c.peak;
    }
}

TEST_F(MeterStateTest, AMutedTrackFallsFourDecibelsAnUpdateAndItsPeakHoldsHalfASecondThenFallsTwo) {
    clip(a1, flat(0.5, 0.5));
    update(1);
    const double start = meters.tracks().at(a1).level;
    track(0).muted = true;
    for (int i = 1; i <= 8; ++i) {
        clock += 0.125;
        update(1);
        const auto& r = meters.tracks().at(a1);
        EXPECT_NEAR(r.level, std::max(start - 4 * i, -60.0), 1e-9) << i;
        // Held while now ≤ hold time (set 0.5 s after the peak), then 2 dB an update.
        const double expectedPeak = i <= 4 ? start : start - 2 * (i - 4);
        EXPECT_NEAR(r.peak, expectedPeak, 1e-9) << i;
    }
}

TEST_F(MeterStateTest, SoloAndSilentGainsContributeNothing) {
    clip(a1, flat(0.5, 0.5));
    clip(a2, flat(0.25, 0.25));
    track(1).solo = true;
    update(1);
    EXPECT_EQ(meters.tracks().at(a1).level, -60);
    EXPECT_NEAR(meters.master().level, meterDB(0.25), 1e-9);  // the mix follows the soloed track only

    track(1).solo = false;
    track(1).gainDB = -59.5;
    clip(a1, flat(0.9, 0.9)).gainDB = -59.5;
    update(1.5);
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5), 1e-9);  // the louder clip is at −59.5 dB: nothing
    EXPECT_NEAR(meters.master().level, meterDB(0.5), 1e-9);         // and the track at −59.5 dB adds nothing
}

TEST_F(MeterStateTest, ClipEdgesAndSpeedChooseTheBuckets) {
    // A spike 50 ms into the source; elsewhere silence.
    Waveform w = flat(0, 0);
    w.peaks[5] = w.left[5] = w.right[5] = 0.5f;
    Clip& c = clip(a1, w, 1.0, 1.0);
    update(1.08);  // source 0.08: the last 30 ms are buckets 5…8
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5), 1e-9);

    MeterState fresh;
    fresh.setClock([] { return 0.0; });
    fresh.update(project, store, 1.09, true, false);  // buckets 6…9: misses the spike
    EXPECT_EQ(fresh.tracks().at(a1).level, -60);
    c.speed = 2;  // at 2× speed 30 ms of timeline covers 60 ms of source
    MeterState faster;
    faster.setClock([] { return 0.0; });
    faster.update(project, store, 1.05, true, false);  // source 0.10, back to 0.04: buckets 4…10
    EXPECT_NEAR(faster.tracks().at(a1).level, meterDB(0.5), 1e-9);

    MeterState edges;
    edges.setClock([] { return 0.0; });
    c.speed = 1;
    edges.update(project, store, 2.0, true, false);  // the clip's end: excluded
    EXPECT_EQ(edges.tracks().at(a1).level, -60);
}

TEST_F(MeterStateTest, StoppingPublishesSilenceOnceAndSmallChangesNothing) {
    Clip& c = clip(a1, flat(0.5, 0.5));
    update(1);
    published = 0;
    // A change of at most 0.2 dB is not published.
    c.gainDB = -0.15;
    update(1);
    EXPECT_EQ(published, 0);

    update(1, false);
    EXPECT_EQ(published, 4);  // tracks and the three mix readings
    for (const auto& [id, r] : meters.tracks()) EXPECT_EQ(r, MeterReading::silent());
    EXPECT_EQ(meters.master(), MeterReading::silent());
    update(1, false);
    EXPECT_EQ(published, 4);
    // Playing again starts from silence and shows the new values at once.
    update(1);
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5) - 0.15, 1e-9);
}

}  // namespace
}  // namespace qf
