// The waveform cache's reader under damaged input: a ".wave" file never
// crashes the reader and never makes it take more heap than a small multiple
// of the file, whatever count the file claims.

#include <cmath>

#include <gtest/gtest.h>

#include "media/waveform.h"
#include "support/cache_fuzzer.h"

namespace qf::test {
namespace {

TEST(MediaCacheFuzz, WaveformsTakeNoMoreThanTheirFile) {
    const auto seedOf = [](std::size_t buckets) {
        Waveform w;
        w.peaksPerSecond = 200;
        for (std::size_t i = 0; i < buckets; ++i) {
            const float v = static_cast<float>(std::fabs(std::sin(double(i) / 7)));
            w.peaks.push_back(v);
            w.left.push_back(v * 0.9f);
            w.right.push_back(v * 0.8f);
            w.rms.push_back(v * 0.5f);
        }
        return WaveformReader::encode(w);
    };
    // Four lists of exactly the floats the file holds.
    fuzzReader("wave", {seedOf(300), seedOf(1)}, 100'000, 0x3A7E, 2, 1024,
               [](const QByteArray& b) { return WaveformReader::decode(b).has_value(); });
}

}  // namespace
}  // namespace qf::test
