#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/av/video_reader.h"
#include "source/gate/stall_guard.h"
#include "support/media_fixtures.h"

using namespace std::chrono_literals;
namespace av = qf::av;

namespace {
std::shared_ptr<av::VideoReader> openReader() {
    auto file = av::MediaFile::open(qf::test::MediaFixtures::shared().h264().toStdString());
    EXPECT_TRUE(file);
    return av::VideoReader::open(file, file->firstTrack(av::MediaType::video)->index, av::TimeRange::toEnd(0), {});
}
}  // namespace

// The guard's own timing is shortened here (limit 0.2 s, checks every 0.1 s);
// the waits below only bound how long a test may take, generously for a busy
// machine.
TEST(StallGuard, CancelsAReaderThatMakesNoProgress) {
    auto reader = openReader();
    ASSERT_TRUE(reader);
    qf::StallGuard guard(reader, 0.2, 0.1);
    for (int i = 0; i < 3000 && !guard.fired(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(guard.fired());
    EXPECT_EQ(reader->next(), nullptr);
    EXPECT_EQ(reader->status(), av::ReaderStatus::cancelled);
}

TEST(StallGuard, ProgressAndDisarmKeepTheReaderAlive) {
    auto reader = openReader();
    ASSERT_TRUE(reader);
    {
        // The limit is generous so that a loaded machine's slow steps never
        // look like a stall; 0.6 s of progress still spans many checks.
        qf::StallGuard guard(reader, 1.0, 0.05);
        for (int i = 0; i < 20; ++i) {  // 0.6 s of steady progress
            ASSERT_TRUE(reader->next());
            guard.noteProgress();
            std::this_thread::sleep_for(30ms);
        }
        EXPECT_FALSE(guard.fired());
        guard.disarm();
        std::this_thread::sleep_for(1300ms);  // well past the limit, but disarmed
        EXPECT_FALSE(guard.fired());
    }
    EXPECT_NE(reader->next(), nullptr);
    EXPECT_EQ(reader->status(), av::ReaderStatus::reading);
}

TEST(StallGuard, HoldsTheReaderWeakly) {
    std::weak_ptr<av::VideoReader> weak;
    {
        auto reader = openReader();
        weak = reader;
        qf::StallGuard guard(reader, 0.1, 0.05);
        reader.reset();
        EXPECT_TRUE(weak.expired());
        // Fires with nothing left to cancel; the guard's thread may be slow to
        // get its turn on a busy machine.
        for (int i = 0; i < 3000 && !guard.fired(); ++i) std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(guard.fired());
    }
}
