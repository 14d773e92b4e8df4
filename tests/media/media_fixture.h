#pragma once

// A media store on the real event loop, with the app data folder in a fresh
// temporary folder, and a way to wait for its background work.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "media/media_store.h"
#include "platform/core/app_paths.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {

// Runs the event loop until `done` holds or `seconds` pass; false on time-out.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 20) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class MediaFixture : public ::testing::Test {
protected:
    MediaFixture() { setAppDataDirForTesting(data.path()); }
    ~MediaFixture() override { setAppDataDirForTesting({}); }

    // Imports `path` and waits for the answer.
    std::optional<MediaAsset> import(const QString& path, std::optional<MediaAsset> replacing = std::nullopt) {
        bool answered = false;
        std::optional<MediaAsset> result;
        store.importFile(path.toStdString(), replacing, [&](std::optional<MediaAsset> a) {
            answered = true;
            result = std::move(a);
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }, 60)) << "no answer importing " << path.toStdString();
        return result;
    }

    MediaFixtures& media = MediaFixtures::shared();
    TempDir data;
    MediaStore store;
};

}  // namespace qf::test
