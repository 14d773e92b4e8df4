#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "platform/av/lanczos_scaler.h"
#include "platform/av/scaler_threads.h"
#include "platform/av/video_reader.h"
#include "platform/core/stage_threads.h"
#include "support/media_fixtures.h"
#include "support/one_cpu.h"

using namespace qf::av;
using qf::test::MediaFixtures;
using qf::test::OneCpu;

namespace {

int cpusInMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::shared_ptr<VideoReader> scaledReader(int threads = 0) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    if (!file) return nullptr;
    VideoOutputSettings s;
    s.width = 32;
    s.height = 18;
    s.scalerThreads = threads;
    return VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::from(0.0, 0.5), s);
}

}  // namespace

TEST(ScalerThreads, CountTheCpusTheThreadMayRunOnNotTheCpusOnline) {
    EXPECT_EQ(qf::allowedCores(), cpusInMask());
    {
        OneCpu one;
        ASSERT_TRUE(one.held());
        EXPECT_EQ(qf::allowedCores(), 1);
        EXPECT_EQ(scalerThreads(), 1);
    }
    EXPECT_EQ(qf::allowedCores(), cpusInMask());
    EXPECT_EQ(scalerThreads(), cpusInMask() > 1 ? 0 : 1);
}

// FFmpeg 5.1 leaks two frames of a scaler made with "auto" threads when it
// counts one CPU; held to one, every scaler is made with exactly one.
TEST(ScalerThreads, AScalerMadeUnderOneCpuHasOneThread) {
    auto reader = scaledReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->scalerThreads(), -1);
    {
        OneCpu one;
        ASSERT_TRUE(one.held());
        FramePtr f = reader->next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), 32);
        EXPECT_EQ(reader->scalerThreads(), 1);

        auto lanczos = LanczosScaler::make(8, 4, 16, 8);
        ASSERT_TRUE(lanczos);
        EXPECT_EQ(lanczos->threads(), 1);
        std::vector<std::uint8_t> in(8 * 4 * 4, 200), out(16 * 8 * 4, 0);
        ASSERT_TRUE(lanczos->scale(in.data(), 8 * 4, out.data(), 16 * 4));
        EXPECT_EQ(out[(4 * 16 + 8) * 4], 200);
    }
    if (cpusInMask() > 1) {
        auto wide = scaledReader();
        ASSERT_TRUE(wide && wide->next());
        EXPECT_EQ(wide->scalerThreads(), 0);
        auto lanczos = LanczosScaler::make(8, 4, 16, 8);
        ASSERT_TRUE(lanczos);
        EXPECT_EQ(lanczos->threads(), std::min(cpusInMask(), 16));
    }
}

// A reader given its scaler's threads (one of several files read side by
// side) makes its scaler with exactly that many, on any number of CPUs.
TEST(ScalerThreads, AReaderGivenItsScalerThreadsKeepsToThem) {
    for (const int threads : {1, 2}) {
        auto reader = scaledReader(threads);
        ASSERT_TRUE(reader && reader->next());
        EXPECT_EQ(reader->scalerThreads(), threads);
    }
}
