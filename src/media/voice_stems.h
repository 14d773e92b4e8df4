#pragma once

// The two stems voice isolation makes of a media file's sound (the voice and
// the rest) and the shape of the function that makes them. The media store
// plays and waits for stems through this alone; media analysis supplies the
// maker (`AudioEnhancer::render`), so the media library need not link it.

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QFileInfo>
#include <QString>

#include "platform/av/media_file.h"
#include "platform/core/app_paths.h"
#include "source/reverse_audio.h"

namespace qf {

struct VoiceStems {
    QString voice;
    QString rest;
    std::array<QString, 2> all() const { return {voice, rest}; }
    friend bool operator==(const VoiceStems&, const VoiceStems&) = default;

    // A failure with a user-facing message.
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
        std::string message() const { return what(); }
    };
    // Fractions 0 … 1, called on the rendering thread.
    using Progress = std::function<void(double)>;
    // True once the work should stop; asked at every check.
    using CancelCheck = std::function<bool()>;
    // Makes the stems of sound track `track` of a file; blocking, throws
    // `Failure` (or the maker's own cancellation) when it cannot.
    using Maker = std::function<void(const std::shared_ptr<const av::MediaFile>&, int track, const VoiceStems& to,
                                     const Progress&, const CancelCheck&)>;

    // The cache folder of the stems, created when missing.
    static QString folder() { return appDataSubdir("Enhanced"); }
    // Where the stems of the media file at `path` live; touches no file.
    static VoiceStems of(const QString& path) {
        const QString base = folder() + "/" + ReverseAudio::cacheName(path) + "-v1";
        return {base + "-voice.wav", base + "-rest.wav"};
    }
    // Both stem files exist; their content is not examined.
    bool ready() const { return QFileInfo::exists(voice) && QFileInfo::exists(rest); }
};

}  // namespace qf
