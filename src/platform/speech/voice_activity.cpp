#include "platform/speech/voice_activity.h"

#include <algorithm>
#include <cmath>

namespace qf::speech {

namespace {

// Measured at half the recogniser's rate: pitch lives far below 4 kHz.
constexpr int kRate = 8000;
constexpr std::size_t kHop = kRate / 100;     // 10 ms
constexpr std::size_t kWindow = 3 * kHop;     // 30 ms
constexpr std::size_t kShortestLag = kRate / 400;
constexpr std::size_t kLongestLag = kRate / 80;
constexpr double kPreEmphasis = 0.95;
// A frame whose correlation with itself falls this low at some lag is one
// sinusoid, not a voice: a voice's frames stay above about −0.8 (their
// median near −0.55), a pure tone's reach −0.95 to −1.
constexpr double kLoneSinusoid = -0.88;

// A passage is speech when at least this share of it is voiced…
constexpr double kVoicedShare = 0.15;
// …with several words at this share, or one word the recogniser is this sure of…
constexpr double kVoicedShareOfSeveral = 0.2;
constexpr double kSureEnough = 0.4;
// …or at this share whatever the recogniser made of it.
constexpr double kClearlyVoiced = 0.5;
// …and its level moves by at least this much (dB, standard deviation).
constexpr double kSyllableSwing = 3;
// Voiced frames lie within this many dB of the loud end of the sound.
constexpr double kVoicedRange = 35;
// Quieter frames count as this far below the loud end, so digital silence
// does not swamp the level's swing.
constexpr double kLevelFloor = 50;
// No one holds a sound this long (seconds per sound of the word).
constexpr double kLongestSound = 0.35;

// A syllable's voiced stretch lasts from this many frames…
constexpr std::size_t kShortestSyllable = 4;
// …to this many; a longer one is a held note or a tone.
constexpr std::size_t kLongestSyllable = 40;
// A voice has at least this many syllables…
constexpr int kFewestSyllables = 4;
// …which hold at least this share of its voiced frames.
constexpr double kSyllabicShare = 0.5;
// Below this the whole sound is silence (dBFS).
constexpr double kSilence = -80;
// Frames quieter than this are never voiced: their pitch is not looked for.
constexpr double kQuietest = -70;

// Voiced runs shorter than this many frames are clicks, not syllables.
constexpr std::size_t kShortestVoiced = 3;

// A machine repeats one stroke: a sewing machine's or an engine's ticks, a fan's or a
// motor's throb, a drum's beat. Its voiced runs come at one steady interval, or all last
// alike; a voice's syllables differ in length and come unevenly. Judged on at least this
// many syllable-length runs…
constexpr std::size_t kStrokesToJudge = 8;
// …a sound whose runs start within this share of their usual interval of each other…
constexpr double kSameInterval = 0.15;
// …this often, or whose runs' lengths vary by less than this share of their mean, is a
// machine's.
constexpr double kSteadyShare = 0.5;
constexpr double kSameLengths = 0.25;
// A voiced stretch widens to the furthest frame this far above the background
// (dB) within kWidest frames either side, and is padded by kLeadPad frames
// before and kTrailPad after. The end gets more: the hiss or release a
// sentence often ends on ("f", "s", "th", "ks") after its last vowel is
// quiet, and over a room's tone no louder than the room, yet it lasts up to
// a tenth of a second or more.
constexpr double kAboveBackground = 8;
constexpr std::size_t kWidest = 15;
constexpr std::size_t kLeadPad = 3;
constexpr std::size_t kTrailPad = 15;

// The voiced runs (frames [first, last)) of at least `shortest` frames.
std::vector<std::pair<std::size_t, std::size_t>> voicedRuns(const std::vector<VoiceFrame>& frames, double loud,
                                                            std::size_t shortest) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    const auto voiced = [&](std::size_t i) {
        return frames[i].periodicity >= kVoicedPeriodicity && frames[i].level >= loud - kVoicedRange;
    };
    for (std::size_t i = 0; i < frames.size();) {
        if (!voiced(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < frames.size() && voiced(j)) ++j;
        if (j - i >= shortest) runs.emplace_back(i, j);
        i = j;
    }
    return runs;
}

double loudEnd(const std::vector<VoiceFrame>& frames) {
    std::vector<float> levels;
    for (const auto& f : frames) levels.push_back(f.level);
    std::sort(levels.begin(), levels.end());
    return levels.empty() ? -120 : levels[std::min(levels.size() - 1, levels.size() * 95 / 100)];
}

// Whether the syllable-length voiced runs are one stroke repeated (see kStrokesToJudge).
bool repeatsOneStroke(const std::vector<VoiceFrame>& frames, double loud) {
    const auto runs = voicedRuns(frames, loud, kShortestSyllable);
    if (runs.size() < kStrokesToJudge) return false;
    std::vector<double> intervals, lengths;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        lengths.push_back(double(runs[k].second - runs[k].first));
        if (k > 0) intervals.push_back(double(runs[k].first - runs[k - 1].first));
    }
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    const auto steady = std::count_if(intervals.begin(), intervals.end(),
                                      [&](double i) { return std::abs(i - usual) <= kSameInterval * usual; });
    if (double(steady) >= kSteadyShare * double(intervals.size())) return true;
    double mean = 0, squares = 0;
    for (const double l : lengths) mean += l;
    mean /= double(lengths.size());
    for (const double l : lengths) squares += (l - mean) * (l - mean);
    return std::sqrt(squares / double(lengths.size())) < kSameLengths * mean;
}

}  // namespace

std::vector<VoiceFrame> voiceFrames(const std::int16_t* samples, std::size_t count) {
    // Pre-emphasis takes the rumble out (brown noise repeats at every lag
    // otherwise); pairs of samples are averaged down to 8 kHz.
    std::vector<double> x(count / 2);
    double previous = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double sum = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const double v = samples[2 * i + k] / 32768.0;
            sum += v - kPreEmphasis * previous;
            previous = v;
        }
        x[i] = sum / 2;
    }
    std::vector<VoiceFrame> out;
    out.reserve(x.size() / kHop + 1);
    for (std::size_t s = 0; s < x.size(); s += kHop) {
        VoiceFrame f;
        const std::size_t n = std::min(kWindow, x.size() - s);
        double energy = 0;
        for (std::size_t i = 0; i < n; ++i) energy += x[s + i] * x[s + i];
        f.level = float(10 * std::log10(energy / double(std::max<std::size_t>(n, 1)) + 1e-12));
        if (n > kShortestLag * 2 && f.level >= kQuietest) {
            // The shorter lags are looked at only for how far the sound
            // swings against itself: a lone sinusoid (a drip's plink, a
            // whistle, a struck glass) cancels itself fully at half its
            // period, whatever its pitch; a voice's harmonics never all
            // cancel at once, so its correlation stays well above that.
            double deepest = 1;
            for (std::size_t lag = 1; lag <= kLongestLag && lag < n / 2 + kShortestLag; ++lag) {
                if (lag >= n) break;
                double xy = 0, xx = 0, yy = 0;
                for (std::size_t i = 0; i + lag < n; ++i) {
                    xy += x[s + i] * x[s + i + lag];
                    xx += x[s + i] * x[s + i];
                    yy += x[s + i + lag] * x[s + i + lag];
                }
                const double r = xy / std::sqrt(xx * yy + 1e-20);
                deepest = std::min(deepest, r);
                if (lag >= kShortestLag) f.periodicity = std::max(f.periodicity, float(r));
            }
            if (deepest < kLoneSinusoid) f.periodicity = 0;
        }
        out.push_back(f);
    }
    return out;
}

std::vector<bool> spokenWords(const std::vector<VoiceFrame>& frames, const std::vector<HeardEvidence>& words) {
    std::vector<bool> out(words.size(), false);
    if (frames.empty()) return out;
    const double loud = loudEnd(frames);
    if (repeatsOneStroke(frames, loud)) return out;
    // Voiced frames count only in runs as long as a syllable's: a click or a tick is voiced
    // for a frame or two.
    std::vector<char> inSyllable(frames.size(), 0);
    for (const auto& [first, last] : voicedRuns(frames, loud, kShortestSyllable))
        std::fill(inSyllable.begin() + long(first), inSyllable.begin() + long(last), 1);

    auto frameAt = [&](double t) {
        return std::size_t(std::clamp(std::floor(t * 100), 0.0, double(frames.size())));
    };
    std::size_t i = 0;
    while (i < words.size()) {
        // The passage: words i … j − 1.
        std::size_t j = i + 1;
        double end = words[i].end;
        while (j < words.size() && words[j].start - end < kPassageGap) end = std::max(end, words[j++].end);
        double sure = 0;
        int held = 0;
        for (std::size_t k = i; k < j; ++k) {
            sure = std::max(sure, words[k].confidence);
            if (words[k].end - words[k].start <= kLongestSound * std::max(1, words[k].phones)) ++held;
        }
        const std::size_t a = frameAt(words[i].start), b = std::max(a + 1, frameAt(end));
        int voiced = 0, n = 0;
        double sum = 0, squares = 0;
        for (std::size_t k = a; k < b && k < frames.size(); ++k, ++n) {
            const double level = std::max(double(frames[k].level), loud - kLevelFloor);
            sum += level;
            squares += level * level;
            if (inSyllable[k]) ++voiced;
        }
        const double share = n ? double(voiced) / n : 0;
        const double mean = n ? sum / n : 0;
        const double swing = n ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
        const bool speech = share >= kVoicedShare && swing >= kSyllableSwing &&
                            (sure >= kSureEnough || (held >= 2 && share >= kVoicedShareOfSeveral) || share >= kClearlyVoiced);
        if (speech)
            for (std::size_t k = i; k < j; ++k)
                out[k] = words[k].end - words[k].start <= kLongestSound * std::max(1, words[k].phones);
        i = j;
    }
    return out;
}

bool soundsLikeSpeech(const std::vector<VoiceFrame>& frames) {
    if (frames.empty()) return false;
    std::vector<float> levels;
    for (const auto& f : frames) levels.push_back(f.level);
    std::sort(levels.begin(), levels.end());
    const double loud = levels[std::min(levels.size() - 1, levels.size() * 95 / 100)];
    if (loud < kSilence) return false;

    int syllables = 0;
    std::size_t voiced = 0, inSyllables = 0, run = 0;
    double sum = 0, squares = 0;
    const auto endRun = [&] {
        if (run >= kShortestSyllable && run <= kLongestSyllable) {
            ++syllables;
            inSyllables += run;
        }
        run = 0;
    };
    for (const VoiceFrame& f : frames) {
        const double level = std::max(double(f.level), loud - kLevelFloor);
        sum += level;
        squares += level * level;
        if (f.periodicity >= kVoicedPeriodicity && f.level >= loud - kVoicedRange) {
            ++voiced;
            ++run;
        } else {
            endRun();
        }
    }
    endRun();
    const double n = double(frames.size());
    const double mean = sum / n;
    const double swing = std::sqrt(std::max(0.0, squares / n - mean * mean));
    return syllables >= kFewestSyllables && double(inSyllables) >= kSyllabicShare * double(voiced) &&
           swing >= kSyllableSwing && !repeatsOneStroke(frames, loud);
}

std::vector<std::pair<double, double>> voicedStretches(const std::vector<VoiceFrame>& frames) {
    std::vector<std::pair<double, double>> out;
    if (frames.empty()) return out;
    std::vector<float> levels;
    for (const auto& f : frames) levels.push_back(f.level);
    std::sort(levels.begin(), levels.end());
    const double loud = levels[std::min(levels.size() - 1, levels.size() * 95 / 100)];
    const double background = levels[levels.size() / 10];
    if (loud < kSilence) return out;
    const double widening = std::max(background + kAboveBackground, loud - kVoicedRange - 5);
    const std::size_t n = frames.size();
    const auto voiced = [&](std::size_t i) {
        return frames[i].periodicity >= kVoicedPeriodicity && frames[i].level >= loud - kVoicedRange;
    };
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // frames [first, last)
    for (std::size_t i = 0; i < n;) {
        if (!voiced(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && voiced(j)) ++j;
        if (j - i >= kShortestVoiced) {
            // The furthest sound near enough either side, over the silent
            // moment a stop consonant holds before its burst.
            std::size_t a = i, b = j;
            for (std::size_t k = 1; k <= kWidest && k <= i; ++k)
                if (frames[i - k].level >= widening) a = i - k;
            for (std::size_t k = 0; k < kWidest && j + k < n; ++k)
                if (frames[j + k].level >= widening) b = j + k + 1;
            a = a > kLeadPad ? a - kLeadPad : 0;
            b = std::min(n, b + kTrailPad);
            const std::size_t gap = std::size_t(std::lround(kShortestPause * 100));
            if (!runs.empty() && a <= runs.back().second + gap) runs.back().second = std::max(runs.back().second, b);
            else runs.emplace_back(a, b);
        }
        i = j;
    }
    for (const auto& [a, b] : runs) out.emplace_back(double(a) / 100, double(b) / 100);
    return out;
}

}  // namespace qf::speech
