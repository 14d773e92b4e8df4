#include "analysis/music_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>

#include <fftw3.h>

#include "analysis/cache_files.h"
#include "platform/audio/fft_planner.h"
#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"
#include "source/gate/blocking_work.h"
#include "source/gate/stall_guard.h"

namespace qf {

void MusicAnalysis::encode(json::ObjectWriter& w) const {
    std::vector<double> e(energy.begin(), energy.end());
    w.put("duration", duration).put("bpm", bpm).put("beats", beats).put("barPhase", barPhase).put("energy", e);
}

MusicAnalysis MusicAnalysis::decode(const json::ObjectReader& r) {
    MusicAnalysis m;
    m.duration = r.required<double>("duration");
    m.bpm = r.required<double>("bpm");
    m.beats = r.required<std::vector<double>>("beats");
    m.barPhase = r.required<int>("barPhase");
    for (double v : r.required<std::vector<double>>("energy")) m.energy.push_back(static_cast<float>(v));
    return m;
}

namespace music {

std::vector<float> detrend(const std::vector<float>& c, double f) {
    const long n = static_cast<long>(c.size());
    const long a = std::max(static_cast<long>(f * 0.25), 1L);
    std::vector<double> prefix(n + 1, 0.0);
    for (long i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + c[i];
    std::vector<float> out(n);
    for (long i = 0; i < n; ++i) {
        const long lo = std::max(i - a, 0L), hi = std::min(i + a + 1, n);
        const double mean = (prefix[hi] - prefix[lo]) / double(hi - lo);
        out[i] = static_cast<float>(std::max(double(c[i]) - mean, 0.0));
    }
    return out;
}

}  // namespace music

namespace {

// One FFT set-up of 1,024 points with its buffers, reused for every frame.
// The magnitudes are scaled as the packed real transform the analysis was
// tuned on gives them: twice the plain DFT's.
class Spectrum {
public:
    Spectrum()
        : in_(static_cast<float*>(fftwf_malloc(sizeof(float) * music::kFrame))),
          out_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (music::kFrame / 2 + 1)))) {
        plan_ = fftwf_plan_dft_r2c_1d(music::kFrame, in_, out_, FFTW_ESTIMATE);
    }
    ~Spectrum() {
        {
            std::lock_guard<std::mutex> lock(fftPlannerLock());
            fftwf_destroy_plan(plan_);
        }
        fftwf_free(in_);
        fftwf_free(out_);
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    float* input() { return in_; }
    // Magnitudes of bins 1 … kFrame/2 − 1 into mag[k].
    void magnitudes(std::vector<float>& mag) {
        fftwf_execute(plan_);
        for (int k = 1; k < music::kFrame / 2; ++k)
            mag[k] = 2.0f * std::hypot(out_[k][0], out_[k][1]);
    }

private:
    float* in_;
    fftwf_complex* out_;
    fftwf_plan plan_;
};

// Plans are made under the program's one planner lock: FFTW's planner is
// not thread-safe, and voice isolation plans at the same time.
std::mutex& planLock() { return fftPlannerLock(); }

// How often the beat period is measured from tracked beats and tracked again.
constexpr int kRefinements = 3;

// The loud part of a song (the 95th percentile of frame levels) is brought
// to this level before the spectra are compressed, so that the same song
// louder or quieter gives the same curves.
constexpr double kReferenceLevel = 0.1;
constexpr double kLoudQuantile = 0.95;
// Spectral magnitudes more than 50 dB below an average bin of the loud part
// count as silence: noise that far down (dither, hiss) is inaudible next to
// the music and must not move a beat. 64 × level is an average bin's
// magnitude for a frame of that level, with the transform's scaling.
constexpr double kFloorBelowDb = 50;
// An onset a beat can lock onto stands above this share of the song's
// strong onsets (the 90th percentile of the combined curve's peaks); a beat
// that found none has not locked and does not measure the period.
constexpr double kLockShare = 0.1;

struct Track {
    std::vector<double> frames;  // beat positions in frames
    std::vector<bool> locked;    // whether the beat found an onset to lock onto
    long lockedCount() const { return static_cast<long>(std::count(locked.begin(), locked.end(), true)); }
};

// Beats from the phase on, one period apart, each pulled halfway towards the
// strongest onset within 8 % of a period of where it was expected. A beat
// whose onset reaches `lockAt` has locked onto it; the others (in a quiet
// intro, after the last sound) only followed the period.
Track trackBeats(const std::vector<float>& E, double phase, double P, float lockAt) {
    const long len = static_cast<long>(E.size());
    Track t;
    auto strongest = [&](double e) {
        const long lo = std::max(static_cast<long>(e - 0.08 * P), 0L);
        const long hi = std::min(len - 1, static_cast<long>(e + 0.08 * P));
        float best = 0;
        long at = -1;
        for (long i = lo; i <= hi; ++i)
            if (E[i] > best) {
                best = E[i];
                at = i;
            }
        return std::pair{best, at};
    };
    t.frames.push_back(phase);
    t.locked.push_back(strongest(phase).first >= lockAt);
    for (double e = phase + P; static_cast<long>(e) < len - 1;) {
        const auto [best, at] = strongest(e);
        const double beat = best > 0 ? e + (at - e) * 0.5 : e;
        t.frames.push_back(beat);
        t.locked.push_back(best > 0 && best >= lockAt);
        e = beat + P;
    }
    return t;
}

// Of the tracks started from every half frame below one period, the one
// whose beats found the most onset strength: a track follows the onsets it
// meets, so where the tempo drifts or jumps it still tells the beats from
// the off-beats, which a rigid train of one period cannot.
Track strongestTrack(const std::vector<float>& E, double P, float lockAt) {
    Track best;
    double bestSum = -1;
    for (long h = 0; h * 0.5 < P || h == 0; ++h) {
        Track t = trackBeats(E, h * 0.5, P, lockAt);
        double sum = 0;
        for (double b : t.frames) {
            const long g = std::clamp(static_cast<long>(std::round(b)), 0L, static_cast<long>(E.size()) - 1);
            sum += E[g];
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = std::move(t);
        }
    }
    return best;
}

// The least-squares line beat ≈ a + slope × index through the beats that
// locked onto an onset (all of them when `onlyLocked` is false).
struct BeatLine {
    double a = 0, slope = 0, rms = 0;  // rms of the fitted beats about the line, in frames
};
BeatLine fitLine(const Track& t, bool onlyLocked = true) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < t.frames.size(); ++i) {
        if (onlyLocked && !t.locked[i]) continue;
        const double x = double(i), y = t.frames[i];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    BeatLine line;
    const double det = n * sxx - sx * sx;
    if (n < 2 || det <= 0) return line;
    line.slope = (n * sxy - sx * sy) / det;
    line.a = (sy - line.slope * sx) / n;
    double sq = 0;
    for (std::size_t i = 0; i < t.frames.size(); ++i)
        if (!onlyLocked || t.locked[i]) sq += std::pow(t.frames[i] - (line.a + line.slope * double(i)), 2);
    line.rms = std::sqrt(sq / n);
    return line;
}

float largest(const std::vector<float>& c) {
    const float s = c.empty() ? 1.0f : *std::max_element(c.begin(), c.end());
    return s <= 0.000001f ? 0.000001f : s;
}

// The q-quantile of the values (0 for none).
float quantileOf(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(q * double(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Pitch class (0 = C) of each bin from about 130 Hz to 2 kHz, −1 elsewhere:
// the range where chords sound, above the bass.
std::vector<int> pitchClasses(double rate) {
    std::vector<int> pc(music::kFrame / 2, -1);
    for (int k = 1; k < music::kFrame / 2; ++k) {
        const double hz = k * rate / music::kFrame;
        if (hz < 130 || hz > 2000) continue;
        const double midi = 69 + 12 * std::log2(hz / 440.0);
        pc[k] = static_cast<int>(std::lround(midi)) % 12;
    }
    return pc;
}

}  // namespace

QString music::cacheURL(const QString& path) { return MediaAnalyzer::cacheURL(path, "beat", kCacheVersion); }

std::optional<MusicAnalysis> MediaAnalyzer::beats(const std::vector<float>& x, double r) {
    const long N = static_cast<long>(x.size());
    if (!(N > 8192 && N > 6 * r)) return std::nullopt;
    const long F = (N - music::kFrame) / music::kHop;
    const double f = r / music::kHop;
    const int L = std::max(static_cast<int>(150.0 / (r / music::kFrame)), 2);

    // The normalised Hann window: 0.8165 × (1 − cos(2πn/N)).
    std::vector<float> window(music::kFrame);
    for (int n = 0; n < music::kFrame; ++n)
        window[n] = static_cast<float>(0.8165 * (1.0 - std::cos(2.0 * M_PI * n / music::kFrame)));

    // Frame levels first: they set the gain the spectra are read at.
    std::vector<float> level(F);
    for (long i = 0; i < F; ++i) {
        const float* frame = x.data() + i * music::kHop;
        double sq = 0;
        for (int n = 0; n < music::kFrame; ++n) {
            const double v = double(frame[n]) * window[n];
            sq += v * v;
        }
        level[i] = static_cast<float>(std::sqrt(sq / music::kFrame));
    }
    const float loud = quantileOf(level, kLoudQuantile);
    const float gain = loud > 0 ? static_cast<float>(kReferenceLevel / loud) : 1.0f;
    const float floor = static_cast<float>(64 * kReferenceLevel * std::pow(10.0, -kFloorBelowDb / 20));

    const std::vector<int> pc = pitchClasses(r);
    std::vector<float> full(F), bass(F), chroma(static_cast<std::size_t>(F) * 12, 0.0f);
    {
        std::unique_ptr<Spectrum> spectrum;
        {
            std::lock_guard<std::mutex> lock(planLock());
            spectrum = std::make_unique<Spectrum>();
        }
        std::vector<float> mag(music::kFrame / 2, 0.0f), prev(music::kFrame / 2, 0.0f);
        float* in = spectrum->input();
        for (long i = 0; i < F; ++i) {
            const float* frame = x.data() + i * music::kHop;
            for (int n = 0; n < music::kFrame; ++n) in[n] = frame[n] * window[n];
            spectrum->magnitudes(mag);
            float sumFull = 0, sumBass = 0;
            float* c = chroma.data() + i * 12;
            for (int k = 1; k < music::kFrame / 2; ++k) {
                const float v = std::log(1.0f + 100.0f * std::max(gain * mag[k], floor));
                const float d = i == 0 ? 0.0f : v - prev[k];
                prev[k] = v;
                if (d > 0) {
                    sumFull += d;
                    if (k < L) sumBass += d;
                }
                if (pc[k] >= 0 && gain * mag[k] > floor) c[pc[k]] += gain * mag[k];
            }
            full[i] = sumFull;
            bass[i] = sumBass;
        }
    }
    const std::vector<float> D = music::detrend(full, f);
    const std::vector<float> B = music::detrend(bass, f);
    const long len = static_cast<long>(D.size());

    // Tempo: autocorrelation at the candidate's lag, leaning towards 120.
    // The mean product of the curve with itself `lag` frames on, linearly
    // interpolated between whole frames.
    auto autocorrelation = [&](double lag) {
        const long j = static_cast<long>(lag);
        const float q = static_cast<float>(lag - j);
        const long m = F - j - 1;
        float A = 0;
        for (long i = 0; i < m; ++i) A += D[i] * (D[i + j] * (1 - q) + D[i + j + 1] * q);
        return m > 0 ? A / double(m) : 0.0;
    };
    // A beat period is also a pulse at half and twice its length (the
    // off-beats between, the beats in pairs); a period one and a half beats
    // long, which lines beats up with off-beats, is not. Half of each of
    // those two counts with the lag itself.
    double bestTempo = 70.0, bestScore = -1;
    for (int tenths = 700; tenths <= 1800; tenths += 2) {
        const double t = tenths / 10.0;
        const double lag = f * 60.0 / t;
        const double w = std::exp(-0.5 * std::pow(std::log2(t / 120.0), 2) / 0.81);
        const double score =
            w * (autocorrelation(lag) + 0.5 * autocorrelation(lag / 2) + 0.5 * autocorrelation(2 * lag));
        if (score > bestScore) {
            bestScore = score;
            bestTempo = t;
        }
    }

    // The search's period leans to whole frames (see below); the same pulse
    // measured over 2, 4, 8 and 16 beats, where a frame is a small share of
    // the span, gives the period to a fraction of a frame.
    double P = f * 60.0 / bestTempo;
    for (int span = 2; span <= 16 && span * P < 0.5 * double(F); span *= 2) {
        double bestLag = span * P, bestA = autocorrelation(span * P);
        for (double lag = span * P - 1.0; lag <= span * P + 1.0 + 1e-9; lag += 0.05)
            if (const double A = autocorrelation(lag); A > bestA) {
                bestA = A;
                bestLag = lag;
            }
        P = bestLag / span;
    }
    const float sD = largest(D), sB = largest(B);
    // The beat follows the whole band; the bass counts for a quarter, so a
    // bass line between the beats cannot pull the beat off a steady pulse.
    std::vector<float> E(len);
    for (long i = 0; i < len; ++i) E[i] = D[i] / sD + 0.25f * B[i] / sB;
    std::vector<float> peaks;
    for (long i = 1; i + 1 < len; ++i)
        if (E[i] > 0 && E[i] >= E[i - 1] && E[i] > E[i + 1]) peaks.push_back(E[i]);
    const float lockAt = static_cast<float>(kLockShare) * quantileOf(peaks, 0.9);

    // The period measured over many beats is still a little off where the
    // tempo drifts. The beats that locked onto onsets follow the onsets
    // themselves, so their spacing measures the period to a fraction of a
    // frame (beats in a quiet intro or after the last sound, with nothing to
    // lock onto, only echo the period tracked with and are left out); the
    // beats are tracked again with it until it would move the last beat by
    // less than half a frame. Each tracked spacing lies within 4 % of the
    // period tracked with, so a refinement never strays far from the tempo
    // the search found.
    Track track = strongestTrack(E, P, lockAt);
    for (int pass = 0; pass < kRefinements && track.lockedCount() >= 9; ++pass) {
        const double measured = fitLine(track).slope;
        if (!(measured > 0) || std::abs(measured - P) * double(track.frames.size()) < 0.5) break;
        P = measured;
        track = strongestTrack(E, P, lockAt);
    }

    // Steady a clean beat onto a straight line through the locked beats
    // (the others follow it); smooth a wandering one.
    std::vector<double> beatFrames = track.frames;
    const long n = static_cast<long>(beatFrames.size());
    if (n >= 9) {
        const bool fewLocked = track.lockedCount() < 9;
        const BeatLine line = fitLine(track, !fewLocked);
        if (line.rms / f < 0.03) {
            std::vector<double> straight;
            for (long i = 0; i < n; ++i)
                if (const double v = line.a + line.slope * double(i); v >= 0) straight.push_back(v);
            beatFrames = std::move(straight);
        } else {
            std::vector<double> smooth(n);
            for (long k = 0; k < n; ++k) {
                const long lo = std::max(k - 1, 0L), hi = std::min(k + 1, n - 1);
                double s = 0;
                for (long i = lo; i <= hi; ++i) s += beatFrames[i];
                smooth[k] = s / double(hi - lo + 1);
            }
            beatFrames = std::move(smooth);
        }
    }

    MusicAnalysis out;
    const long count = static_cast<long>(beatFrames.size());

    // How much the chords change at each beat: one minus the cosine between
    // the pitch-class profile of the beat and that of the beat before, each
    // over its own span; 0 for the same chord, towards 1 for a new one. It
    // keeps that absolute scale, so noise and drums, whose profiles barely
    // change, add next to nothing.
    std::vector<float> change(static_cast<std::size_t>(count), 0.0f);
    {
        std::vector<std::array<double, 12>> profile(static_cast<std::size_t>(count));
        for (long k = 0; k < count; ++k) {
            const long s = std::clamp(static_cast<long>(std::lround(beatFrames[k])), 0L, F);
            const long e = std::clamp(static_cast<long>(std::lround(k + 1 < count ? beatFrames[k + 1] : beatFrames[k] + P)), s, F);
            auto& p = profile[static_cast<std::size_t>(k)];
            p.fill(0);
            for (long i = s; i < e; ++i)
                for (int c = 0; c < 12; ++c) p[c] += chroma[static_cast<std::size_t>(i) * 12 + c];
            double norm = 0;
            for (double v : p) norm += v * v;
            norm = std::sqrt(norm);
            if (norm > 0)
                for (double& v : p) v /= norm;
        }
        for (long k = 1; k < count; ++k) {
            double dot = 0, a = 0, b = 0;
            for (int c = 0; c < 12; ++c) {
                dot += profile[k][c] * profile[k - 1][c];
                a += profile[k][c];
                b += profile[k - 1][c];
            }
            // No change into or out of silence.
            if (a > 0 && b > 0) change[static_cast<std::size_t>(k)] = static_cast<float>(std::max(1.0 - dot, 0.0));
        }
    }

    // Bar phase: bars start where the bass comes in and the chords change,
    // with the whole band a quarter as weighty. Each onset curve is taken
    // over its largest value, so the full band, many times larger than the
    // bass, does not drown it.
    // An onset between two frames is split between them, so each curve is
    // read over the beat's frame and its two neighbours.
    auto around = [&](const std::vector<float>& c, double beat) {
        const long g = std::clamp(static_cast<long>(std::round(beat)), 0L, len - 1);
        return double(c[std::max(g - 1, 0L)]) + c[g] + c[std::min(g + 1, len - 1)];
    };
    // How much louder the sound gets at the beat: the loudest of its frame
    // and the two after, less the quietest of the three before. Onset
    // curves, compressed, hardly tell a harder hit from a soft one; the
    // level does, and the first beat of a bar is often struck harder.
    std::vector<float> rise(static_cast<std::size_t>(count), 0.0f);
    for (long k = 0; k < count; ++k) {
        const long g = std::clamp(static_cast<long>(std::round(beatFrames[k])), 0L, F - 1);
        float after = 0, before = level[g];
        for (long i = g; i <= std::min(g + 2, F - 1); ++i) after = std::max(after, level[i]);
        for (long i = std::max(g - 3, 0L); i < g; ++i) before = std::min(before, level[i]);
        rise[static_cast<std::size_t>(k)] = std::max(after - before, 0.0f);
    }
    const float sR = largest(rise);
    double bestBar = -1;
    for (int j = 0; j < 4 && count > 0; ++j) {
        double sum = 0;
        for (long k = j; k < count; k += 4)
            sum += around(B, beatFrames[k]) / sB + 0.25 * around(D, beatFrames[k]) / sD +
                   change[static_cast<std::size_t>(k)] + rise[static_cast<std::size_t>(k)] / sR;
        if (sum > bestBar) {
            bestBar = sum;
            out.barPhase = j;
        }
    }

    const double secondsPerBeat =
        count >= 2 ? (beatFrames.back() - beatFrames.front()) / double(count - 1) / f : 60.0 / bestTempo;
    out.bpm = 60.0 / secondsPerBeat;

    float loudest = 0;
    for (long k = 0; k < count; ++k) {
        const long s = std::max(static_cast<long>(beatFrames[k]), 0L);
        const long e = std::min(F, static_cast<long>(k + 1 < count ? beatFrames[k + 1] : beatFrames[k] + P));
        float v = 0;
        if (e > s) {
            double sum = 0;
            for (long i = s; i < e; ++i) sum += level[i];
            v = static_cast<float>(sum / double(e - s));
        }
        out.energy.push_back(v);
        loudest = std::max(loudest, v);
    }
    if (loudest > 0)
        for (auto& v : out.energy) v /= loudest;

    for (double b : beatFrames) out.beats.push_back(music::kHop / r + b / f);
    out.duration = N / r;
    return out;
}

std::optional<std::vector<float>> MediaAnalyzer::readMono(const QString& path, int rate) {
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return std::nullopt;
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return std::nullopt;
    av::AudioOutputSettings settings{av::SampleFormat::float32, rate, 1};
    auto reader = av::AudioReader::open(file, track->index, av::TimeRange::toEnd(0), settings);
    if (!reader) return std::nullopt;

    return BlockingWork::run<std::optional<std::vector<float>>>([reader] () -> std::optional<std::vector<float>> {
        StallGuard guard(reader, music::kStallSeconds);
        std::vector<float> samples;
        av::AudioBuffer buffer;
        while (reader->next(buffer)) {
            guard.noteProgress();
            const float* p = buffer.floats();
            samples.insert(samples.end(), p, p + static_cast<std::size_t>(buffer.frames) * buffer.channels);
        }
        guard.disarm();
        // A read the guard cut short is no whole song: it must not be
        // analysed and cached as if it were. The guard's own record is
        // checked as well as the reader's, so a stall seen just as the
        // loop ended still counts.
        if (samples.empty() || reader->status() == av::ReaderStatus::cancelled || guard.fired()) return std::nullopt;
        return samples;
    }).get();
}

std::optional<MusicAnalysis> MediaAnalyzer::music(const QString& path) {
    const QString cache = music::cacheURL(path);
    if (auto cached = analysis::readRecord<MusicAnalysis>(cache)) return cached;
    auto samples = readMono(path, music::kRate);
    if (!samples) return std::nullopt;
    auto result = beats(*samples, music::kRate);
    if (result) analysis::writeRecord(cache, *result);
    return result;
}

}  // namespace qf
