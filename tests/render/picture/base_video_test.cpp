/*
 * Checks that BaseVideo::load() provides a two-second video asset and that a second call keeps it,
 * with the app data directory pointed at a temporary one meanwhile. Each look at loaded() happens
 * under BaseVideo::lock().
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/core/app_paths.h"
#include "platform/core/worker_pool.h"
#include "render/base_video.h"
#include "support/temp_dir.h"

using namespace qf;

TEST(BaseVideo, LoadsOnceWithOneVideoTrack) {
    qf::test::TempDir dir;
    setAppDataDirForTesting(dir.path());
    {
        std::lock_guard guard(BaseVideo::lock());
        EXPECT_FALSE(BaseVideo::loaded());
    }
    EXPECT_TRUE(BaseVideo::load(WorkerPool::shared()));
    std::shared_ptr<const av::MediaFile> first;
    {
        std::lock_guard guard(BaseVideo::lock());
        ASSERT_TRUE(BaseVideo::loaded());
        // Holding a reference keeps this asset alive, so an equal pointer later means the same
        // object, not a new one at a reused address.
        first = BaseVideo::loaded()->asset;
        EXPECT_EQ(BaseVideo::loaded()->track.type, av::MediaType::video);
        EXPECT_NEAR(BaseVideo::loaded()->range.duration, 2, 0.05);
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(BaseVideo::filePath())));
    EXPECT_TRUE(BaseVideo::load(WorkerPool::shared()));
    {
        std::lock_guard guard(BaseVideo::lock());
        EXPECT_EQ(BaseVideo::loaded()->asset, first);  // the one loading is reused
    }
    setAppDataDirForTesting({});
}
