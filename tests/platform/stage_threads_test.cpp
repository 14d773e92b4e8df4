#include <gtest/gtest.h>
#include <sched.h>

#include "platform/core/stage_threads.h"
#include "platform/core/worker_pool.h"
#include "support/one_cpu.h"

using qf::test::OneCpu;

// The stages that run at once add up to the cores: the decoders and scalers
// of the sources decoded side by side, and the frames composed at once each
// with OpenCV's share; every stage keeps at least one thread.
TEST(StageThreads, StagesRunningAtOnceShareTheCoresInsteadOfEachTakingThemAll) {
    for (int cores : {1, 2, 3, 4, 6, 8, 15, 16, 32, 64, 200}) {
        SCOPED_TRACE(cores);
        const qf::StageThreads t = qf::stageThreads(cores);
        EXPECT_EQ(t.cores, cores);
        EXPECT_GE(t.compute, 1);
        EXPECT_LE(t.compute, cores);
        EXPECT_GE(t.composing, 1);
        EXPECT_GE(t.opencv, 1);
        EXPECT_LE(t.composing * t.opencv, t.compute);
        EXPECT_GE(t.encoder, 1);
        EXPECT_LE(t.encoder, cores);
        for (int sources : {1, 2, 3, 5}) {
            SCOPED_TRACE(sources);
            EXPECT_GE(t.decoder(sources), 1);
            EXPECT_LE(t.decoder(sources), 16);
            // At most the caller's thread beyond the share of each.
            EXPECT_LE(t.decoder(sources) * sources, std::max(cores, sources) + sources);
            EXPECT_GE(t.scaler(sources), 1);
            EXPECT_LE(t.scaler(sources) * sources, std::max(cores, sources));
        }
        // One source alone takes every core, as FFmpeg's own count does.
        EXPECT_EQ(t.decoder(1), cores == 1 ? 1 : std::min(cores + 1, 16));
        // An export's decoders leave most of a large machine to the encoder.
        EXPECT_GE(t.exportDecoder(), 2);
        if (cores >= 8) {
            EXPECT_LT(t.exportDecoder(), cores / 2);
        }
    }
    // Nonsense counts are read as one core.
    EXPECT_EQ(qf::stageThreads(0).cores, 1);
    EXPECT_EQ(qf::stageThreads(-3).decoder(2), 1);
}

// The decision counts the CPUs the thread may run on, not those online: a
// pool made under `taskset` to one CPU spreads its loops over that one.
TEST(StageThreads, FollowTheCpusTheThreadMayRunOn) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(qf::allowedCores(), CPU_COUNT(&set));
    EXPECT_EQ(qf::stageThreads().cores, CPU_COUNT(&set));
    OneCpu one;
    ASSERT_TRUE(one.held());
    EXPECT_EQ(qf::allowedCores(), 1);
    const qf::StageThreads t = qf::stageThreads();
    EXPECT_EQ(t.compute, 1);
    EXPECT_EQ(t.decoder(1), 1);
    EXPECT_EQ(t.opencv, 1);
    qf::WorkerPool pool(4);
    EXPECT_EQ(pool.computeThreads(), 1);
}
