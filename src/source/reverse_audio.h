#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

#include "platform/av/media_file.h"

namespace qf {

// Cache names of media files, and the reversed-sound renderer. A namespace of
// static functions; it has no instances.
struct ReverseAudio {
    // An error with a user-facing message.
    struct Failure : std::runtime_error {
        explicit Failure(const std::string& message) : std::runtime_error(message) {}
        std::string message() const { return what(); }
    };

    static constexpr const char* kCannotRead = "Couldn't read the sound.";
    static constexpr const char* kTooLong = "The sound is too long to reverse.";
    // Largest frame count whose sizes fit the header's 32-bit fields.
    static constexpr std::int64_t kMaxWavFrames = (0xFFFFFFFFll - 36) / 4;

    // The base name of every per-file cache of the media file at `path`: the
    // file's name without its last extension, "-", and the lower-case base-36
    // 64-bit FNV-1a hash of "path|size|modification date|file number". Never
    // fails: a file that cannot be examined hashes as size 0, the distant
    // past and file number 0. The name is kept within kMaxCacheNameBytes by
    // shortening the stem (on a UTF-8 character boundary), so that with any
    // caller's suffix it stays a valid file name; the hash keeps it unique.
    static QString cacheName(const QString& path);
    static constexpr int kMaxCacheNameBytes = 200;
    // The key text that is hashed, and the hash; exposed for tests.
    static QByteArray cacheKey(const QString& path);
    static std::uint64_t fnv1a64(const QByteArray& bytes);
    static QString base36(std::uint64_t value);

    // Decodes the sound track `track` of `asset` to 16-bit stereo at its own
    // rate (48000 when it reports less than 8000 Hz), reversed in time, into a
    // canonical WAV file at `destination`. Writes a part file beside the
    // destination and moves it into place last. Throws Failure: "Couldn't
    // read the sound." when the sound cannot be decoded, kTooLong when it
    // does not fit a WAV file's 32-bit sizes, or the file system's error.
    static void render(const std::shared_ptr<const av::MediaFile>& asset, int track, const QString& destination) {
        renderLimited(asset, track, destination, kMaxWavFrames);
    }
    // render() with a lower frame limit, so tests can reach the refusal
    // without gigabytes of sound.
    static void renderLimited(const std::shared_ptr<const av::MediaFile>& asset, int track, const QString& destination,
                              std::int64_t maxFrames);

    // The 44 header bytes of a 16-bit stereo WAV file of `frames` frames.
    static QByteArray wavHeader(std::int64_t frames, int rate);
};

// Where reversed sound files live.
struct Reverser {
    // "Reversed" in the app data folder, created when missing.
    static QString folder();
};

}  // namespace qf
