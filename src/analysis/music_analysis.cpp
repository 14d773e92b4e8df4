#include "analysis/music_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "analysis/cache_files.h"
#include "analysis/quantile.h"
#include "platform/audio/real_fft.h"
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

// The magnitudes of bins 1 … kFrame/2 − 1 of the transform into mag[k], scaled as the
// packed real transform the analysis was tuned on gives them: twice the plain DFT's.
void magnitudes(RealFFT& fft, std::vector<float>& mag) {
    fft.run();
    for (int k = 1; k < music::kFrame / 2; ++k) mag[k] = 2.0f * fft.magnitude(k);
}

// The chords are compared over this many beats before and after each beat:
// a bass note or a melody note passing through one beat changes less then.
constexpr long kChangeBeats = 2;

// A song whose chords change less than this between half-bars on average
// has no harmony to find bars by: its small changes are not read as large.
constexpr double kChangeFloor = 0.05;

// The least lead of the best bar phase over the worst that counts as a
// bar heard; below it the cues differ by no more than their noise.
constexpr double kBarEvidence = 0.2;

// Frames this far below the loud part of a song hold no music yet.
constexpr double kSilenceBelowDb = 40;

// A song whose local beat period moves by more than this share of it along
// the song changes tempo, and is tracked with the moving period.
constexpr double kTempoChange = 0.05;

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

// How strongly, against the lag the search found, the lag two thirds of it
// must correlate to be the beat of which the found one is the dotted beat:
// off the grid of a song's onsets it correlates at a small share of that.
constexpr double kDottedPulse = 0.8;

struct Track {
    std::vector<double> frames;  // beat positions in frames
    std::vector<bool> locked;    // whether the beat found an onset to lock onto
    long lockedCount() const { return static_cast<long>(std::count(locked.begin(), locked.end(), true)); }
};

// Beats from the phase on, one period apart, each pulled halfway towards the
// strongest onset within 8 % of a period of where it was expected. A beat
// whose onset reaches `lockAt` has locked onto it; the others (in a quiet
// intro, after the last sound) only followed the period.
Track trackBeats(const std::vector<float>& E, double phase, double P, float lockAt,
                 const std::vector<float>* tempo = nullptr) {
    const long len = static_cast<long>(E.size());
    Track t;
    // The period where the song is: P, or P times the tempo curve there.
    auto period = [&](double at) {
        if (!tempo || tempo->empty()) return P;
        return P * (*tempo)[static_cast<std::size_t>(std::clamp(static_cast<long>(at), 0L, static_cast<long>(tempo->size()) - 1))];
    };
    auto strongest = [&](double e) {
        const double p = period(e);
        const long lo = std::max(static_cast<long>(e - 0.08 * p), 0L);
        const long hi = std::min(len - 1, static_cast<long>(e + 0.08 * p));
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
    for (double e = phase + period(phase); static_cast<long>(e) < len - 1;) {
        const auto [best, at] = strongest(e);
        const double beat = best > 0 ? e + (at - e) * 0.5 : e;
        t.frames.push_back(beat);
        t.locked.push_back(best > 0 && best >= lockAt);
        e = beat + period(beat);
    }
    return t;
}

// Of the tracks started from every half frame below one period, the one
// whose beats found the most onset strength: a track follows the onsets it
// meets, so where the tempo drifts or jumps it still tells the beats from
// the off-beats, which a rigid train of one period cannot.
Track strongestTrack(const std::vector<float>& E, double P, float lockAt, const std::vector<float>* tempo = nullptr) {
    Track best;
    double bestSum = -1;
    const double first = tempo && !tempo->empty() ? P * tempo->front() : P;
    for (long h = 0; h * 0.5 < first || h == 0; ++h) {
        Track t = trackBeats(E, h * 0.5, P, lockAt, tempo);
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

// How the beat period moves along a song that speeds up or slows down: per
// frame, the local period as a share of P, from the onsets' periodicity in
// windows of eight seconds a second apart (over one, two and four beats, near
// P only, so the tempo people count stays). Empty for a song that keeps its
// tempo: a local reading wanders a little, and a steady song is tracked best
// with one period.
std::vector<float> tempoCurve(const std::vector<float>& D, double P, double f) {
    const long len = static_cast<long>(D.size());
    const long half = static_cast<long>(4 * f), hop = std::max(static_cast<long>(f), 1L);
    if (P <= 0 || len < 4 * half) return {};
    std::vector<double> centres, shares;
    double energyAll = 0;
    for (float v : D) energyAll += double(v) * v;
    energyAll /= double(len);
    for (long c = half; c + half <= len; c += hop) {
        const long lo = c - half, hi = c + half;
        double energy = 0;
        for (long i = lo; i < hi; ++i) energy += double(D[i]) * D[i];
        energy /= double(hi - lo);
        // A quiet window (an intro, a break) says nothing about the tempo.
        if (energy < 0.25 * energyAll) continue;
        auto acf = [&](double lag) {
            const long j = static_cast<long>(lag);
            const double q = lag - double(j);
            double a = 0;
            long m = 0;
            for (long i = lo; i + j + 1 < hi; ++i, ++m) a += D[i] * (D[i + j] * (1 - q) + D[i + j + 1] * q);
            return m > 0 ? a / double(m) : 0.0;
        };
        double best = -1, bestLag = P;
        for (double lag = 0.8 * P; lag <= 1.25 * P; lag += 0.1)
            if (const double v = acf(lag) + acf(2 * lag) + acf(4 * lag); v > best) {
                best = v;
                bestLag = lag;
            }
        centres.push_back(double(c));
        shares.push_back(bestLag / P);
    }
    const std::size_t n = shares.size();
    if (n < 5) return {};
    // A median over five windows, so that one odd window moves nothing.
    std::vector<double> smooth(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> w;
        for (std::size_t k = i >= 2 ? i - 2 : 0; k <= std::min(n - 1, i + 2); ++k) w.push_back(shares[k]);
        std::nth_element(w.begin(), w.begin() + static_cast<long>(w.size() / 2), w.end());
        smooth[i] = w[w.size() / 2];
    }
    const auto [lo, hi] = std::minmax_element(smooth.begin(), smooth.end());
    if (*hi - *lo < kTempoChange) return {};
    // It must move one way: a song that speeds up, or slows down, or jumps.
    long up = 0, down = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (smooth[i] > smooth[i - 1] + 0.003) ++up;
        if (smooth[i] < smooth[i - 1] - 0.003) ++down;
    }
    if (std::min(up, down) * 4 > std::max(up, down)) return {};
    std::vector<float> curve(static_cast<std::size_t>(len));
    std::size_t k = 0;
    for (long i = 0; i < len; ++i) {
        while (k + 1 < n && centres[k + 1] <= double(i)) ++k;
        double v = smooth[k];
        if (double(i) > centres[k] && k + 1 < n)
            v += (smooth[k + 1] - smooth[k]) * (double(i) - centres[k]) / (centres[k + 1] - centres[k]);
        curve[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    return curve;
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


// Pitch class (0 = C) of each bin from about 130 Hz to 2 kHz, −1 elsewhere:
// the range where chords sound, above the bass.
std::vector<int> pitchClasses(double rate) {
    std::vector<int> pc(music::kFrame / 2, -1);
    for (int k = 1; k < music::kFrame / 2; ++k) {
        const double hz = k * rate / music::kFrame;
        if (hz < 260 || hz > 2000) continue;
        const double midi = 69 + 12 * std::log2(hz / 440.0);
        pc[k] = static_cast<int>(std::lround(midi)) % 12;
    }
    return pc;
}

// A drum's boom dies away: 160 ms after a kick its low band has lost well
// over half of what it had, where a held bass note still keeps half or
// more. Each rise below 140 Hz counts for less the more of the band's level
// is still there then, and for nothing where half of it is.
constexpr double kDyingAfterSeconds = 0.16;
constexpr double kHeldShare = 0.5;
std::vector<float> dyingLow(const std::vector<float>& rise, const std::vector<float>& level, double f) {
    const long n = static_cast<long>(rise.size());
    const long after = std::lround(kDyingAfterSeconds * f);
    std::vector<float> out(rise.size(), 0.0f);
    for (long i = 0; i < n; ++i) {
        // A rise split between two frames peaks in the second.
        const float peak = std::max(level[i], i + 1 < n ? level[i + 1] : 0.0f);
        const float later = i + after < n ? level[i + after] : 0.0f;
        if (peak <= 0) continue;
        out[i] = rise[i] * static_cast<float>(std::clamp(1.0 - later / peak / kHeldShare, 0.0, 1.0));
    }
    return out;
}

// The drum hits around the tracked beats on a grid of four points a beat:
// the kick (the rise below 140 Hz) and the snare (the rise in the octave
// where it is weakest, each octave over its mean, less what comes with a
// kick), each over its mean on the grid; the burst (the same in the octave
// where it is second weakest: a clap, a side stick or a drum machine's
// snare is thin in one octave, and a cymbal over a chord still misses
// two); and the low rises that die away as a drum's do (see dyingLow),
// over their mean.
struct DrumGrid {
    std::vector<float> kick, snare, burst, dying;  // 4 per beat
};
DrumGrid drumGrid(const std::vector<double>& beats, double P, const std::vector<float>& low,
                  const std::vector<float>& dyingLow, const std::vector<std::vector<float>>& bands) {
    DrumGrid g;
    const long len = static_cast<long>(low.size());
    if (beats.empty() || len == 0) return g;
    // A hit between two frames is split between them, so each curve is
    // read over the frame and its two neighbours.
    auto peak = [&](const std::vector<float>& c, double at) {
        const long i0 = std::clamp(static_cast<long>(std::round(at)), 0L, len - 1);
        float m = 0;
        for (long i = std::max(i0 - 1, 0L); i <= std::min(i0 + 1, len - 1); ++i) m += c[i];
        return m;
    };
    std::vector<float> k, dk;
    std::vector<std::vector<float>> sb(bands.size());
    for (std::size_t b = 0; b < beats.size(); ++b) {
        const double span = b + 1 < beats.size() ? beats[b + 1] - beats[b] : P;
        for (int q = 0; q < 4; ++q) {
            const double at = beats[b] + span * q / 4.0;
            k.push_back(peak(low, at));
            dk.push_back(peak(dyingLow, at));
            for (std::size_t z = 0; z < bands.size(); ++z) sb[z].push_back(peak(bands[z], at));
        }
    }
    auto norm = [](std::vector<float>& v) {
        double s = 0;
        for (float x : v) s += x;
        const double mean = s / double(std::max<std::size_t>(v.size(), 1));
        if (mean > 0)
            for (float& x : v) x = static_cast<float>(x / mean);
    };
    norm(k);
    norm(dk);
    for (auto& v : sb) norm(v);
    g.kick = std::move(k);
    g.dying = std::move(dk);
    g.snare.assign(g.kick.size(), 0.0f);
    g.burst.assign(g.kick.size(), 0.0f);
    std::vector<float> o(sb.size());
    for (std::size_t i = 0; i < g.snare.size() && o.size() >= 2; ++i) {
        for (std::size_t z = 0; z < sb.size(); ++z) o[z] = sb[z][i];
        std::partial_sort(o.begin(), o.begin() + 2, o.end());
        g.snare[i] = o[0];
        g.burst[i] = o[1];
    }
    // Many kicks click across the whole band; the snare is the burst that
    // does not come with the kick's weight below.
    for (std::size_t i = 0; i < g.snare.size(); ++i) {
        g.snare[i] = std::max(0.0f, g.snare[i] - 0.5f * g.kick[i]);
        g.burst[i] = std::max(0.0f, g.burst[i] - 0.5f * g.kick[i]);
    }
    return g;
}

// The fastest beat the drums' pattern may double a tempo to: a kick and a
// snare taking turns on every beat faster than this is heard at half speed.
constexpr double kFastest = 185;
// The slowest beat a snare on one tracked beat in four halves a tempo to;
// below it, down to the slowest ballads, only a snare that stands alone
// there: this share of all the bursts, in four octaves as in five, with
// next to none on the other beats (a backbeat on 2 and 4 half heard, a
// ride, a waltz's accent leave more elsewhere).
constexpr double kSlowest = 70;
constexpr double kSlowestBallad = 55;
constexpr double kLoneSnare = 0.8;
// The share of all the bursts two strokes a backbeat apart hold where they
// are the pulse's backbeat, whatever the weakest octave says.
constexpr double kBurstBackbeat = 0.7;

// Which pulse the drums mark, against the one tracked at `tempo`: the
// tracked one, the same on its off-beats, one twice as fast, or one half as
// fast on the even or the odd tracked beats.
enum class Pulse { kept, offBeats, twice, halfEven, halfOdd };

Pulse choosePulse(const DrumGrid& g, double tempo) {
    const long n = static_cast<long>(g.kick.size());
    if (n < 64) return Pulse::kept;
    // The snare over a cycle of four tracked beats, at the beats (even
    // places) and half-way between (odd places), as shares of all of it:
    // at each place the mean of its quieter half, so that a backbeat, struck
    // in every bar, counts, and the crashes that open phrases and the fills
    // that close them do not.
    auto places = [&](const std::vector<float>& hits) {
        std::array<double, 8> h{};
        double total = 0;
        std::vector<float> at[8];
        for (long i = 0; i < n; i += 2) at[(i / 2) % 8].push_back(hits[static_cast<std::size_t>(i)]);
        for (int p = 0; p < 8; ++p) {
            std::sort(at[p].begin(), at[p].end());
            const std::size_t keep = std::max<std::size_t>(1, at[p].size() * 3 / 4);
            double sum = 0;
            for (std::size_t k = 0; k < keep && k < at[p].size(); ++k) sum += at[p][k];
            total += (h[static_cast<std::size_t>(p)] = sum / double(keep));
        }
        if (total > 0)
            for (double& v : h) v /= total;
        return h;
    };
    const std::array<double, 8> h = places(g.snare), hb = places(g.burst);
    // Hits (kick and snare) at the beats against half-way between them, and
    // half-way against the quarter points: how much each pulse stands out.
    double onBeat = 0, half = 0, quarter = 0;
    for (long i = 0; i < n; ++i) {
        const double t = g.kick[i] + g.snare[i];
        (i % 4 == 0 ? onBeat : i % 4 == 2 ? half : quarter) += t;
    }
    quarter /= 2;
    const double onness = onBeat + half > 0 ? (onBeat - half) / (onBeat + half) : 0;
    // The same with only the low hits that die away: a bass line on the
    // off-beats rises in the low band as a kick does, and where it is louder
    // than the kicks it makes its own notes look like the beats.
    double struckOn = 0, struckHalf = 0;
    for (long i = 0; i < n; i += 2) (i % 4 == 0 ? struckOn : struckHalf) += g.dying[i] + g.snare[i];
    const double struckOnness = struckOn + struckHalf > 0 ? (struckOn - struckHalf) / (struckOn + struckHalf) : 0;
    const double halfOnness = onBeat + half + quarter > 0 ? ((onBeat + half) / 2 - quarter) / ((onBeat + half) / 2 + quarter) : 0;
    auto pair = [&](int p) { return h[p] + h[p + 4]; };
    // How alike the snare is at four places, leaving out the weakest: four
    // beats tracked at half speed are two bars, and the fill that closes a
    // phrase takes the place of the second bar's last snare.
    auto alike = [](std::array<double, 4> v) {
        std::sort(v.begin(), v.end());
        return v[3] > 0 ? v[1] / v[3] : 0;
    };
    const bool mayDouble = 2 * tempo <= kFastest, mayHalve = tempo / 2 >= kSlowest;
    const bool mayHalveSlow = tempo / 2 >= kSlowestBallad;
    Pulse out = Pulse::kept;
    // A snare on every beat, or on every half-way point, struck alike, and
    // the half-way points about as busy as the beats: the backbeat of a
    // pulse twice as fast, where kick and snare take turns. The snare of a
    // fast backbeat is read as a burst: a drum-and-bass snare, thin in one
    // octave, would leave the song at half its speed. (Halving a tempo
    // keeps to the snare heard in every octave: a ride over a chord may
    // sound in four.)
    for (int q = 0; q < 2 && out == Pulse::kept; ++q) {
        const double mass = hb[q] + hb[q + 2] + hb[q + 4] + hb[q + 6];
        if (mayDouble && onness < 0.45 && mass >= 0.6 && alike({hb[q], hb[q + 2], hb[q + 4], hb[q + 6]}) >= 0.45) out = Pulse::twice;
    }
    // The snare on one beat in four: the backbeat of a pulse half as fast.
    // Not where the bursts hold nearly all of it alike on that beat and on
    // the one two beats on, a backbeat of the tracked pulse: a drum
    // machine's clap, thin in one octave, leaves its weakest octave to
    // noise, which may make one of its two strokes look twice the other.
    auto backbeatOfBursts = [&](int p) {
        const double a = hb[p], b = hb[(p + 4) % 8];
        return a + b >= kBurstBackbeat && std::min(a, b) >= 0.7 * std::max(a, b);
    };
    for (int p = 0; p < 8 && out == Pulse::kept; p += 2)
        if ((mayHalve || (mayHalveSlow && hb[p] >= kLoneSnare)) && h[p] >= 0.3 && !backbeatOfBursts(p) &&
            h[p] >= 1.6 * std::max({h[(p + 2) % 8], h[(p + 4) % 8], h[(p + 6) % 8]}))
            out = (p / 2) % 2 == 0 ? Pulse::halfEven : Pulse::halfOdd;
    // A backbeat on the tracked beats: the snare on every second one, or at
    // least more there than on the others.
    const double evenHi = std::max(pair(0), pair(2)), evenLo = std::min(pair(0), pair(2));
    const bool backbeat = evenHi >= 0.45 && evenLo <= 0.6 * evenHi;
    const bool leansBack = evenHi >= 0.45 && evenLo <= 0.8 * evenHi;
    // The backbeat half-way between the tracked beats, or (with no backbeat
    // on them) far more of the hits there than on them: the tracked beats
    // are off-beats. Where low notes that ring on (a bass line) make the
    // tracked beats look busier than the drums do, the drums alone decide:
    // a backbeat struck alike in both halves of the cycle, or the dying
    // low hits and the snare almost all half-way.
    if (out == Pulse::kept) {
        const double odd = std::max(pair(1), pair(3)), even = std::max(pair(0), pair(2));
        auto alikePair = [&](int p) { return std::min(h[p], h[p + 4]) >= 0.5 * std::max(h[p], h[p + 4]) ? pair(p) : 0.0; };
        const double struckOdd = std::max(alikePair(1), alikePair(3));
        const bool backbeatHalfWay = odd >= 0.4 && odd >= 1.5 * even &&
                                     (onness < 0.25 || (struckOnness < 0.25 && struckOdd >= 0.4 && struckOdd >= 1.5 * even));
        const bool hitsHalfWay = !leansBack && ((onness < -0.4 && struckOnness < 0) || struckOnness < -0.6);
        if (backbeatHalfWay || hitsHalfWay) out = Pulse::offBeats;
    }
    // No backbeat, but hits half-way as strong as at the beats and the
    // quarter points quiet (a ride on every beat of a fast swing, counted at
    // half speed): the half-way points are beats too.
    if (out == Pulse::kept && mayDouble && !backbeat && onness < 0.15 && halfOnness > 0.7) out = Pulse::twice;
    return out;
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
    const float loud = analysis::quantile(level, kLoudQuantile);
    const float gain = loud > 0 ? static_cast<float>(kReferenceLevel / loud) : 1.0f;
    const float floor = static_cast<float>(64 * kReferenceLevel * std::pow(10.0, -kFloorBelowDb / 20));

    const std::vector<int> pc = pitchClasses(r);
    // The drums are told apart by how much the plain magnitude rises (not
    // its logarithm, which makes a soft hit as big as a hard one): the kick
    // below 140 Hz; the snare's noise burst in every octave from 400 Hz to
    // 10.5 kHz alike, where chords fill only the lower octaves and cymbals
    // only the upper.
    const auto bin = [&](double hz) { return std::clamp(static_cast<int>(std::lround(hz * music::kFrame / r)), 1, music::kFrame / 2 - 1); };
    const int kickTop = bin(140);
    const int octaveEdges[] = {bin(400), bin(800), bin(1600), bin(3200), bin(6400), bin(10500)};
    std::vector<int> octaveOf(music::kFrame / 2, -1);
    for (int o = 0; o < 5; ++o)
        for (int k = octaveEdges[o]; k < octaveEdges[o + 1]; ++k) octaveOf[k] = o;
    std::vector<float> kickRise(F, 0.0f), lowLevel(F, 0.0f);
    std::vector<std::vector<float>> octaveRise(5, std::vector<float>(F, 0.0f));
    std::vector<float> full(F), bass(F), chroma(static_cast<std::size_t>(F) * 12, 0.0f);
    {
        // Its plan is made under the program's one planner lock: voice isolation may
        // plan at the same time.
        const auto spectrum = std::make_unique<RealFFT>(music::kFrame);
        std::vector<float> mag(music::kFrame / 2, 0.0f), prev(music::kFrame / 2, 0.0f), prevPlain(music::kFrame / 2, 0.0f);
        float* in = spectrum->input();
        for (long i = 0; i < F; ++i) {
            const float* frame = x.data() + i * music::kHop;
            for (int n = 0; n < music::kFrame; ++n) in[n] = frame[n] * window[n];
            magnitudes(*spectrum, mag);
            float sumFull = 0, sumBass = 0;
            float* c = chroma.data() + i * 12;
            for (int k = 1; k < music::kFrame / 2; ++k) {
                const float v = std::log(1.0f + 100.0f * std::max(gain * mag[k], floor));
                const float d = i == 0 ? 0.0f : v - prev[k];
                prev[k] = v;
                const float plain = gain * mag[k];
                if (k <= kickTop) lowLevel[i] += plain;
                if (const float up = i == 0 ? 0.0f : plain - prevPlain[k]; up > 0) {
                    if (k <= kickTop) kickRise[i] += up;
                    if (octaveOf[k] >= 0) octaveRise[static_cast<std::size_t>(octaveOf[k])][i] += up;
                }
                prevPlain[k] = plain;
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

    // Onsets on a dense grid (hats on every sixteenth, ghost notes) make the
    // curve correlate at every few steps of it, and the lean towards 120 may
    // then pick a lag one and a half beats long: the dotted beat of a fast
    // song. The beat two thirds as long is the pulse where it correlates as
    // strongly at its own lag and the span of four of its beats, a bar,
    // repeats more than four of the dotted ones do.
    if (const double t = bestTempo * 1.5; t <= 180) {
        const double lag = f * 60.0 / bestTempo, beat = lag * 2 / 3;
        if (autocorrelation(beat) >= kDottedPulse * autocorrelation(lag) &&
            autocorrelation(4 * beat) > autocorrelation(4 * lag))
            bestTempo = t;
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
    const float lockAt = static_cast<float>(kLockShare) * analysis::quantile(peaks, 0.9);

    // The period measured over many beats is still a little off where the
    // tempo drifts. The beats that locked onto onsets follow the onsets
    // themselves, so their spacing measures the period to a fraction of a
    // frame (beats in a quiet intro or after the last sound, with nothing to
    // lock onto, only echo the period tracked with and are left out); the
    // beats are tracked again with it until it would move the last beat by
    // less than half a frame. Each tracked spacing lies within 4 % of the
    // period tracked with, so a refinement never strays far from the tempo
    // the search found.
    // A song that speeds up or slows down is tracked with its moving period
    // (and then not measured again: its beats have no one spacing).
    const std::vector<float> tempo = tempoCurve(D, P, f);
    const std::vector<float>* moving = tempo.empty() ? nullptr : &tempo;
    Track track = strongestTrack(E, P, lockAt, moving);
    for (int pass = 0; pass < kRefinements && !moving && track.lockedCount() >= 9; ++pass) {
        const double measured = fitLine(track).slope;
        if (!(measured > 0) || std::abs(measured - P) * double(track.frames.size()) < 0.5) break;
        P = measured;
        track = strongestTrack(E, P, lockAt);
    }

    // The pulse the drums mark: the tracked one may run at twice or half the
    // tempo people count, or on its off-beats. Then the beats are tracked
    // again at that pulse from one of its beats, and measured as above. A
    // pulse moved onto its off-beats is looked at once more: there it may
    // show itself twice too slow.
    const std::vector<float> kicks = music::detrend(kickRise, f);
    const std::vector<float> dying = music::detrend(dyingLow(kickRise, lowLevel, f), f);
    std::vector<std::vector<float>> octaves;
    for (const auto& v : octaveRise) octaves.push_back(music::detrend(v, f));
    for (int look = 0; look < 2 && track.frames.size() >= 2; ++look) {
        const Pulse pulse = choosePulse(drumGrid(track.frames, P, kicks, dying, octaves), f * 60 / P);
        if (pulse == Pulse::kept) break;
        // Tracked again from the first beat that locked onto an onset: in a
        // quiet intro the beats only count on, and may have drifted.
        auto firstLocked = [](const Track& t) {
            std::size_t i = 0;
            while (i + 2 < t.frames.size() && !t.locked[i]) ++i;
            return i;
        };
        std::size_t first = firstLocked(track);
        if (pulse == Pulse::halfEven && first % 2 == 1) ++first;
        if (pulse == Pulse::halfOdd && first % 2 == 0) ++first;
        double anchor = track.frames[first];
        switch (pulse) {
        case Pulse::kept: break;
        case Pulse::offBeats: anchor += P / 2; break;
        case Pulse::twice: P /= 2; break;
        case Pulse::halfOdd: [[fallthrough]];
        case Pulse::halfEven: P *= 2; break;
        }
        // Followed on from that beat, and counted back from it at the period:
        // before it the beats found nothing to lock onto, and a beat pulled
        // at each step towards the strongest rise near it (a chord, a
        // melody note) would wander off the pulse through a long intro.
        auto from = [&](double at) {
            Track ahead = trackBeats(E, at, P, lockAt, moving);
            Track t;
            auto step = [&](double b) {
                if (!moving) return P;
                return P * (*moving)[static_cast<std::size_t>(std::clamp(static_cast<long>(b), 0L, static_cast<long>(moving->size()) - 1))];
            };
            for (double b = at - step(at); b >= 0; b -= step(b)) {
                t.frames.push_back(b);
                t.locked.push_back(false);
            }
            std::reverse(t.frames.begin(), t.frames.end());
            t.frames.insert(t.frames.end(), ahead.frames.begin(), ahead.frames.end());
            t.locked.insert(t.locked.end(), ahead.locked.begin(), ahead.locked.end());
            return t;
        };
        track = from(anchor);
        for (int pass = 0; pass < kRefinements && !moving && track.lockedCount() >= 9; ++pass) {
            const double measured = fitLine(track).slope;
            if (!(measured > 0) || std::abs(measured - P) * double(track.frames.size()) < 0.5) break;
            P = measured;
            track = from(track.frames[firstLocked(track)]);
        }
        if (pulse != Pulse::offBeats) break;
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

    // No beat where nothing is played: before the sound starts (or the first
    // onset a beat could lock onto, where that comes first: a song may start
    // on the file's first sample, where no rise can be measured) and after
    // the last onset (the silence or ring-out at the end of a file) the beats
    // only count time. A silent song keeps its counted beats.
    {
        long first = -1, last = -1;
        for (long i = 0; i < len; ++i)
            if (E[i] > 0 && E[i] >= lockAt) {
                if (first < 0) first = i;
                last = i;
            }
        const float sounding = static_cast<float>(loud * std::pow(10.0, -kSilenceBelowDb / 20));
        for (long i = 0; i < first; ++i)
            if (level[i] >= sounding) {
                first = i;
                break;
            }
        if (first >= 0) {
            std::vector<double> kept;
            for (double b : beatFrames)
                if (b >= first - 0.5 * P && b <= last + 0.5 * P) kept.push_back(b);
            if (!kept.empty()) beatFrames = std::move(kept);
        }
    }

    MusicAnalysis out;
    const long count = static_cast<long>(beatFrames.size());

    // How much the chords change at each beat: one minus the cosine between
    // the pitch-class profile of the two beats from it and that of the two
    // beats before; 0 for the same chord, towards 1 for a new one. It keeps
    // that absolute scale, so noise and drums, whose profiles barely change,
    // add next to nothing.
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
        }
        auto window = [&](long from, long to) {
            std::array<double, 12> w{};
            for (long k = std::max(from, 0L); k < std::min(to, count); ++k)
                for (int c = 0; c < 12; ++c) w[c] += profile[static_cast<std::size_t>(k)][c];
            double norm = 0;
            for (double v : w) norm += v * v;
            norm = std::sqrt(norm);
            if (norm > 0)
                for (double& v : w) v /= norm;
            return w;
        };
        for (long k = 1; k < count; ++k) {
            const auto now = window(k, k + kChangeBeats), before = window(k - kChangeBeats, k);
            double dot = 0, a = 0, b = 0;
            for (int c = 0; c < 12; ++c) {
                dot += now[c] * before[c];
                a += now[c];
                b += before[c];
            }
            // No change into or out of silence.
            if (a > 0 && b > 0) change[static_cast<std::size_t>(k)] = static_cast<float>(std::max(1.0 - dot, 0.0));
        }
    }

    // Bar phase: a bar starts on a kick, the snare strikes the beats between
    // (the backbeat, on the second and fourth beats), and the chords move on
    // at the bar line (which counts twice: where a bar holds the same kick
    // on its first and third beats, the harmony tells them apart). Each cue
    // is taken at the four places of the bar as a share of its mean, so
    // neither the song's level nor how loud the drums sit in the mix moves
    // the choice; bars are four beats long.
    const DrumGrid drums = drumGrid(beatFrames, P, kicks, dying, octaves);
    // The mean of a cue at each of the four places from phase j, over its mean.
    auto profile = [&](auto value, int j, double floor = 0) {
        std::array<double, 4> at{0, 0, 0, 0};
        std::array<long, 4> n{0, 0, 0, 0};
        double all = 0;
        for (long k = 0; k < count; ++k) {
            const double v = value(k);
            at[static_cast<std::size_t>(((k - j) % 4 + 4) % 4)] += v;
            ++n[static_cast<std::size_t>(((k - j) % 4 + 4) % 4)];
            all += v;
        }
        const double mean = std::max(all / double(std::max(count, 1L)), floor);
        for (int i = 0; i < 4; ++i) at[i] = n[i] > 0 && mean > 0 ? at[i] / double(n[i]) / mean : 1.0;
        return at;
    };
    // The backbeat counts where there is a snare: the strongest bursts on
    // the beats, not on the off-beats, where hats and shakers play.
    double onBeats = 0, offBeats = 0;
    for (long k = 0; k < count; ++k) {
        onBeats += drums.snare[static_cast<std::size_t>(4 * k)];
        offBeats += drums.snare[static_cast<std::size_t>(4 * k + 2)];
    }
    const double backbeatWeight = offBeats > 0 ? std::clamp(2 * (onBeats / offBeats - 1), 0.0, 1.0) : 1.0;
    double bestBar = -1e18, worstBar = 1e18;
    for (int j = 0; j < 4 && count >= 4; ++j) {
        const auto K = profile([&](long k) { return drums.kick[static_cast<std::size_t>(4 * k)]; }, j);
        const auto S = profile([&](long k) { return drums.snare[static_cast<std::size_t>(4 * k)]; }, j);
        const auto C = profile([&](long k) { return change[static_cast<std::size_t>(k)]; }, j, kChangeFloor);
        const double score = (K[0] - 1) + backbeatWeight * ((S[1] + S[3]) / 2 - 1) + 2 * (C[0] - 1);
        worstBar = std::min(worstBar, score);
        if (score > bestBar) {
            bestBar = score;
            out.barPhase = j;
        }
    }
    // Where no place of the bar stands out (the same hit on every beat and
    // no harmony), the first beat starts a bar, as with no cue at all.
    if (bestBar - worstBar < kBarEvidence) out.barPhase = 0;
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
