#pragma once

// What the scrub-frame and film-strip tests share: the app data folder in a
// fresh temporary folder, holding builds at the playback gate, and reading
// the grey of a cached picture.

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include "media/media_fixture.h"  // waitUntil
#include "platform/av/video_frame.h"
#include "platform/core/app_paths.h"
#include "source/gate/playback_gate.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {

// A flat JPEG picture, as a cache file might hold one.
inline QByteArray jpegOf(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Holds background builds at the playback gate while it lives (or until
// released), as a playing viewer would.
class HeldGate {
public:
    HeldGate() { PlaybackGate::beginPlayback(); }
    ~HeldGate() { release(); }
    void release() {
        if (held_) PlaybackGate::endPlayback();
        held_ = false;
    }

private:
    bool held_ = true;
};

// Runs the application's main loop and quits it, as the program does when it
// ends: whatever listens for the quit hears it.
inline void runAndQuitTheApplication() {
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

class ScrubCacheFixture : public ::testing::Test {
protected:
    ScrubCacheFixture() { setAppDataDirForTesting(data.path()); }
    ~ScrubCacheFixture() override { setAppDataDirForTesting({}); }

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void overwrite(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The fixture frame number a decoded grey picture shows.
    static int frameShown(const av::FramePtr& picture) {
        return MediaFixtures::frameOfGrey(255.0 * av::componentAt(*picture, picture->width() / 2, picture->height() / 2, 1));
    }

    MediaFixtures& media = MediaFixtures::shared();
    TempDir data;
};

}  // namespace qf::test
