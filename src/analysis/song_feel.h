#pragma once

// How a song feels, measured on its sound: how lively it is (how loud, how
// often and how hard new notes and hits start, how bright it sounds) and
// whether it sits in a major or a minor key. Beats a minute alone do not
// say it: a gentle waltz counts faster than a slow, heavy march, and a fast
// cue is easily counted at half its speed. The measure is cached beside the
// beat analysis under the kind "feel" (feel::cacheURL).

#include <optional>
#include <vector>

#include <QString>

#include "platform/core/json_coding.h"

namespace qf {

struct SongFeel {
    double loudness = 0;    // dBFS, the mean power of the frames that sound
    double onsetRate = 0;   // new notes or hits a second
    double onsetDepth = 0;  // how much sound each new note or hit brings, on average
    double brightness = 0;  // Hz, the mean spectral centroid of the frames that sound
    int tonic = 0;          // pitch class of the key's first note, 0 = C
    // How much better the best major key fits the song's pitch classes than
    // the best minor one: above 0 major, below 0 minor, near 0 either.
    double majorOverMinor = 0;

    // 0 (still, soft, dark) … 1 (loud, busy, hard-hitting, bright).
    double liveliness() const;
    // The key's mode, where the song says it clearly.
    bool major() const;
    bool minor() const;

    void encode(json::ObjectWriter& w) const;
    static SongFeel decode(const json::ObjectReader& r);
    friend bool operator==(const SongFeel&, const SongFeel&) = default;

    // The cached measure, or a fresh one written to the cache; none when the
    // file has no sound to read or too little of it. Blocking: call it on a worker.
    static std::optional<SongFeel> of(const QString& path);
    // The measure of mono samples at `rate`; none for less than 3 s of sound.
    static std::optional<SongFeel> measure(const std::vector<float>& samples, double rate);
};

namespace feel {
// The version in the cache file's name; a new one has every song measured again.
constexpr int kCacheVersion = 2;
// A mode counts as said when one fits this much better than the other.
constexpr double kClearMode = 0.04;
QString cacheURL(const QString& path);
}  // namespace feel

}  // namespace qf
