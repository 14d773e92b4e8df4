// The shared real FFT: a sine on a bin's frequency comes out at that bin, at
// half the size times its amplitude, and nowhere else; transforms made,
// run and dropped on many threads at once all come out the same.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/real_fft.h"

namespace qf {
namespace {

void sineAtBin(RealFFT& fft, int bin, float amplitude) {
    for (int i = 0; i < fft.size(); ++i)
        fft.input()[i] = amplitude * float(std::cos(2 * M_PI * bin * i / fft.size()));
}

TEST(RealFFT, ASineOnABinComesOutThereAlone) {
    struct Case {
        int size, bin;
        float amplitude;
    } cases[] = {{1024, 37, 0.5f}, {8192, 1000, 1.0f}, {256, 1, 0.25f}, {1024, 511, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RealFFT fft(c.size);
        sineAtBin(fft, c.bin, c.amplitude);
        fft.run();
        for (int k = 0; k <= c.size / 2; ++k) {
            const float expected = k == c.bin ? c.amplitude * float(c.size) / 2 : 0.0f;
            EXPECT_NEAR(fft.magnitude(k), expected, 1e-3f * float(c.size)) << k;
        }
    }
}

TEST(RealFFT, ManyThreadsPlanAndRunAtOnce) {
    constexpr int kThreads = 8, kRounds = 20;
    std::vector<float> heard(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&heard, t] {
            float last = 0;
            for (int r = 0; r < kRounds; ++r) {
                RealFFT fft(512 << (r % 3));
                sineAtBin(fft, 9, 1.0f);
                fft.run();
                last = fft.magnitude(9) / (float(fft.size()) / 2);
            }
            heard[std::size_t(t)] = last;
        });
    for (auto& t : threads) t.join();
    for (const float h : heard) EXPECT_NEAR(h, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace qf
