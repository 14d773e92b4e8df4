// The volume lookup against the ramp scan it stands in for.

#include <gtest/gtest.h>

#include <random>

#include "platform/av/volume_curve.h"

namespace qf::av {
namespace {

// Ramps as the sound builder sets them: runs of back-to-back pieces with
// gaps between runs, now and then an empty or backward range, a repeated
// end, and (when asked) a ramp laid over others.
AudioMixInputParameters randomRamps(std::mt19937& rng, bool overlap) {
    AudioMixInputParameters p;
    std::uniform_int_distribution<int> count(0, 40), piece(1, 9000), gap(0, 30000), kind(0, 19);
    std::uniform_real_distribution<float> level(0, 2);
    Ticks at = std::uniform_int_distribution<Ticks>(-3000, 3000)(rng);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k == 0) {
            p.setVolumeRamp(level(rng), level(rng), TickRange::from(at, at));  // empty
        } else if (k == 1) {
            p.setVolumeRamp(level(rng), level(rng), TickRange::from(at, at - piece(rng)));  // backward
        } else if (k == 2 && !p.ramps.empty()) {
            const Ticks end = p.ramps.back().timeRange.end();  // ends with the last one
            p.setVolumeRamp(level(rng), level(rng), TickRange::from(end, end));
        } else {
            if (k == 3) at += gap(rng);
            const Ticks end = at + piece(rng);
            p.setVolumeRamp(level(rng), level(rng), TickRange::from(at, end));
            at = end;
        }
    }
    if (overlap && !p.ramps.empty()) {
        const Ticks start = p.ramps.front().timeRange.start + piece(rng) / 2;
        p.setVolumeRamp(level(rng), level(rng), TickRange::from(start, start + 4 * piece(rng)));
    }
    // The mixer meets ramps in any order.
    std::shuffle(p.ramps.begin(), p.ramps.end(), rng);
    return p;
}

TEST(VolumeCurve, GivesTheScansVolumeEverywhere) {
    std::mt19937 rng(20261215);
    for (int round = 0; round < 300; ++round) {
        const AudioMixInputParameters p = randomRamps(rng, round % 4 == 3);
        const VolumeCurve curve(p);
        std::vector<double> times;
        for (const VolumeRamp& r : p.ramps)
            for (Ticks t : {r.timeRange.start, r.timeRange.end()})
                for (Ticks d : {-1, 0, 1}) times.push_back(static_cast<double>(t + d) / kTimescale);
        std::uniform_real_distribution<double> anywhere(-0.2, 5);
        for (int i = 0; i < 200; ++i) times.push_back(anywhere(rng));
        times.push_back(-1.0);
        for (double s : times) ASSERT_EQ(curve.at(s), p.volume(s)) << "round " << round << " at " << s;
    }
}

TEST(VolumeCurve, WithoutRampsTheVolumeIsOne) {
    const AudioMixInputParameters none;
    EXPECT_EQ(VolumeCurve(none).at(3), 1.0f);
}

}  // namespace
}  // namespace qf::av
