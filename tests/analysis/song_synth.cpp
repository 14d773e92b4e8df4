/*
 * Synthesises test songs as mono samples together with the exact times of their beats and bar
 * starts, and scores a list of found beats against such a list. A song description is turned into
 * a time for each beat position, then bar by bar into notes that a mixer adds to one buffer.
 * Reverb, level and 16-bit rounding follow in that order. Timing, loudness and melody draw on one
 * generator seeded by the song, so an added or removed draw changes the notes after it. A request
 * for half of 44.1 kHz is played at the full rate first and then resampled.
 */
#include "song_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace qf::songs {
namespace {

// Note 69 is 440 Hz and twelve steps double it, so 81 gives 880 and 57 gives 220. Fractions of a
// step are allowed.
double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }

// A sine of fixed frequency and amplitude, stepped by rotation.
class Partial {
public:
    // The point starts at (1, 0), so the sine starts from zero without a click. The sine and
    // cosine of one step are worked out here once, which saves a call to sin for each sample.
    Partial(double hz, double rate, double amplitude)
        : amplitude_(amplitude), c_(std::cos(2 * M_PI * hz / rate)), s_(std::sin(2 * M_PI * hz / rate)) {}
    // Returns the value before the step. The new x is held aside because y still needs the old
    // one; overwriting x_ first would spoil the rotation.
    double next() {
        const double v = y_;
        const double x = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = x;
        return amplitude_ * v;
    }

private:
    double amplitude_, c_, s_, x_ = 1, y_ = 0;
};

// Adds instruments into a buffer, each from its start time on.
class Band {
public:
    // The noise has its own state, so the number of noise samples a drum uses does not disturb the
    // draws for timing and loudness. A xorshift that starts at zero stays at zero; with seed 0 the
    // constant itself is the start.
    Band(double rate, std::size_t length, unsigned seed) : rate_(rate), out_(length, 0.0f), rng_(seed), noise_(2463534242u ^ (seed * 2654435761u)) {}

    std::vector<float>& out() { return out_; }

    // The pitch falls from 155 Hz towards 45 Hz and is near 85 Hz after 25 ms. Because it moves,
    // the phase is summed sample by sample; sin(2 pi f tau) with a changing f would give the wrong
    // pitch. The 3 ms of noise stand outside the decay and make the audible edge of the hit.
    void kick(double t, double a) {
        double phase = 0;
        each(t, 0.35, [&](double tau) {
            const double f = 45 + 110 * std::exp(-tau / 0.025);
            phase += 2 * M_PI * f / rate_;
            const double click = tau < 0.003 ? 0.3 * noise() : 0.0;
            return a * (std::sin(phase) * std::min(tau / 0.001, 1.0) * std::exp(-tau / 0.15) + click);
        });
    }
    // Noise that fades over 70 ms on a 185 Hz tone that fades over 40 ms. At the cut after 0.3 s
    // the noise is down to about 1.4 percent, so the end is not heard as a second hit.
    void snare(double t, double a) {
        each(t, 0.3, [&](double tau) {
            return a * (0.7 * noise() * std::exp(-tau / 0.07) + 0.5 * std::sin(2 * M_PI * 185 * tau) * std::exp(-tau / 0.04));
        });
    }
    // Three strokes 10 ms apart, each loud for 4 ms and at 0.3 for the other 6, then a tail that
    // fades over 60 ms. The hit is therefore spread over 30 ms instead of having one sharp edge.
    void clap(double t, double a) {
        each(t, 0.25, [&](double tau) {
            const double bursts = tau < 0.03 ? (std::fmod(tau, 0.01) < 0.004 ? 1.0 : 0.3) : std::exp(-(tau - 0.03) / 0.06);
            return a * 0.8 * noise() * bursts;
        });
    }
    void rim(double t, double a) {
        each(t, 0.08, [&](double tau) {
            return a * (0.5 * noise() + 0.6 * std::sin(2 * M_PI * 820 * tau)) * std::exp(-tau / 0.015);
        });
    }
    // High-passed noise with the given decay; metallic partials for a ride.
    void cymbal(double t, double a, double decay, bool ride = false) {
        // Subtracting the previous noise sample weakens the low frequencies, which is the
        // high-pass. The envelope is multiplied by a constant each sample, so it falls to 1/e
        // after decay seconds, and playing stops after five such times or 1.5 s, whichever is
        // shorter: a decay of 0.03 lasts 0.15 s.
        double last = 0, envelope = a * 0.5;
        const double fall = std::exp(-1 / (decay * rate_));
        Partial bells[] = {{3130, rate_, 0.3}, {4710, rate_, 0.3}, {6230, rate_, 0.3}};
        each(t, std::min(decay * 5, 1.5), [&](double) {
            const double n = noise();
            double v = n - last;
            last = n;
            if (ride) v = 0.4 * v + bells[0].next() + bells[1].next() + bells[2].next();
            envelope *= fall;
            return v * envelope;
        });
    }
    // A low-passed sawtooth.
    void bass(double t, double length, double midi, double a) {
        // The phase runs from 0 to 1 and wraps, giving a sawtooth from -1 to 1. The factor k makes
        // a one-pole low-pass at about 300 Hz, roughly 0.042 at 44.1 kHz, and deriving it from the
        // rate keeps the tone alike at other rates.
        const double f = midiHz(midi);
        double lp = 0, phase = 0;
        const double k = 1 - std::exp(-2 * M_PI * 300 / rate_);
        each(t, length + 0.03, [&](double tau) {
            phase = std::fmod(phase + f / rate_, 1.0);
            lp += k * ((2 * phase - 1) - lp);
            return a * lp * gate(tau, length, 0.004, 0.02) * std::exp(-tau / 1.5);
        });
    }
    // A sine under the bass line, as a sub bass.
    void sub(double t, double length, double midi, double a) {
        // The pitch is fixed, so the sine can be taken straight from tau. The extra 0.05 s leaves
        // room for the 0.04 s release, without which the note would stop with a click.
        const double f = midiHz(midi);
        each(t, length + 0.05, [&](double tau) { return a * std::sin(2 * M_PI * f * tau) * gate(tau, length, 0.01, 0.04); });
    }
    // Struck strings: four harmonics falling away.
    void piano(double t, double length, const std::vector<double>& notes, double a) {
        // The harmonics weigh 1, 0.35, 0.19 and 0.125. The level is divided by the number of
        // notes, so a chord peaks no higher than a single note of the same level; the list must
        // not be empty.
        std::vector<Partial> partials;
        for (double m : notes)
            for (int h = 1; h <= 4; ++h) partials.emplace_back(midiHz(m) * h, rate_, 1 / std::pow(h, 1.5));
        const double fall = std::exp(-1 / (0.6 * rate_));
        double decay = a / double(notes.size());
        each(t, length + 0.06, [&](double tau) {
            double v = 0;
            for (Partial& p : partials) v += p.next();
            decay *= fall;
            return v * decay * gate(tau, length, 0.002, 0.05);
        });
    }
    // A slow swell.
    void pad(double t, double length, const std::vector<double>& notes, double a) {
        // Each partial is a little sharp, the more so the higher it is: a 440 Hz note sounds at
        // 440.88, 883.52 and 1327.92 Hz. With an attack of 0.25 s, a note shorter than that never
        // reaches full level, and no clear onset marks the beat.
        std::vector<Partial> partials;
        for (double m : notes)
            for (int h = 1; h <= 3; ++h) partials.emplace_back(midiHz(m) * h * (1 + 0.002 * h), rate_, 1.0 / h);
        each(t, length + 0.3, [&](double tau) {
            double v = 0;
            for (Partial& p : partials) v += p.next();
            return a / double(notes.size()) * v * gate(tau, length, 0.25, 0.3);
        });
    }
    // A sung-like line: soft start, vibrato, rich harmonics.
    void voice(double t, double length, double midi, double a) {
        // Vibrato of 3 percent either way, 5.5 times a second, sets in after 0.15 s. As in the
        // kick, the moving pitch calls for a summed phase.
        const double f = midiHz(midi);
        double phase = 0;
        each(t, length + 0.08, [&](double tau) {
            const double vib = tau > 0.15 ? 0.03 * std::sin(2 * M_PI * 5.5 * tau) : 0.0;
            phase += 2 * M_PI * f * (1 + vib) / rate_;
            // Harmonics 1 to 6 at 1/h from the sine and cosine of the phase.
            const double s1 = std::sin(phase), c1 = std::cos(phase);
            // Harmonic h follows from h - 1 by the angle-sum formulas, so each sample needs one
            // sine and one cosine instead of six sines. The new sine waits in sn because the
            // cosine line still needs the old one.
            double sk = s1, ck = c1, v = s1;
            for (int h = 2; h <= 6; ++h) {
                const double sn = sk * c1 + ck * s1;
                ck = ck * c1 - sk * s1;
                sk = sn;
                v += sk / h;
            }
            return a * v * gate(tau, length, 0.05, 0.06);
        });
    }

    // White noise from a 32-bit xorshift: the mixer's cheap source.
    double noise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        // The state runs from 1 to 2^32 - 1, so the result lies strictly between -1 and 1.
        return noise_ / 2147483648.0 - 1.0;
    }
    std::mt19937& rng() { return rng_; }

private:
    // Attack ramp, hold for length, then a release ramp.
    static double gate(double tau, double length, double attack, double release) {
        // Attack and release must be above zero, as both are divisors. With length 0.25 and
        // release 0.02, tau = 0.26 is halfway down, giving 0.5. The release begins at length even
        // if the attack is not over.
        const double rise = std::min(tau / attack, 1.0);
        const double fall = tau > length ? std::max(1.0 - (tau - length) / release, 0.0) : 1.0;
        return rise * fall;
    }
    // Calls sample once for each output sample, in order, with the seconds since the note began,
    // and adds the result to what is there. The instruments count on that order, since their
    // phases, filters and envelopes advance by one step per call.
    template <class F>
    void each(double t, double seconds, F sample) {
        const long from = std::lround(t * rate_);
        const long n = static_cast<long>(seconds * rate_);
        for (long i = 0; i < n; ++i) {
            const long at = from + i;
            // A note that starts before the buffer loses the samples ahead of it, and one that
            // runs past the end is cut there, so no caller has to check its times.
            if (at < 0) continue;
            if (at >= static_cast<long>(out_.size())) break;
            out_[at] += static_cast<float>(sample(i / rate_));
        }
    }

    double rate_;
    std::vector<float> out_;
    std::mt19937 rng_;
    std::uint32_t noise_;
};

// A Schroeder reverberator: four combs into two all-passes.
void addReverb(std::vector<float>& x, double rate, double wet) {
    // The delays below are counted in samples at 44.1 kHz and are scaled so that they last equally
    // long at other rates.
    const double scale = rate / 44100.0;
    const int combs[] = {1557, 1617, 1491, 1422};
    const int passes[] = {225, 556};
    std::vector<float> sum(x.size(), 0.0f);
    // Each comb works on the dry input and feeds back 0.84 of its own output. The delay of 1557
    // samples is about 35 ms, so the echo takes some 40 rounds, or 1.4 s, to fall by 60 dB. The
    // four delays differ so that their echoes do not pile up on the same instants, and a quarter
    // of each keeps the sum in range.
    for (int d0 : combs) {
        const std::size_t d = static_cast<std::size_t>(d0 * scale);
        std::vector<float> y(x.size(), 0.0f);
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] + (i >= d ? 0.84f * y[i - d] : 0.0f);
        for (std::size_t i = 0; i < x.size(); ++i) sum[i] += 0.25f * y[i];
    }
    // The all-passes run in series, each taking the sum left by the one before. They multiply the
    // echoes without favouring a frequency.
    for (int d0 : passes) {
        const std::size_t d = static_cast<std::size_t>(d0 * scale);
        std::vector<float> y(sum.size(), 0.0f);
        for (std::size_t i = 0; i < sum.size(); ++i) {
            const float back = i >= d ? y[i - d] : 0.0f;
            const float in = i >= d ? sum[i - d] : 0.0f;
            y[i] = -0.5f * sum[i] + in + 0.5f * back;
        }
        sum = std::move(y);
    }
    // The buffer keeps its length, so echoes beyond its end are lost. The dry part keeps its place
    // in time, and with it the known beat times.
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>((1 - wet) * x[i] + wet * sum[i]);
}

// Decides how pickup beats are played and whether the closing hit has a kick and a cymbal.
bool hasDrums(Style s) { return s != Style::ballad; }

}  // namespace

namespace {

// Halves the rate: a windowed-sinc low-pass at a quarter of the old rate,
// then every second sample, as a resampler would.
std::vector<float> halveRate(const std::vector<float>& x) {
    // Number of taps on either side of the centre. The filter is symmetric about the sample it
    // produces, so it shifts nothing in time and the beat times stay valid.
    constexpr int half = 32;
    std::vector<double> taps(2 * half + 1);
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        // At i = 0 the formula is 0 / 0, so its limit of 0.5 is put in directly.
        const double sinc = i == 0 ? 0.5 : std::sin(M_PI * i / 2) / (M_PI * i);
        // A Blackman window: 1 in the centre and 0.42 - 0.5 + 0.08 = 0 at both ends, so the sinc
        // is not cut off abruptly.
        const double window = 0.42 + 0.5 * std::cos(M_PI * i / half) + 0.08 * std::cos(2 * M_PI * i / half);
        taps[i + half] = sinc * window;
        sum += taps[i + half];
    }
    // Makes the taps add up to 1, so a steady level passes unchanged.
    for (double& t : taps) t /= sum;
    std::vector<float> out(x.size() / 2);
    const long n = static_cast<long>(x.size());
    for (std::size_t j = 0; j < out.size(); ++j) {
        const long c = static_cast<long>(2 * j);
        // Neighbours outside the input count as silence. An odd last sample gets no output of its
        // own: five samples in give two out.
        double v = 0;
        for (int i = -half; i <= half; ++i)
            if (c + i >= 0 && c + i < n) v += taps[i + half] * x[c + i];
        out[j] = static_cast<float>(v);
    }
    return out;
}

// Declared ahead because render calls it. The unnamed namespaces here are one and the same, so the
// definition further down is this function.
Rendered play(const Song& s, double rate);

}  // namespace

Rendered render(const Song& s, double rate) {
    // Cymbals are noise up to the top of the band: played at a low rate they
    // would be twice as loud in the analysed band as in a real recording, so
    // a song asked for at 22.05 kHz is played at 44.1 kHz and resampled.
    if (rate < 44100 && std::abs(rate * 2 - 44100) < 1) {
        // The beat times are in seconds and hold at either rate, so just the samples and the
        // recorded rate have to be changed after playing.
        Rendered r = play(s, 44100);
        r.samples = halveRate(r.samples);
        r.rate = rate;
        return r;
    }
    return play(s, rate);
}

namespace {

// Works out the true beat times first, then plays pickup, bars and closing hit into the band, and
// last treats the whole mix. The returned times are the exact ones, while the notes are moved a
// few milliseconds around them.
Rendered play(const Song& s, double rate) {
    const int bpb = s.beatsPerBar;
    const int totalBeats = s.pickup + s.bars * bpb;  // the closing hit is beat totalBeats
    // Without a tempo jump the limit lies far beyond any song, so timeOf stays in its first
    // branch.
    const double jumpBeat = s.jumpBar > 0 ? s.pickup + s.jumpBar * bpb : 1e9;
    const double beat0 = 60.0 / s.bpm, beat1 = s.jumpBar > 0 ? 60.0 / s.jumpBpm : beat0;
    // Turns a beat position into seconds. With a jump from 100 to 108 at bar 10, four beats a bar
    // and no pickup, beat 40 falls 24 s after the start and beat 41 another 0.556 s later, at
    // 24.556.
    auto timeOf = [&](double p) {
        // Off-beat eighths are played late by the swing.
        const double whole = std::floor(p + 1e-9);
        // Just the positions halfway between two beats are moved: with a swing of 1/6, 1.5 is
        // played at 1.667, while sixteenths such as 1.25 and 1.75 stay. The small margins absorb
        // rounding in sums of positions.
        if (std::abs(p - whole - 0.5) < 1e-9) p += s.swing;
        return p <= jumpBeat ? s.start + p * beat0 : s.start + jumpBeat * beat0 + (p - jumpBeat) * beat1;
    };
    // Room for the closing hit, whose longest note, the piano, lasts 2.06 s.
    const double end = timeOf(totalBeats) + 2.5;

    Rendered r;
    r.rate = rate;
    // The closing hit counts as a beat and as a bar start, so eight bars of four without a pickup
    // give 33 beats and 9 bar starts.
    for (int b = 0; b <= totalBeats; ++b) r.beats.push_back(timeOf(b));
    for (int b = s.pickup; b <= totalBeats; b += bpb) r.downbeats.push_back(timeOf(b));
    r.firstDownbeatIndex = s.pickup;

    Band band(rate, static_cast<std::size_t>(end * rate), s.seed);
    // A reference, not a copy: a copied generator would leave the band's own one behind.
    std::mt19937& rng = band.rng();
    std::uniform_real_distribution<double> jitter(-0.004, 0.004), velocity(0.85, 1.0), chance(0, 1);
    // Each call draws anew, so two instruments on the same position land up to 8 ms apart, as with
    // real players.
    auto at = [&](double p) { return timeOf(p) + jitter(rng); };

    // A key and a four-chord loop; each bar holds one chord.
    const int key = 40 + static_cast<int>(s.seed % 7);
    // Drum and bass and reggae are in minor whatever the seed; other styles are when the seed
    // divides by three.
    const bool minor = s.style == Style::dnb || s.style == Style::reggae || (s.seed % 3 == 0);
    // Semitones above the key, one entry per bar. In major, just the chord on 9 is a minor one,
    // and in minor, just the chord on 0. With key 44 in major, bar 1 at octave 2 has its root at
    // 44 + 7 + 24 = 75 and the notes 75, 79 and 82.
    const int loopMajor[] = {0, 7, 9, 5}, loopMinor[] = {0, 8, 3, 10};
    auto chordRoot = [&](int bar) { return (minor ? loopMinor : loopMajor)[((bar % 4) + 4) % 4]; };
    auto chordNotes = [&](int bar, int octave) {
        const int root = key + chordRoot(bar) + 12 * octave;
        const bool minorChord = minor ? (chordRoot(bar) == 0) : (chordRoot(bar) == 9);
        return std::vector<double>{double(root), double(root + (minorChord ? 3 : 4)), double(root + 7)};
    };
    auto bassNote = [&](int bar) { return 28.0 + ((key + chordRoot(bar)) % 12); };

    const Style st = s.style;
    const double drums = 0.55, bassLevel = 0.45, keys = 0.3, lead = 0.12;

    // Pickup beats: a snare fill, or piano notes where there are no drums.
    for (int b = 0; b < s.pickup; ++b) {
        // Before a soft intro the pickup is a piano at a tenth of its level, since a snare fill
        // would give the beat away. The notes climb two semitones a beat.
        if (s.softIntroBars > 0) band.piano(at(b), beat0 * 0.9, {double(key + 24 + 2 * b)}, keys * 0.1);
        else if (hasDrums(st)) band.snare(at(b), drums * 0.7 * velocity(rng));
        else band.piano(at(b), beat0 * 0.9, {double(key + 24 + 2 * b)}, keys);
    }

    for (int bar = 0; bar < s.bars; ++bar) {
        const double b0 = s.pickup + bar * bpb;  // beat position of the bar start
        auto p = [&](double inBar) { return at(b0 + inBar); };
        // Measured between the two bar starts, so note lengths follow a tempo jump. The jump falls
        // on a bar start, hence the beats within one bar are equally long.
        const double barSeconds = timeOf(b0 + bpb) - timeOf(b0);
        const double beat = barSeconds / bpb;
        if (bar < s.softIntroBars) {
            // A quiet pad and a piano on the first and third beats: something
            // to hear, little to lock onto.
            band.pad(p(0), barSeconds, chordNotes(bar, 2), keys * 0.12);
            for (int k = 0; k < bpb; k += 2) band.piano(p(k), beat * 1.8, chordNotes(bar, 2), keys * 0.08);
            // Skips the melody below as well, so nothing but pad and piano sounds in these bars.
            continue;
        }
        auto v = [&] { return velocity(rng); };
        const auto chord = chordNotes(bar, 2);
        const double root = bassNote(bar);
        // Positions are beats counted from the bar start: 0 is the first beat, 0.5 the eighth
        // after it, 0.25 a sixteenth. Apart from the waltz, the patterns are written for bars of
        // four beats.
        switch (st) {
        case Style::pop:
            for (double k : {0.0, 2.0}) band.kick(p(k), drums * v());
            // An extra, softer kick in every second bar, which makes the drum pattern two bars
            // long.
            if (bar % 2 == 1) band.kick(p(2.5), drums * 0.7 * v());
            for (double k : {1.0, 3.0}) band.snare(p(k), drums * 0.8 * v());
            for (int e = 0; e < 8; ++e) band.cymbal(p(e * 0.5), drums * (e % 2 ? 0.25 : 0.4) * v(), 0.03);
            band.bass(p(0), beat * 1.4, root, bassLevel);
            band.bass(p(1.5), beat * 0.45, root, bassLevel * 0.8);
            band.bass(p(2), beat * 1.4, root + 7, bassLevel * 0.9);
            band.bass(p(3.5), beat * 0.45, root, bassLevel * 0.8);
            band.piano(p(0), beat * 1.9, chord, keys);
            band.piano(p(2), beat * 1.9, chord, keys * 0.8);
            break;
        case Style::rock:
            for (double k : {0.0, 1.5, 2.0}) band.kick(p(k), drums * v());
            for (double k : {1.0, 3.0}) band.snare(p(k), drums * 0.9 * v());
            for (int e = 0; e < 8; ++e) band.cymbal(p(e * 0.5), drums * 0.3 * v(), 0.05);
            // The crash comes in bars 0, 4, 8 and so on, at the start of each round of the chord
            // loop.
            if (bar % 4 == 0) band.cymbal(p(0), drums * 0.7, 0.9);
            for (int e = 0; e < 8; ++e) band.bass(p(e * 0.5), beat * 0.45, root, bassLevel * (e % 2 ? 0.7 : 0.9));
            band.pad(p(0), barSeconds, chord, keys * 0.8);
            band.piano(p(0), beat * 3.8, chord, keys);
            break;
        case Style::edm:
            // The kick leads the mix, as in a club master.
            for (int k = 0; k < 4; ++k) band.kick(p(k), drums * 1.4);
            for (double k : {1.0, 3.0}) band.clap(p(k), drums * 0.6);
            for (int k = 0; k < 4; ++k) band.cymbal(p(k + 0.5), drums * 0.35, 0.1);
            // The bass sounds between the kicks and leaves the beats themselves to the drums, so
            // low-frequency energy arrives twice per beat.
            for (int k = 0; k < 4; ++k) {
                band.bass(p(k + 0.5), beat * 0.4, root + 12, bassLevel);
                band.sub(p(k + 0.5), beat * 0.4, root + 12, bassLevel * 0.6);
            }
            band.pad(p(0), barSeconds, chord, keys * 0.7);
            break;
        case Style::reggae:
            // Kick and rim come together on the third beat. The first beat has just hats and bass,
            // so the strongest drum hit does not mark the bar start.
            band.kick(p(2), drums * v());
            band.rim(p(2), drums * 0.8 * v());
            for (int e = 0; e < 8; ++e) band.cymbal(p(e * 0.5), drums * 0.2 * v(), 0.03);
            for (double k : {1.0, 3.0}) band.piano(p(k), beat * 0.25, {chord[0] + 12, chord[1] + 12, chord[2] + 12}, keys);
            band.bass(p(0), beat * 0.8, root, bassLevel);
            band.bass(p(1.5), beat * 0.4, root + 7, bassLevel * 0.8);
            band.bass(p(2.5), beat * 0.4, root + 12, bassLevel * 0.8);
            band.bass(p(3), beat * 0.8, root + 10, bassLevel * 0.8);
            break;
        case Style::dnb:
            for (double k : {0.0, 2.5}) band.kick(p(k), drums * v());
            for (double k : {1.0, 3.0}) band.snare(p(k), drums * v());
            for (int e = 0; e < 16; ++e) band.cymbal(p(e * 0.25), drums * (e % 2 ? 0.12 : 0.22) * v(), 0.02);
            // Sub, bass and pad are each held for about a whole bar, so within a bar it is the
            // drums that mark the beats.
            band.sub(p(0), barSeconds * 0.95, root, bassLevel);
            band.bass(p(0), barSeconds * 0.95, root + 12, bassLevel * 0.4);
            band.pad(p(0), barSeconds, chord, keys * 0.6);
            break;
        case Style::funk:
            for (double k : {0.0, 0.75, 2.5}) band.kick(p(k), drums * v());
            for (double k : {1.0, 3.0}) band.snare(p(k), drums * 0.9 * v());
            // Ghost notes at a fifth of the drum level, off the beat.
            for (double k : {1.75, 3.25}) band.snare(p(k), drums * 0.2 * v());
            for (int e = 0; e < 16; ++e) band.cymbal(p(e * 0.25), drums * (e % 2 ? 0.12 : 0.25) * v(), 0.025);
        {
            // Start and length in beats, then the step in semitones above the bar's bass note.
            const struct { double at, length, step; } line[] = {{0, 0.45, 0}, {0.75, 0.2, 12}, {1.5, 0.2, 10}, {2.5, 0.45, 0}, {3.25, 0.2, 7}, {3.5, 0.4, 12}};
            for (const auto& note : line) band.bass(p(note.at), beat * note.length, root + note.step, bassLevel);
        }
            for (double k : {1.5, 3.5}) band.piano(p(k), beat * 0.3, chord, keys * 0.8);
            break;
        case Style::hiphop:
            for (double k : {0.0, 1.75, 2.5}) band.kick(p(k), drums * v());
            for (double k : {1.0, 3.0}) band.snare(p(k), drums * v());
            for (int e = 0; e < 8; ++e) band.cymbal(p(e * 0.5), drums * (e % 2 ? 0.2 : 0.3) * v(), 0.03);
            band.bass(p(0), beat * 1.5, root, bassLevel);
            band.bass(p(2.5), beat * 1.0, root, bassLevel * 0.8);
            band.piano(p(0), beat * 3.9, chord, keys * 0.7);
            break;
        case Style::jazz: {
            for (double k : {0.0, 1.0, 1.5, 2.0, 3.0, 3.5}) band.cymbal(p(k), drums * (std::fmod(k, 1.0) > 0 ? 0.25 : 0.4) * v(), 0.35, true);
            for (double k : {1.0, 3.0}) band.cymbal(p(k), drums * 0.2, 0.015);
            for (int k = 0; k < 4; ++k) band.kick(p(k), drums * 0.12);
            const double walk[] = {0, 4, 7, 11};
            // The walk goes 0, 4, 7 and then 11 - 1 = 10 semitones up, one note a beat.
            for (int k = 0; k < 4; ++k) band.bass(p(k), beat * 0.9, root + walk[k] - (k == 3 ? 1 : 0), bassLevel);
            // Two chord stabs a bar, each choosing by chance between two off-beat places. These
            // are eighths, so the swing moves them too.
            for (double k : {chance(rng) < 0.5 ? 1.5 : 0.5, chance(rng) < 0.5 ? 2.5 : 3.5}) band.piano(p(k), beat * 0.4, chord, keys * 0.7);
            break;
        }
        case Style::waltz:
            band.kick(p(0), drums * 0.5 * v());
            band.bass(p(0), beat * 0.9, root, bassLevel);
            for (double k : {1.0, 2.0}) band.piano(p(k), beat * 0.7, chord, keys * 0.6);
            for (int k = 0; k < bpb; ++k) band.cymbal(p(k), drums * 0.15 * v(), 0.03);
            break;
        case Style::ballad:
            // One chord note per eighth in the order 0, 1, 2, 0, 1, 2, 0, 1, starting over with
            // each bar. Notes on the beat are louder, which is what marks the beat in a style
            // without drums.
            for (int e = 0; e < 2 * bpb; ++e) band.piano(p(e * 0.5), beat * 0.5, {chord[e % 3] + 12}, keys * (e % 2 ? 0.5 : 0.7));
            band.bass(p(0), beat * 1.9, root, bassLevel * 0.8);
            band.bass(p(2), beat * 1.9, root + 7, bassLevel * 0.7);
            break;
        }
        // A melody of one to three notes a bar, on eighths, over the chord.
        if (s.melody) {
            const int notes = 1 + static_cast<int>(chance(rng) * 3);
            for (int n = 0; n < notes; ++n) {
                // Picks an eighth within the bar: a draw of 0.6 in a bar of four gives floor(4.8)
                // = 4, so position 2.0. Two notes may land on the same eighth.
                const double k = std::floor(chance(rng) * 2 * bpb) * 0.5;
                // The remainder keeps the index inside the three chord notes even if rounding lets
                // the draw reach 1.
                const double pitch = chord[static_cast<std::size_t>(chance(rng) * 3) % 3] + 24;
                // The voice strays up to 20 ms from its place, five times as far as the other
                // instruments, and lasts 0.4 to 1.4 beats.
                band.voice(timeOf(b0 + k) + jitter(rng) * 5, beat * (0.4 + chance(rng)), pitch, lead);
            }
        }
    }
    // The closing hit on the next bar start, left to ring.
    const double last = at(totalBeats);
    if (hasDrums(st)) {
        band.kick(last, drums);
        band.cymbal(last, drums * 0.6, 0.8);
    }
    band.bass(last, 1.5, bassNote(0), bassLevel);
    band.piano(last, 2.0, chordNotes(0, 2), keys);

    std::vector<float>& x = band.out();
    // Still ahead of the level changes, so the echoes are scaled together with the notes that
    // caused them.
    if (s.reverb) addReverb(x, rate, 0.3);
    // The mix's level, with a quieter middle and a louder end when asked.
    const double gain = std::pow(10.0, s.gainDb / 20);
    // Whole bars by integer division: ten bars change level at bars 3 and 6. The pickup is added
    // so that both changes fall on bar starts.
    const double third = timeOf(s.pickup + (s.bars / 3) * bpb), twoThirds = timeOf(s.pickup + (2 * s.bars / 3) * bpb);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double g = gain;
        if (s.levelChanges) {
            const double t = i / rate;
            // Against the first third, the middle is about 8 dB quieter and the end about 3 dB
            // louder.
            g *= t < third ? 1.0 : t < twoThirds ? 0.4 : 1.4;
        }
        x[i] = static_cast<float>(x[i] * g);
    }
    if (s.dither) {
        // The generator is separate, so dither does not alter the notes. Two draws of half a step
        // each add up to triangular noise of at most one 16-bit step before rounding. This has to
        // follow the gain, because scaling afterwards would change the size of the steps.
        std::mt19937 d(s.ditherSeed);
        std::uniform_real_distribution<double> u(-0.5, 0.5);
        for (float& v : x) v = static_cast<float>(std::round(v * 32767 + u(d) + u(d)) / 32767);
    }
    // Takes the buffer out of the band without copying it; x must not be used after this.
    r.samples = std::move(x);
    return r;
}

}  // namespace

// Builds the fixed list of songs, each named after what makes it hard. The shared settings are
// filled in by add, and the small function passed to it changes the rest.
std::vector<Song> benchSet() {
    std::vector<Song> set;
    auto add = [&](std::string name, Style style, double bpm, auto&& edit) {
        Song s;
        s.name = std::move(name);
        s.style = style;
        s.bpm = bpm;
        // Seeds follow the position in the list, starting at 11. A song inserted in the middle
        // therefore gives the later ones another key, timing and melody; adding at the end leaves
        // the others as they are.
        s.seed = static_cast<unsigned>(set.size() + 11);
        s.ditherSeed = s.seed;
        s.dither = true;
        // About 45 seconds each.
        s.bars = std::max(8, static_cast<int>(45.0 / (60.0 / bpm * 4)));
        // Runs last so that it can override any setting above. The bars are already counted by
        // then, in units of four beats: at 120 a bar lasts 2 s, so 45 / 2 = 22.5 gives 22.
        edit(s);
        set.push_back(s);
    };
    auto none = [](Song&) {};
    add("pop 120", Style::pop, 120, none);
    add("pop 96, pickup of one beat", Style::pop, 96, [](Song& s) { s.pickup = 1; });
    add("pop 104, level changes", Style::pop, 104, [](Song& s) { s.levelChanges = true; });
    add("pop 112, soft intro", Style::pop, 112, [](Song& s) { s.softIntroBars = 4; });
    add("pop 100 to 108, tempo jump", Style::pop, 100, [](Song& s) { s.jumpBar = 10; s.jumpBpm = 108; });
    add("pop 88, quiet", Style::pop, 88, [](Song& s) { s.gainDb = -30; });
    add("rock 140", Style::rock, 140, none);
    add("rock 116, reverb", Style::rock, 116, [](Song& s) { s.reverb = true; s.pickup = 2; });
    add("rock 160", Style::rock, 160, none);
    add("edm 124, off-beat bass", Style::edm, 124, none);
    add("edm 128, soft intro", Style::edm, 128, [](Song& s) { s.softIntroBars = 8; });
    add("edm 140, reverb", Style::edm, 140, [](Song& s) { s.reverb = true; });
    add("reggae 76", Style::reggae, 76, [](Song& s) { s.swing = 0.08; });
    add("drum and bass 174", Style::dnb, 174, none);
    add("drum and bass 170, soft intro", Style::dnb, 170, [](Song& s) { s.softIntroBars = 8; });
    add("funk 104", Style::funk, 104, none);
    add("hip-hop 90, swing", Style::hiphop, 90, [](Song& s) { s.swing = 1.0 / 6; });
    add("jazz 150, swing", Style::jazz, 150, [](Song& s) { s.swing = 1.0 / 6; });
    add("waltz 138, three beats", Style::waltz, 138, [](Song& s) { s.beatsPerBar = 3; });
    add("waltz 90, three beats, reverb", Style::waltz, 90, [](Song& s) { s.beatsPerBar = 3; s.reverb = true; });
    add("ballad 72", Style::ballad, 72, none);
    add("ballad 80, soft intro", Style::ballad, 80, [](Song& s) { s.softIntroBars = 2; s.reverb = true; });
    return set;
}

// Pairs each true beat with the nearest found beat not yet taken within the tolerance, then
// combines the share of found beats that are right with the share of true beats that were found.
// Both lists must be in ascending order. Beats found at double tempo hit everything but are half
// wrong: 2 * 0.5 * 1 / 1.5 = 0.67.
double fMeasure(const std::vector<double>& found, const std::vector<double>& truth, double tolerance) {
    if (found.empty() && truth.empty()) return 1;
    if (found.empty() || truth.empty()) return 0;
    // A found beat may count once, so one beat cannot serve two true beats that lie close
    // together.
    std::vector<bool> used(found.size(), false);
    std::size_t hits = 0;
    for (double t : truth) {
        std::size_t best = found.size();
        double bestGap = tolerance;
        // The search starts at the first found beat inside the window and stops at its upper end,
        // which is why an unsorted list would miss pairs.
        const auto from = std::lower_bound(found.begin(), found.end(), t - tolerance) - found.begin();
        for (auto i = static_cast<std::size_t>(from); i < found.size() && found[i] <= t + tolerance; ++i)
            if (!used[i] && std::abs(found[i] - t) <= bestGap) {
                bestGap = std::abs(found[i] - t);
                best = i;
            }
        if (best < found.size()) {
            used[best] = true;
            ++hits;
        }
    }
    const double precision = double(hits) / found.size(), recall = double(hits) / truth.size();
    // Without a hit both shares are zero and the formula would divide by zero.
    return hits == 0 ? 0 : 2 * precision * recall / (precision + recall);
}

}  // namespace qf::songs
