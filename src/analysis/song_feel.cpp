#include "analysis/song_feel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/cache_files.h"
#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "analysis/quantile.h"
#include "platform/audio/real_fft.h"

namespace qf {

void SongFeel::encode(json::ObjectWriter& w) const {
    w.put("loudness", loudness)
            .put("onsetRate", onsetRate)
            .put("onsetDepth", onsetDepth)
            .put("brightness", brightness)
            .put("tonic", tonic)
            .put("majorOverMinor", majorOverMinor);
}

SongFeel SongFeel::decode(const json::ObjectReader& r) {
    SongFeel f;
    f.loudness = r.required<double>("loudness");
    f.onsetRate = r.required<double>("onsetRate");
    f.onsetDepth = r.required<double>("onsetDepth");
    f.brightness = r.required<double>("brightness");
    f.tonic = r.required<int>("tonic");
    f.majorOverMinor = r.required<double>("majorOverMinor");
    return f;
}

double SongFeel::liveliness() const {
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // Each on the range songs span: −40 dBFS (a quiet bed) to −12 (a loud mix); one to
    // eight new notes or hits a second; a centroid from 400 Hz (a soft low piano) to 3.2 kHz
    // (brass and cymbals), by octaves.
    const double loud = unit((loudness + 40) / 28);
    const double busy = unit(std::log2(std::max(onsetRate, 0.5)) / 3);
    const double hard = unit(onsetDepth);
    const double bright = unit(std::log2(std::max(brightness, 1.0) / 400) / 3);
    return 0.3 * loud + 0.25 * busy + 0.25 * hard + 0.2 * bright;
}

bool SongFeel::major() const { return majorOverMinor >= feel::kClearMode; }
bool SongFeel::minor() const { return majorOverMinor <= -feel::kClearMode; }

QString feel::cacheURL(const QString& path) { return MediaAnalyzer::cacheURL(path, "feel", kCacheVersion); }

namespace {

using analysis::quantile;

// The Hann-windowed frame at `from` through `fft`, its magnitudes into mag[0 … n/2],
// scaled so a full-scale sine peaks near 1.
void magnitudes(RealFFT& fft, const float* from, std::vector<float>& mag) {
    const int n = fft.size();
    float* in = fft.input();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        in[i] = static_cast<float>(from[i] * w);
        sum += w;
    }
    fft.run();
    mag.resize(std::size_t(n / 2 + 1));
    const float scale = static_cast<float>(2 / sum);
    for (int k = 0; k <= n / 2; ++k) mag[std::size_t(k)] = scale * fft.magnitude(k);
}

// How far vibrato takes a partial from its pitch, as a share of its frequency.
constexpr double kVibratoWidth = 0.03;
// The rise of a note that clearly starts, even a soft one: a quiet flute's or a soft piano's.
constexpr double kClearOnset = 12;

// The key profiles of listeners' judgements (Krumhansl and Kessler): how well each
// pitch class fits a major and a minor key on C.
constexpr std::array<double, 12> kMajorProfile{6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr std::array<double, 12> kMinorProfile{6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

double correlation(const std::array<double, 12>& chroma, const std::array<double, 12>& profile, int tonic) {
    double mx = 0, my = 0;
    for (int i = 0; i < 12; ++i) {
        mx += chroma[std::size_t(i)];
        my += profile[std::size_t(i)];
    }
    mx /= 12;
    my /= 12;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < 12; ++i) {
        const double x = chroma[std::size_t((i + tonic) % 12)] - mx, y = profile[std::size_t(i)] - my;
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

}  // namespace

std::optional<SongFeel> SongFeel::measure(const std::vector<float>& x, double rate) {
    // New notes and hits: the rise of the log spectrum from one short frame to the next.
    constexpr int kShort = 1024, kShortHop = 256;
    // Pitch and brightness: long frames, fine enough in frequency to tell semitones apart
    // down to the bass.
    constexpr int kLong = 8192, kLongHop = 2048;
    const long N = long(x.size());
    if (rate <= 0 || N < long(3 * rate) || N < kLong) return std::nullopt;
    const double frameRate = rate / kShortHop;

    const long F = (N - kShort) / kShortHop + 1;
    std::vector<double> levelDB(static_cast<std::size_t>(F));
    std::vector<float> rise(static_cast<std::size_t>(F), 0.0f);
    {
        RealFFT t(kShort);
        std::vector<float> mag, prev;
        for (long i = 0; i < F; ++i) {
            const float* frame = x.data() + i * kShortHop;
            double sq = 0;
            for (int n = 0; n < kShort; ++n) sq += double(frame[n]) * frame[n];
            levelDB[std::size_t(i)] = 10 * std::log10(sq / kShort + 1e-12);
            magnitudes(t, frame, mag);
            // Levels on a fixed scale, so a quiet song's notes bring less than a loud one's,
            // and hiss 70 dB down brings nothing.
            for (float& m : mag) m = std::log1p(3000.0f * m);
            // Against the loudest a frame before within a vibrato's width of each bin: a note
            // held with vibrato slides its partials a few per cent up and down several times
            // a second, which is no new note; a new note brings sound where none was that
            // near. Low down a bin is wider than that, and each bin stands alone.
            if (!prev.empty()) {
                float up = 0;
                for (std::size_t k = 1; k < mag.size(); ++k) {
                    const std::size_t wide = std::size_t(kVibratoWidth * double(k));
                    float before = 0;
                    for (std::size_t j = k > wide ? k - wide : 0; j <= std::min(k + wide, prev.size() - 1); ++j)
                        before = std::max(before, prev[j]);
                    up += std::max(0.0f, mag[k] - before);
                }
                rise[std::size_t(i)] = up;
            }
            prev = mag;
        }
    }
    // The frames that sound: within 40 dB of the loud ones, so the silence before and after
    // a song, and its fade, count for nothing.
    const double loudFrames = quantile(levelDB, 0.95);
    const double soundsFrom = std::max(loudFrames - 40, -90.0);
    double power = 0;
    long sounding = 0;
    for (double db : levelDB)
        if (db >= soundsFrom) {
            power += std::pow(10.0, db / 10);
            ++sounding;
        }
    if (sounding < long(3 * frameRate)) return std::nullopt;

    SongFeel out;
    out.loudness = 10 * std::log10(power / double(sounding));
    const std::vector<float> D = music::detrend(rise, frameRate);
    // A new note or hit: the rise, less its surroundings, is the largest within 60 ms and
    // stands well above the song's own small stirrings.
    std::vector<double> sounded;
    for (long i = 0; i < F; ++i)
        if (levelDB[std::size_t(i)] >= soundsFrom) sounded.push_back(D[std::size_t(i)]);
    const double stirring = quantile(sounded, 0.5);
    const double strong = quantile(sounded, 0.98);
    const double threshold = std::max({3 * stirring, 0.15 * strong, 4.0});
    const long reach = std::max(1L, long(0.06 * frameRate));
    double onsets = 0;
    double depth = 0;
    for (long i = 1; i + 1 < F; ++i) {
        const float d = D[std::size_t(i)];
        if (d < threshold || levelDB[std::size_t(i)] < soundsFrom) continue;
        bool peak = true;
        for (long j = std::max(0L, i - reach); j <= std::min(F - 1, i + reach) && peak; ++j)
            peak = j == i || D[std::size_t(j)] < d || (D[std::size_t(j)] == d && j > i);
        if (!peak) continue;
        // A note that starts clearly counts whole; a faint stirring of held notes (a bow's
        // pressure, a pad's swell) only by its share of one.
        onsets += std::min(1.0, double(d) / kClearOnset);
        depth += d;

    }
    const double seconds = double(sounding) / frameRate;
    out.onsetRate = onsets / seconds;
    // The rise a second, in the units where a busy band hitting hard comes to about 1.
    out.onsetDepth = depth / seconds / 2500;

    // Brightness and key, on the long frames that sound.
    std::array<double, 12> chroma{};
    double centroidSum = 0, centroidWeight = 0;
    {
        RealFFT t(kLong);
        std::vector<float> mag;
        const auto binOf = [&](double hz) { return std::size_t(std::lround(hz * kLong / rate)); };
        const std::size_t lowPitch = binOf(55), highPitch = binOf(2100), top = std::min(binOf(10000), std::size_t(kLong / 2));
        for (long at = 0; at + kLong <= N; at += kLongHop) {
            const long shortFrame = std::min(F - 1, (at + kLong / 2) / kShortHop);
            if (levelDB[std::size_t(shortFrame)] < soundsFrom) continue;
            magnitudes(t, x.data() + at, mag);
            double sum = 0, weighted = 0;
            for (std::size_t k = binOf(40); k <= top; ++k) {
                sum += mag[k];
                weighted += mag[k] * (double(k) * rate / kLong);
            }
            if (sum <= 0) continue;
            centroidSum += weighted;
            centroidWeight += sum;
            // Each frame's pitch classes count alike, whatever its level, so a loud bar does
            // not outweigh the rest of the song; a bin counts only where it is a peak, so a
            // note's skirts do not lend weight to its neighbours.
            std::array<double, 12> frame{};
            double total = 0;
            for (std::size_t k = std::max<std::size_t>(lowPitch, 1); k <= highPitch && k + 1 < mag.size(); ++k) {
                if (mag[k] < mag[k - 1] || mag[k] < mag[k + 1]) continue;
                const double hz = double(k) * rate / kLong;
                const int pc = int(std::lround(69 + 12 * std::log2(hz / 440))) % 12;
                const double e = double(mag[k]) * mag[k];
                frame[std::size_t((pc + 12) % 12)] += e;
                total += e;
            }
            if (total <= 0) continue;
            for (int i = 0; i < 12; ++i) chroma[std::size_t(i)] += std::sqrt(frame[std::size_t(i)] / total);
        }
    }
    out.brightness = centroidWeight > 0 ? centroidSum / centroidWeight : 0;
    double bestMajor = -2, bestMinor = -2;
    int majorTonic = 0, minorTonic = 0;
    for (int tonic = 0; tonic < 12; ++tonic) {
        if (const double r = correlation(chroma, kMajorProfile, tonic); r > bestMajor) {
            bestMajor = r;
            majorTonic = tonic;
        }
        if (const double r = correlation(chroma, kMinorProfile, tonic); r > bestMinor) {
            bestMinor = r;
            minorTonic = tonic;
        }
    }
    out.majorOverMinor = bestMajor - bestMinor;
    out.tonic = out.majorOverMinor >= 0 ? majorTonic : minorTonic;
    return out;
}

std::optional<SongFeel> SongFeel::of(const QString& path) {
    const QString cache = feel::cacheURL(path);
    if (auto cached = analysis::readRecord<SongFeel>(cache)) return cached;
    const auto samples = MediaAnalyzer::readMono(path, music::kRate);
    if (!samples) return std::nullopt;
    auto result = measure(*samples, music::kRate);
    if (result) analysis::writeRecord(cache, *result);
    return result;
}

}  // namespace qf
