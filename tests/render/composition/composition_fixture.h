#pragma once

// A media store with files made at test time opened in it, and a project
// whose library lists them, for building compositions from real media.

#include <gtest/gtest.h>

#include <QString>

#include "media/media_store.h"
#include "model/project.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "support/media_fixtures.h"

namespace qf::test {

// H.264 64×36 at 30 fps, 12 s, with a 440 Hz sine (48 kHz stereo AAC).
inline QString longMovie() {
    return MediaFixtures::shared().make(
        "long12.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30:duration=12", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=12", "-ac", "2", "-c:v", "libx264", "-g", "15",
                       "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// WAV, 48 kHz mono, 4 s of a sine whose peak is kTonePeak (the generator's
// 1/8 of full scale, halved).
inline constexpr double kTonePeak = 0.0625;
inline QString tone(int hz = 440, const char* name = "tone440.wav") {
    return MediaFixtures::shared().make(
        name, {"-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=4").arg(hz), "-af", "volume=0.5",
               "-c:a", "pcm_s16le"});
}

// A store whose waveforms a test can set.
struct TestMediaStore : MediaStore {
    using MediaStore::stills_;
    using MediaStore::waveforms_;
};

struct OpenedMedia {
    TestMediaStore store;
    Project project;

    // What a build reads besides the project: this store, with no
    // transcripts and no subject mattes.
    CompositionInputs inputs() { return {store, store.renderContext(), {}, nullptr}; }

    // Probes the file, installs its runtime and lists it in the library.
    MediaAsset open(const QString& path) {
        auto probed = MediaStore::probe(path.toStdString());
        EXPECT_TRUE(probed) << path.toStdString();
        if (!probed) return {};
        MediaAsset asset{.path = path.toStdString(),
                         .name = "media",
                         .kind = probed->runtime.hasVideoTrack ? MediaKind::video : MediaKind::audio,
                         .duration = probed->info.duration,
                         .width = probed->info.width,
                         .height = probed->info.height,
                         .fps = probed->info.fps,
                         .hasAudio = probed->runtime.hasAudioTrack};
        MediaRuntime runtime = probed->runtime;
        runtime.asset = asset;
        runtime.identity = ++identity;
        store.setRuntime(asset.id, runtime);
        project.assets.push_back(asset);
        return asset;
    }

    // A sound file opened as a stand-alone sound (reversed sound, a stem).
    static OpenedSound sound(const QString& path) {
        auto file = av::MediaFile::open(path.toStdString());
        EXPECT_TRUE(file);
        const av::TrackInfo* t = file ? file->firstTrack(av::MediaType::audio) : nullptr;
        if (!t) return {};
        return {file, t->index, t->timeRange};
    }

    // Changes an opened file's runtime in place (a reopening, a sound made elsewhere).
    template <class Change>
    void changeRuntime(const Uuid& assetID, Change change) {
        MediaRuntime runtime = store.runtimes().at(assetID);
        change(runtime);
        store.setRuntime(assetID, std::move(runtime));
    }

    std::uint64_t identity = 0;
};

// A project with the tone file open and clips on its audio tracks, built
// for sound only.
class SoundFixture : public ::testing::Test {
protected:
    OpenedMedia media;
    MediaAsset sound;
    Uuid a1, a2;

    void SetUp() override {
        sound = media.open(tone());
        a1 = media.project.audioTracks.get()[0].id;
        a2 = media.project.audioTracks.get()[1].id;
    }
    Clip audio(double start, double duration, double sourceStart = 0) {
        return Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = sound.id, .start = start, .duration = duration,
                    .sourceStart = sourceStart};
    }
    std::optional<BuiltTimeline> build(bool keepAll = false) {
        return CompositionBuilder::build(media.project, media.inputs(), QSizeF(16, 16), false, true, std::nullopt, keepAll, false);
    }
};

}  // namespace qf::test
