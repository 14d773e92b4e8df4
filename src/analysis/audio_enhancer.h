#pragma once

// Voice isolation of a media file's sound into two stems, a voice and the
// rest, cached as WAV files named by the file's cache name. The media store
// asks for the stems of an asset and installs them once both exist. The
// separation itself is the analysis library's; until it lands, rendering
// fails with a message and the store simply keeps the asset's own sound.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QFileInfo>
#include <QString>

#include "platform/av/media_file.h"
#include "platform/core/app_paths.h"
#include "render/source/reverse_audio.h"

namespace qf {

class AudioEnhancer {
public:
    struct Stems {
        QString voice;
        QString rest;
        friend bool operator==(const Stems&, const Stems&) = default;
    };
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    virtual ~AudioEnhancer() = default;

    // The cache folder of the stems, created when missing.
    static QString folder() { return appDataSubdir("Enhanced"); }
    // Where the stems of the media file at `path` live; touches no file.
    static Stems stems(const QString& path) {
        const QString base = folder() + "/" + ReverseAudio::cacheName(path) + "-v1";
        return {base + "-voice.wav", base + "-rest.wav"};
    }
    // Both stem files exist.
    static bool ready(const Stems& stems) { return QFileInfo::exists(stems.voice) && QFileInfo::exists(stems.rest); }

    // Separates the voice of the sound track `track` of `asset` from the rest
    // and writes both stems. Slow and blocking: run off the main thread.
    // `progress` is called from this thread with fractions 0…1. Throws
    // Failure on any error.
    virtual void render(const std::shared_ptr<const av::MediaFile>& /*asset*/, int /*track*/, const Stems& /*to*/,
                        const std::function<void(double)>& /*progress*/) {
        throw Failure("Voice isolation isn't available.");
    }
};

}  // namespace qf
