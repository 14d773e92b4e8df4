#include "analysis/music_analysis.h"

#include <algorithm>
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

// The start, on half frames below one period P, whose train of frames c, c + P,
// c + 2P, … gathers the most onset strength; ties keep the earliest.
double bestPhase(const std::vector<float>& E, double P) {
    const long len = static_cast<long>(E.size());
    double phase = 0;
    if (P <= 0) return phase;
    double bestSum = -1;
    for (long h = 0; h * 0.5 < P; ++h) {
        const double c = h * 0.5;
        double sum = 0;
        for (long k = 0;; ++k) {
            const long frame = static_cast<long>(c + k * P);
            if (frame >= len) break;
            sum += E[frame];
        }
        if (sum > bestSum) {
            bestSum = sum;
            phase = c;
        }
    }
    return phase;
}

// Beats from the phase on, one period apart, each pulled halfway towards the
// strongest onset within 8 % of a period of where it was expected.
std::vector<double> trackBeats(const std::vector<float>& E, double phase, double P) {
    const long len = static_cast<long>(E.size());
    std::vector<double> beatFrames{phase};
    for (double e = phase + P; static_cast<long>(e) < len - 1;) {
        const long lo = std::max(static_cast<long>(e - 0.08 * P), 0L);
        const long hi = std::min(len - 1, static_cast<long>(e + 0.08 * P));
        float best = 0;
        long at = -1;
        for (long i = lo; i <= hi; ++i)
            if (E[i] > best) {
                best = E[i];
                at = i;
            }
        const double beat = best > 0 ? e + (at - e) * 0.5 : e;
        beatFrames.push_back(beat);
        e = beat + P;
    }
    return beatFrames;
}

// The least-squares line beat ≈ a + slope × index (at least two beats).
struct BeatLine {
    double a = 0, slope = 0;
};
BeatLine fitLine(const std::vector<double>& beatFrames) {
    const long n = static_cast<long>(beatFrames.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (long i = 0; i < n; ++i) {
        sx += i;
        sy += beatFrames[i];
        sxx += double(i) * i;
        sxy += i * beatFrames[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - slope * sx) / n, slope};
}

}  // namespace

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

    std::vector<float> level(F), full(F), bass(F);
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
            double sq = 0;
            for (int n = 0; n < music::kFrame; ++n) {
                in[n] = frame[n] * window[n];
                sq += double(in[n]) * in[n];
            }
            level[i] = static_cast<float>(std::sqrt(sq / music::kFrame));
            spectrum->magnitudes(mag);
            float sumFull = 0, sumBass = 0;
            for (int k = 1; k < music::kFrame / 2; ++k) {
                const float v = std::log(1.0f + 100.0f * mag[k]);
                const float d = i == 0 ? 0.0f : v - prev[k];
                prev[k] = v;
                if (d > 0) {
                    sumFull += d;
                    if (k < L) sumBass += d;
                }
            }
            full[i] = sumFull;
            bass[i] = sumBass;
        }
    }
    const std::vector<float> D = music::detrend(full, f);
    const std::vector<float> B = music::detrend(bass, f);
    const long len = static_cast<long>(D.size());

    // Tempo: autocorrelation at the candidate's lag, leaning towards 120.
    double bestTempo = 70.0, bestScore = -1;
    for (int tenths = 700; tenths <= 1800; tenths += 2) {
        const double t = tenths / 10.0;
        const double lag = f * 60.0 / t;
        const long j = static_cast<long>(lag);
        const float q = static_cast<float>(lag - j);
        const long m = F - j - 1;
        float A = 0;
        for (long i = 0; i < m; ++i) A += D[i] * (D[i + j] * (1 - q) + D[i + j + 1] * q);
        const double w = std::exp(-0.5 * std::pow(std::log2(t / 120.0), 2) / 0.81);
        const double score = w * A / double(std::max(m, 1L));
        if (score > bestScore) {
            bestScore = score;
            bestTempo = t;
        }
    }

    double P = f * 60.0 / bestTempo;
    auto scaleOf = [](const std::vector<float>& c) {
        float s = c.empty() ? 1.0f : *std::max_element(c.begin(), c.end());
        return s <= 0.000001f ? 0.000001f : s;
    };
    const float sD = scaleOf(D), sB = scaleOf(B);
    std::vector<float> E(len);
    for (long i = 0; i < len; ++i) E[i] = D[i] / sD + B[i] / sB;

    // The tempo search weighs whole and interpolated frame lags, and a crisp
    // onset lands in one frame, so it leans to a whole number of frames per
    // beat: at 128 bpm it finds 20 frames where the beat is 20.19. A phase
    // walked with that period drifts a frame every five beats, so over a song
    // it cannot tell the kicks from the off-beat hats. The tracked beats follow
    // the onsets themselves, so their spacing measures the period to a
    // fraction of a frame; the phase is searched and the beats tracked again
    // with it until it would move the last beat by less than the phase
    // search's half-frame step (given as many beats as steadying asks for
    // to measure from). Each tracked spacing lies within 4 % of the
    // period tracked with, so a refinement never strays far from the tempo
    // the search found, and a beat the first pass already kept is left as is.
    std::vector<double> beatFrames = trackBeats(E, bestPhase(E, P), P);
    for (int pass = 0; pass < kRefinements && beatFrames.size() >= 9; ++pass) {
        const double measured = fitLine(beatFrames).slope;
        if (!(measured > 0) || std::abs(measured - P) * double(beatFrames.size()) < 0.5) break;
        P = measured;
        beatFrames = trackBeats(E, bestPhase(E, P), P);
    }

    // Steady a clean beat onto a straight line; smooth a wandering one.
    const long n = static_cast<long>(beatFrames.size());
    if (n >= 9) {
        const auto [a, slope] = fitLine(beatFrames);
        double sq = 0;
        for (long i = 0; i < n; ++i) sq += std::pow(beatFrames[i] - (a + slope * i), 2);
        if (std::sqrt(sq / n) / f < 0.03) {
            std::vector<double> line;
            for (long i = 0; i < n; ++i)
                if (const double v = a + slope * i; v >= 0) line.push_back(v);
            beatFrames = std::move(line);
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
    double bestBar = -1;
    for (int j = 0; j < 4 && count > 0; ++j) {
        double sum = 0;
        for (long k = j; k < count; k += 4) {
            const long g = std::clamp(static_cast<long>(std::round(beatFrames[k])), 0L, len - 1);
            sum += B[g] + 0.25 * D[g];
        }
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
    const QString cache = cacheURL(path, "beat");
    if (auto cached = analysis::readRecord<MusicAnalysis>(cache)) return cached;
    auto samples = readMono(path, music::kRate);
    if (!samples) return std::nullopt;
    auto result = beats(*samples, music::kRate);
    if (result) analysis::writeRecord(cache, *result);
    return result;
}

}  // namespace qf
