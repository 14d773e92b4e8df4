#pragma once

// The beat of a song: tempo, beat times, which beat starts a bar, and the
// loudness between beats, so planners can cut pictures on the beat. The
// tempo is the one people count (the drums' backbeat tells it from twice or
// half of it), a song that speeds up is followed, and there are no beats in
// the silence before or after the music. The operations live on
// MediaAnalyzer (clip_analysis.h); results are cached beside the clip
// analyses under the kind "beat" (music::cacheURL).

#include <vector>

#include "analysis/clip_analysis.h"
#include "platform/core/json_coding.h"

namespace qf {

struct MusicAnalysis {
    double duration = 0;       // samples read ÷ rate
    double bpm = 0;            // from the final beat spacing
    std::vector<double> beats; // seconds, rising
    int barPhase = 0;          // beats at index ≡ barPhase (mod 4) start bars
    std::vector<float> energy; // 0…1, one per beat

    void encode(json::ObjectWriter& w) const;
    static MusicAnalysis decode(const json::ObjectReader& r);
    friend bool operator==(const MusicAnalysis&, const MusicAnalysis&) = default;
};

namespace music {
constexpr int kRate = 22050;
constexpr int kFrame = 1024;
constexpr int kHop = 512;
constexpr double kStallSeconds = 15.0;
// The version in the cache file's name; a new one has every song analysed again.
constexpr int kCacheVersion = 9;
// The cache file of a song's analysis, beside the clip analyses.
QString cacheURL(const QString& path);
// The onset curve less its local mean over ±max(⌊f/4⌋, 1) frames, never negative.
std::vector<float> detrend(const std::vector<float>& curve, double frameRate);
}  // namespace music

}  // namespace qf
