/*
 * Composes short songs as MIDI from a seed and a style, so that the time of every beat and bar
 * start is known exactly, and has fluidsynth turn them into sound. A Composer draws the song's
 * features in setUp, then writes it bar by bar into a MidiWriter, which sorts the events and packs
 * them into a file. Tempo changes go in before the notes, because the loose timing of a note and
 * the final beat times both read them back. All choices come from one random generator, so adding,
 * removing or reordering a draw changes everything after it. The three sets at the end list fixed
 * songs, the later two with grooves spelled out by hand.
 */
#include "midi_songs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qf::midisongs {

// The switch has no default, so a compiler can warn when a new style is missing here; the question
// mark is for values outside the enum.
const char* styleName(Style s) {
    switch (s) {
    case Style::pop: return "pop";
    case Style::rock: return "rock";
    case Style::hiphop: return "hip-hop";
    case Style::reggae: return "reggae";
    case Style::funk: return "funk";
    case Style::swing: return "swing";
    case Style::edm: return "edm";
    case Style::dnb: return "drum and bass";
    case Style::waltz: return "waltz";
    case Style::disco: return "disco";
    case Style::shuffle: return "shuffle";
    case Style::country: return "country";
    case Style::metal: return "metal";
    case Style::ballad: return "ballad";
    }
    return "?";
}

// A waltz is the one style in three. Many patterns below run to 16 sixteenths and so rely on four
// beats for the other styles.
int beatsPerBar(Style s) { return s == Style::waltz ? 3 : 4; }
bool hasDrums(Style s) { return s != Style::ballad; }

namespace {

constexpr int kPpq = 960;        // ticks per beat
constexpr int k16 = kPpq / 4;    // ticks per sixteenth
// Channels count from 0 here, so 9 is General MIDI's percussion channel 10, where the key picks a
// drum and not a pitch.
constexpr int kDrums = 9, kBass = 0, kChords = 1, kPad = 2, kLead = 3, kExtra = 4;

// General-MIDI drum notes.
enum Drum : int {
    kick = 36, kick2 = 35, stick = 37, snare = 38, clap = 39, snare2 = 40, hatClosed = 42, hatPedal = 44,
    hatOpen = 46, crash = 49, ride = 51, rideBell = 53, crash2 = 57, tambourine = 54, cowbell = 56,
    tomHigh = 50, tomHighMid = 48, tomMid = 47, tomLowMid = 45, tomLow = 43, tomFloor = 41, shaker = 70,
};

// One MIDI message with its absolute tick. The delta times the format wants are worked out once
// all events are sorted, so parts may be written in any order.
struct Event {
    long tick;
    int order;  // at one tick: tempo, then controls, then note-offs, then note-ons
    std::vector<std::uint8_t> bytes;
};

// Writes a number in groups of 7 bits, highest group first, with the top bit set on all but the
// last byte. The groups are collected from the low end and then output in reverse: 200 becomes
// 0x81 0x48. Five bytes hold any 32-bit value, and 0 still gives one byte.
void putVarLen(QByteArray& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7f;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
    while (n) out.append(static_cast<char>(buf[--n]));
}

class MidiWriter {
public:
    // MIDI stores a tempo as microseconds per beat in three bytes, high byte first: 120 bpm is
    // 500000, or 07 A1 20. Three bytes end at 16777215, so the tempo must stay above about 3.6
    // bpm.
    void tempo(long tick, double bpm) {
        const auto us = static_cast<std::uint32_t>(std::lround(60e6 / bpm));
        events_.push_back({tick, 0, {0xff, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)}});
        // Kept beside the event so that seconds() and tempoAt() can be asked while the song is
        // still being written.
        tempos_[tick] = bpm;
    }
    // The value is clamped because a data byte with its top bit set would be read as a new
    // message.
    void control(long tick, int ch, int cc, int v) {
        events_.push_back({tick, 1, {std::uint8_t(0xb0 | ch), std::uint8_t(cc), std::uint8_t(std::clamp(v, 0, 127))}});
    }
    // Goes at tick 0 with an order below that of notes, so the instrument is set before anything
    // sounds. The number is not clamped and must be from 0 to 127.
    void program(int ch, int program) {
        events_.push_back({0, 1, {std::uint8_t(0xc0 | ch), std::uint8_t(program)}});
    }
    void note(int ch, long tick, long length, int key, int velocity) {
        tick = std::max(tick, 0L);
        key = std::clamp(key, 0, 127);
        // The lowest velocity is 1, since a note-on with velocity 0 means note-off in MIDI.
        const auto vel = static_cast<std::uint8_t>(std::clamp(velocity, 1, 127));
        events_.push_back({tick, 3, {std::uint8_t(0x90 | ch), std::uint8_t(key), vel}});
        // A note lasts at least 10 ticks, so its end always sorts after its start. The lower order
        // puts this end ahead of a new start of the same key at the same tick, which would
        // otherwise be silenced at once.
        events_.push_back({tick + std::max(length, 10L), 2, {std::uint8_t(0x80 | ch), std::uint8_t(key), 0}});
        end_ = std::max(end_, tick + length);
    }
    long end() const { return end_; }

    // Seconds at a tick, from the tempo changes written so far.
    double seconds(long tick) const {
        // 120 bpm is MIDI's tempo until the first change. The loop adds up whole stretches between
        // changes and the return adds the rest: with 60 bpm from tick 0 and 120 from tick 960,
        // tick 1920 is at 1.0 + 0.5 = 1.5 s.
        double t = 0, bpm = 120;
        long at = 0;
        for (const auto& [from, tempo] : tempos_) {
            // A change exactly at the asked tick has no time to act yet, so stopping there gives
            // the same result.
            if (from >= tick) break;
            t += double(from - at) / kPpq * 60.0 / bpm;
            at = from;
            bpm = tempo;
        }
        return t + double(tick - at) / kPpq * 60.0 / bpm;
    }
    double tempoAt(long tick) const {
        // upper_bound finds the first change after the tick, so the entry before it is the tempo
        // in force, including one that starts at this very tick.
        auto it = tempos_.upper_bound(tick);
        return it == tempos_.begin() ? 120.0 : std::prev(it)->second;
    }

    // Sorts the collected events, writes them as one track with delta times, and puts the file
    // header in front. endTick sets how long the file runs after the last event.
    QByteArray bytes(long endTick) {
        // A stable sort keeps events with the same tick and order in the sequence in which they
        // were written, so equal songs give equal bytes.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
        QByteArray track;
        long at = 0;
        for (const Event& e : events_) {
            putVarLen(track, static_cast<std::uint32_t>(e.tick - at));
            at = e.tick;
            for (std::uint8_t b : e.bytes) track.append(static_cast<char>(b));
        }
        // The end-of-track mark carries the wait up to endTick; if an event already lies beyond
        // it, the wait is 0 instead of negative.
        putVarLen(track, static_cast<std::uint32_t>(std::max(endTick - at, 0L)));
        // The length is given because the mark itself ends in a zero byte, which would otherwise
        // be taken for the end of the string.
        track.append("\xff\x2f\x00", 3);
        // A header of 6 data bytes, format 0 and one track. The two bytes that follow are the
        // ticks per beat: 960 is 03 C0.
        QByteArray out("MThd\0\0\0\x06\0\0\0\x01", 12);
        out.append(static_cast<char>(kPpq >> 8));
        out.append(static_cast<char>(kPpq & 0xff));
        out.append("MTrk");
        const auto n = static_cast<std::uint32_t>(track.size());
        // The track length precedes the track as four bytes, high byte first, so the track has to
        // be complete before the header can be written.
        for (int s = 24; s >= 0; s -= 8) out.append(static_cast<char>((n >> s) & 0xff));
        out.append(track);
        return out;
    }

private:
    std::vector<Event> events_;
    std::map<long, double> tempos_;
    long end_ = 0;
};

// A chord: its root's pitch class and the intervals above it.
struct Chord {
    int root = 0;
    std::vector<int> intervals;
    // The fallbacks, a major third and a plain fifth, serve a chord that lists fewer than three
    // tones.
    int third() const { return intervals.size() > 1 ? intervals[1] : 4; }
    int fifth() const { return intervals.size() > 2 ? intervals[2] : 7; }
};

// degreeSemis is the distance of the root from the key in semitones. A seventh is 10 semitones for
// minor and dominant chords and 11 for a plain major one: key 2 with degree 7 as a dominant gives
// root 9 and the intervals 0, 4, 7, 10.
Chord triad(int key, int degreeSemis, bool minor, bool seventh = false, bool dominant = false) {
    Chord c;
    c.root = (key + degreeSemis) % 12;
    c.intervals = {0, minor ? 3 : 4, 7};
    if (seventh) c.intervals.push_back(dominant || !minor ? (dominant ? 10 : 11) : 10);
    return c;
}

// Holds one song while it is being written. setUp must run first, since the bar methods read the
// variants, swing, progression and scales that it draws; each bar method then adds its own part
// for one bar.
class Composer {
public:
    // Equal songs get equal seeds and so the same draws. The unsigned product may wrap, which is
    // well defined.
    Composer(const Song& s) : s_(s), rng_(s.seed * 7919u + 17u), bpb_(beatsPerBar(s.style)) {}

    Score compose();

private:
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    // Returns a reference into the list, so the result must be copied before a temporary list goes
    // away. The list must not be empty.
    template <class T>
    const T& pickOf(const std::vector<T>& v) { return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))]; }

    // The tick of a sixteenth in a bar (negative bars are the pickup),
    // before humanising: off-beat eighths or sixteenths are played late by the swing.
    long grid(int bar, double pos16) const {
        // Positions count in sixteenths and may lie beyond the bar, where they run on into the
        // next. Bar -1 reaches the pickup: in four-four with one pickup beat, position 12 gives 1
        // - 4 + 3 = beat 0.
        const double beat = s_.pickup + bar * bpb_ + std::floor(pos16 / 4);
        const double sub = pos16 - 4 * std::floor(pos16 / 4);
        double t = sub * k16;
        // Swing is a share of an eighth for swung sixteenths and a share of a beat for swung
        // eighths. With 1/6 the off-beat eighth moves from tick 480 to 640, two thirds of the
        // beat, which is a triplet feel. Positions between the named ones are not moved.
        if (swing16_) {
            if (std::abs(sub - 1) < 1e-9 || std::abs(sub - 3) < 1e-9) t += swing_ * 2 * k16;
        } else if (std::abs(sub - 2) < 1e-9) {
            t += swing_ * kPpq;
        }
        return lead_ + static_cast<long>(std::lround(beat * kPpq + t));
    }
    // The tick a player hits it: the grid moved by the player's looseness
    // (in milliseconds at the tempo there) and their habit of leaning.
    long played(long tick, double looseness = 1.0, double leanMs = 0) {
        // The random part is cut at 2.5 times the song's own looseness, so a rare extreme draw
        // cannot throw a note far off its beat. The lean is added after the cut and always counts
        // in full.
        const double ms = std::clamp(std::normal_distribution<double>(0, s_.humanizeMs * looseness)(rng_),
                                     -2.5 * s_.humanizeMs, 2.5 * s_.humanizeMs) + leanMs;
        // Converts with the tempo in force at that tick: at 120 bpm a millisecond is 1.92 ticks,
        // so 5 ms late is 10 ticks. The same looseness in time thus covers more ticks in a faster
        // song.
        const double ticksPerMs = midi_.tempoAt(tick) * kPpq / 60000.0;
        return std::max(0L, tick + std::lround(ms * ticksPerMs));
    }
    // The spread is even to both sides of the base; the result stays at 1 or above so that a quiet
    // hit still sounds.
    int vel(double base, double spread = 8) {
        return std::clamp(static_cast<int>(std::lround(base + uniform(-spread, spread))), 1, 127);
    }
    void drum(int bar, double pos16, int note, double velocity, double spread = 8, double leanMs = 0) {
        // Each drummer balances the kit their own way.
        const double part = note == kick || note == kick2 ? kickScale_
                            : note == snare || note == snare2 || note == clap || note == stick ? snareScale_
                            : note == hatClosed || note == hatOpen || note == hatPedal || note == ride ? hatScale_
                                                                                                 : 1.0;
        // Hits are 60 ticks long, a quarter of a sixteenth, so one ends before the same drum is
        // struck on the next sixteenth. Timing is held at 0.7 of the song's looseness, tighter
        // than the default for other parts.
        midi_.note(kDrums, played(grid(bar, pos16), 0.7, leanMs), 60, note, vel(velocity * drumScale_ * part, spread));
    }
    void play(int ch, int bar, double pos16, double len16, int key, double velocity, double looseness = 1.0) {
        // The start is loosened but the end is taken from the grid, so a late start shortens the
        // note and does not push its end into the next one.
        const long from = played(grid(bar, pos16), looseness);
        const long to = grid(bar, pos16 + len16);
        // Sounding 92 percent of the length leaves a small gap before a repeated key; the floor of
        // 40 ticks keeps very short notes audible.
        midi_.note(ch, from, std::max(40L, static_cast<long>((to - from) * 0.92)), key, vel(velocity));
    }
    // Places each tone within the twelve semitones from base upwards, so chords stay in one
    // register and turn into inversions by themselves. Root 7 with 0, 4, 7 on base 52 gives keys
    // 59, 63 and 54: the fifth ends up below the root.
    void chordAt(int ch, int bar, double pos16, double len16, const Chord& c, int base, double velocity, bool roll = false) {
        int i = 0;
        for (int iv : c.intervals) {
            int key = base + ((c.root + iv) % 12);
            while (key < base) key += 12;
            // A rolled chord delays each further tone by 0.12 of a sixteenth, about 29 ticks, and
            // shortens it by as much, so all tones still end together.
            const double strum = roll ? 0.12 * i : 0;
            // The first tone is the loudest. The tones are loosened one by one, so half the
            // looseness keeps them sounding as one chord.
            play(ch, bar, pos16 + strum, len16 - strum, key, velocity * (i == 0 ? 1.0 : 0.9), 0.5);
            ++i;
        }
    }

    const Chord& chordOf(int bar, double pos16) const {
        // Chords change every `chordBeats_` beats, counted from the first bar
        // start; the pickup plays the progression's last chord.
        const double beat = bar * bpb_ + pos16 / 4;
        if (beat < 0) return progression_.back();
        // Counts chord changes since bar 0 and wraps around the progression. With a chord every 2
        // beats in four-four, bar 1 at position 8 is beat 6, so index 3. A position past the end
        // of the bar yields the next bar's chord, which the anticipating parts use.
        const auto k = static_cast<std::size_t>(std::floor(beat / chordBeats_));
        return progression_[k % progression_.size()];
    }
    // Third and fifth follow the chord, while the seventh and the sixth are fixed at 10 and 9
    // semitones whatever the chord holds. Roots lie from 28 to 39, so the highest result, an
    // octave up, is 51.
    int bassKey(const Chord& c, int step) const {
        // step: 0 root, 1 third, 2 fifth, 3 octave, 4 seventh, 5 sixth
        const int base = 28 + c.root;  // E1 … D#2
        switch (step) {
        case 1: return base + c.third();
        case 2: return base + c.fifth();
        case 3: return base + 12;
        case 4: return base + 10;
        case 5: return base + 9;
        default: return base;
        }
    }

    void setUp();
    void drumsBar(int bar, bool phraseEnd, bool phraseStart, bool chorus);
    void grooveBar(int bar, bool phraseEnd, bool phraseStart);
    bool grooveBass(int bar);
    void fill(int bar, int fromBeat);
    void bassBar(int bar);
    void chordsBar(int bar, bool chorus);
    void melodyBar(int bar);
    void pickupBeats();

    // A reference, not a copy: the song must outlive the composer.
    const Song& s_;
    // The single source of chance for the whole song, shared by every draw.
    std::mt19937 rng_;
    int bpb_;
    MidiWriter midi_;
    // Every time on the grid is shifted by this, which leaves room for a first note that is played
    // early.
    long lead_ = kPpq / 4;  // a sixteenth of silence first
    // How far off-beats are delayed; swing16_ decides whether that concerns sixteenths or eighths.
    double swing_ = 0;
    bool swing16_ = false;
    // Fixed loudness factors of this drummer, multiplied into every drum hit.
    double drumScale_ = 1.0, kickScale_ = 1.0, snareScale_ = 1.0, hatScale_ = 1.0;
    int variant_ = 0;
    int bassVariant_ = 0, chordVariant_ = 0;
    int kit_ = 0;
    // Bars per phrase, 4 or 8: fills fall on a phrase's last bar and crashes on its first.
    int phrase_ = 8;
    double fillChance_ = 0.6, crashChance_ = 0.7;
    bool push_ = false;       // chords played an eighth before the bar they belong to
    bool pad_ = false, melody_ = false;
    // Beats from one chord to the next, from half a bar to two bars unless the song sets its own.
    double chordBeats_ = 4;
    std::vector<Chord> progression_;
    int chordBase_ = 52;
    std::string description_;
};

// Makes the choices that hold for the whole song and writes instruments and mix at tick 0. A
// setting fixed by the song mostly replaces a value that was drawn anyway, so fixing it leaves the
// later draws as they were.
void Composer::setUp() {
    const Style st = s_.style;
    variant_ = pick(4);
    // The draw above happens even when the variant is given, which keeps the generator in step.
    if (s_.variant >= 0) variant_ = s_.variant % 4;
    bassVariant_ = pick(3);
    chordVariant_ = pick(3);
    phrase_ = chance(0.5) ? 4 : 8;
    fillChance_ = uniform(0.3, 0.9);
    crashChance_ = uniform(0.4, 1.0);
    pad_ = chance(0.5);
    melody_ = chance(0.75);
    // The style test comes first, so the other styles do not use up a draw here.
    push_ = (st == Style::pop || st == Style::rock || st == Style::country) && chance(0.3);
    // A written groove decides alone whether chords are pushed. Tom fills shorten the phrase to 4
    // bars so that they come up often.
    if (s_.groove) {
        push_ = s_.groove->anticipate;
        if (s_.groove->tomFills) phrase_ = 4;
    }

    // Swing: a style's usual amount, a little varied.
    double swing = 0;
    // Hip-hop and funk swing their sixteenths, reggae, swing and shuffle their eighths; the rest
    // play straight. Amounts near 0.167 are close to triplets.
    switch (st) {
    case Style::hiphop: swing = uniform(0.05, 0.16); swing16_ = true; break;
    case Style::funk: swing = chance(0.5) ? uniform(0.02, 0.1) : 0; swing16_ = true; break;
    case Style::reggae: swing = uniform(0.04, 0.16); break;
    case Style::swing: case Style::shuffle: swing = uniform(0.13, 0.18); break;
    default: break;
    }
    // Zero counts as given and forces straight playing; a negative value keeps the style's draw.
    // swing16_ stays as the style set it either way.
    swing_ = s_.swing >= 0 ? s_.swing : swing;

    // The kit.
    const std::vector<int> acoustic{0, 1, 8, 9, 16, 17};
    switch (st) {
    case Style::swing: kit_ = pickOf(std::vector<int>{32, 40, 33, 41}); break;
    case Style::edm: case Style::disco: kit_ = pickOf(std::vector<int>{24, 25, 16, 0}); break;
    case Style::hiphop: kit_ = pickOf(std::vector<int>{25, 0, 8, 24}); break;
    case Style::dnb: kit_ = pickOf(std::vector<int>{0, 24, 8, 16}); break;
    case Style::metal: case Style::rock: kit_ = pickOf(std::vector<int>{16, 8, 0, 17}); break;
    default: kit_ = pickOf(acoustic); break;
    }
    // Replaces the kit drawn above, again without disturbing the generator.
    if (s_.kit >= 0) kit_ = s_.kit;
    midi_.program(kDrums, kit_);

    // Instruments.
    auto choose = [&](std::vector<int> v) { return pickOf(v); };
    // Program numbers count from 0 as MIDI sends them. The values set here serve until the style's
    // case replaces them.
    int bass = 33, chords = 0, pad = 89, lead = 80;
    switch (st) {
    case Style::pop: bass = choose({33, 34, 38}); chords = choose({0, 1, 4, 25, 27}); lead = choose({73, 80, 65, 11}); break;
    case Style::rock: bass = choose({34, 33}); chords = choose({29, 30, 27}); lead = choose({30, 81, 29}); break;
    case Style::hiphop: bass = choose({38, 33, 39}); chords = choose({4, 5, 0, 48}); lead = choose({11, 73, 80}); break;
    case Style::reggae: bass = choose({33, 34}); chords = choose({16, 17, 0, 27}); lead = choose({56, 65, 16}); break;
    case Style::funk: bass = choose({36, 37, 33}); chords = choose({7, 4, 28, 27}); lead = choose({61, 65, 62}); break;
    case Style::swing: bass = 32; chords = choose({0, 26, 11}); lead = choose({65, 66, 56, 71}); break;
    case Style::edm: bass = choose({38, 39, 87}); chords = choose({81, 90, 84}); lead = choose({80, 81, 84}); break;
    case Style::dnb: bass = choose({38, 39, 87}); chords = choose({89, 4, 48, 90}); lead = choose({80, 11, 73}); break;
    case Style::waltz: bass = choose({32, 33}); chords = choose({0, 21, 24, 46}); lead = choose({40, 73, 71}); break;
    case Style::disco: bass = choose({33, 38}); chords = choose({48, 28, 4}); lead = choose({61, 80, 48}); break;
    case Style::shuffle: bass = choose({33, 32}); chords = choose({0, 16, 26}); lead = choose({22, 65, 29}); break;
    case Style::country: bass = choose({33, 32}); chords = choose({25, 24, 0}); lead = choose({110, 40, 25}); break;
    case Style::metal: bass = 34; chords = choose({30, 29}); lead = choose({30, 81}); break;
    case Style::ballad: bass = choose({32, 33}); chords = choose({0, 1, 4}); lead = choose({73, 40, 71}); break;
    }
    pad = choose({48, 49, 89, 91, 52});
    // As with the kit, instruments named by the song override draws that have already been made.
    if (s_.bassProgram >= 0) bass = s_.bassProgram;
    if (s_.chordProgram >= 0) chords = s_.chordProgram;
    if (s_.leadProgram >= 0) lead = s_.leadProgram;
    midi_.program(kBass, bass);
    midi_.program(kChords, chords);
    midi_.program(kPad, pad);
    midi_.program(kLead, lead);
    // The extra channel carries reggae's off-beat organ, so that style gets a fixed organ program.
    midi_.program(kExtra, st == Style::reggae ? 16 : choose({0, 4, 48}));

    // The mix: each part at its own level and place, and the drums' hits at
    // their own strength.
    // Channel volume is heard as its square: a level in dB is 40 log10 of it.
    const double drumsLevel = uniform(75, 127) * std::pow(10.0, s_.drumsDb / 40);
    // At -6 dB the factor is 10 to the power -0.15, or 0.71, so a level of 100 becomes 71. The cap
    // at 127 limits boosts: with +6 dB any drawn level above about 90 ends there.
    midi_.control(0, kDrums, 7, static_cast<int>(std::lround(std::clamp(drumsLevel, 1.0, 127.0))));
    midi_.control(0, kBass, 7, static_cast<int>(uniform(70, 120)));
    midi_.control(0, kChords, 7, static_cast<int>(uniform(55, 110)));
    midi_.control(0, kPad, 7, static_cast<int>(uniform(35, 80)));
    midi_.control(0, kLead, 7, static_cast<int>(uniform(50, 100)));
    midi_.control(0, kExtra, 7, static_cast<int>(uniform(50, 90)));
    for (int ch : {kBass, kChords, kPad, kLead, kExtra}) {
        // Controller 10 is the place between left and right, 91 the amount of reverb. The drums
        // get no place of their own below and stay in the middle.
        midi_.control(0, ch, 10, static_cast<int>(uniform(30, 98)));
        midi_.control(0, ch, 91, static_cast<int>(uniform(10, 80)));
    }
    midi_.control(0, kDrums, 91, static_cast<int>(uniform(0, 50)));
    drumScale_ = uniform(0.8, 1.05);
    kickScale_ = uniform(0.65, 1.1);
    snareScale_ = uniform(0.7, 1.15);
    hatScale_ = uniform(0.5, 1.1);

    // Harmony: a key, a progression and how often it moves on.
    const int key = pick(12);
    // Swing and shuffle ignore this draw, as their progressions are fixed in mode.
    const bool minor = st == Style::dnb || st == Style::reggae ? chance(0.7) : chance(0.35);
    std::vector<std::vector<Chord>> progressions;
    if (st == Style::swing) {
        // The common jazz turn from the second degree through the fifth to the first, then the
        // sixth, and the same cycle begun from the first.
        progressions = {{triad(key, 2, true, true), triad(key, 7, false, true, true), triad(key, 0, false, true), triad(key, 9, true, true)},
                        {triad(key, 0, false, true), triad(key, 9, true, true), triad(key, 2, true, true), triad(key, 7, false, true, true)}};
    } else if (st == Style::shuffle) {
        // Twelve-bar blues in two forms. Each lists twelve chords, one per bar, which is why the
        // shuffle resets the chord length to a bar below.
        const Chord I = triad(key, 0, false, true, true), IV = triad(key, 5, false, true, true), V = triad(key, 7, false, true, true);
        progressions = {{I, I, I, I, IV, IV, I, I, V, IV, I, V}, {I, IV, I, I, IV, IV, I, I, V, IV, I, I}};
    } else if (st == Style::funk) {
        // A one-chord vamp or two chords: little harmony to find bars by.
        const Chord i7 = triad(key, 0, minor, true, !minor), iv7 = triad(key, 5, minor, true, !minor);
        progressions = {{i7}, {i7, iv7}, {i7, i7, iv7, i7}};
    } else if (minor) {
        progressions = {{triad(key, 0, true), triad(key, 8, false), triad(key, 3, false), triad(key, 10, false)},
                        {triad(key, 0, true), triad(key, 5, true), triad(key, 10, false), triad(key, 3, false)},
                        {triad(key, 0, true), triad(key, 10, false), triad(key, 8, false), triad(key, 7, false)},
                        {triad(key, 0, true), triad(key, 0, true), triad(key, 8, false), triad(key, 10, false)}};
    } else {
        progressions = {{triad(key, 0, false), triad(key, 7, false), triad(key, 9, true), triad(key, 5, false)},
                        {triad(key, 9, true), triad(key, 5, false), triad(key, 0, false), triad(key, 7, false)},
                        {triad(key, 0, false), triad(key, 5, false), triad(key, 7, false), triad(key, 5, false)},
                        {triad(key, 0, false), triad(key, 0, false), triad(key, 5, false), triad(key, 7, false)},
                        {triad(key, 0, false), triad(key, 4, true), triad(key, 5, false), triad(key, 7, false)}};
    }
    progression_ = pickOf(progressions);
    // One chord a bar mostly; some songs hold a chord two bars or move twice a bar.
    const double r = uniform(0, 1);
    // Sixty percent of songs change chord every bar and a quarter every two bars. The rest change
    // every two beats in four-four, while a waltz stays at one bar, since half of three beats is
    // no whole beat.
    chordBeats_ = r < 0.6 ? bpb_ : r < 0.85 ? 2 * bpb_ : (bpb_ == 4 ? 2 : bpb_);
    if (st == Style::shuffle) chordBeats_ = bpb_;
    // Given by the song, this beats both the draw and the shuffle's rule.
    if (s_.chordBeats > 0) chordBeats_ = s_.chordBeats;
    // Bases from 50 to 57 move the chord register from song to song.
    chordBase_ = 50 + pick(8);

    description_ = std::string("kit ") + std::to_string(kit_) + ", bass " + std::to_string(bass) + ", chords " +
                   std::to_string(chords) + ", variant " + std::to_string(variant_) + ", chord every " +
                   std::to_string(static_cast<int>(chordBeats_)) + " beats" + (push_ ? ", pushed" : "");
}

// Fills from the given beat to the end of the bar in one of three ways: a snare roll, a run down
// the toms, or eighths of snare or tom over the kick.
void Composer::fill(int bar, int fromBeat) {
    const int kind = pick(3);
    const std::vector<int> toms{tomHigh, tomHighMid, tomMid, tomLowMid, tomLow, tomFloor};
    for (double p = fromBeat * 4; p < bpb_ * 4; p += (kind == 2 ? 2 : 1)) {
        // Rises from 0 towards 1 but stays below it. A one-beat fill has 0, 0.25, 0.5 and 0.75, so
        // the snare roll grows from 60 to 97.5.
        const double rise = (p - fromBeat * 4) / std::max(1.0, bpb_ * 4.0 - fromBeat * 4);
        if (kind == 0) {
            drum(bar, p, snare, 60 + 50 * rise);
        } else if (kind == 1) {
            // Six toms share the rise: 0.75 gives 4.5 and so index 4. The limit of 5 guards the
            // end of the list.
            drum(bar, p, toms[static_cast<std::size_t>(std::min(5.0, rise * 6))], 85 + 20 * rise);
        } else {
            drum(bar, p, chance(0.5) ? snare : tomMid, 90);
            drum(bar, p, kick, 80);
        }
    }
}

// Plays one bar of the song's written groove; s_.groove must be set, which drumsBar checks before
// calling.
void Composer::grooveBar(int bar, bool phraseEnd, bool phraseStart) {
    const Groove& g = *s_.groove;
    // Tom fills come at every phrase end, other fills by chance.
    const bool fills = phraseEnd && (g.tomFills || chance(fillChance_));
    // Without a fill the limit is the bar's length, so inFill is false throughout the bar and
    // every pattern note sounds.
    const int fillFrom = fills ? bpb_ - 1 : bpb_;
    auto inFill = [&](double pos16) { return pos16 >= fillFrom * 4; };
    if (g.crashEveryBar || (phraseStart && chance(crashChance_))) drum(bar, 0, chance(0.5) ? crash : crash2, 100);
    for (double p : g.kicks)
        if (!inFill(p)) drum(bar, p, kick, 110);
    for (double p : g.backbeat)
        if (!inFill(p)) drum(bar, p, g.backbeatNote, 105);
    for (double p : g.ghosts)
        if (!inFill(p)) drum(bar, p, snare, 32, 6);
    // A hat note of 0 means no timekeeping part at all. Otherwise it runs in steps of hatStep
    // sixteenths, louder on the beats.
    if (g.hatNote > 0)
        for (double p = 0; p < bpb_ * 4; p += g.hatStep)
            if (!inFill(p)) drum(bar, p, g.hatNote, std::fmod(p, 4) == 0 ? 85 : 60, 10);
    if (!fills) return;
    if (g.tomFills) {
        // Sixteenths down the toms over the last beat, the kick under the first.
        const int toms[] = {tomHigh, tomHighMid, tomLow, tomFloor};
        // Velocities climb 90, 95, 100, 105 over the four sixteenths.
        for (int i = 0; i < 4; ++i) drum(bar, fillFrom * 4 + i, toms[i], 90 + 5 * i);
        drum(bar, fillFrom * 4, kick, 90);
    } else {
        fill(bar, fillFrom);
    }
}

// The groove's own bass line, when it has one; false leaves the style's.
bool Composer::grooveBass(int bar) {
    if (!s_.groove || s_.groove->bass == Groove::Bass::style) return false;
    // chordAt takes the chord from another position than the note's own; the default of -1 means
    // the note's own.
    auto note = [&](double pos, double len, int step, double velocity = 95, double chordAt = -1) {
        play(kBass, bar, pos, len, bassKey(chordOf(bar, chordAt >= 0 ? chordAt : pos), step), velocity);
    };
    switch (s_.groove->bass) {
    case Groove::Bass::style: return false;
    // Root on one and fifth on three, each held for six sixteenths.
    case Groove::Bass::roots: note(0, 6, 0, 100); note(8, 6, 2, 90); break;
    // Positions 2, 6, 10 and 14 are the ands, so the bass leaves every beat empty.
    case Groove::Bass::offBeats: for (double p = 2; p < bpb_ * 4; p += 4) note(p, 2, 0, 100); break;
    case Groove::Bass::eighths: for (double p = 0; p < bpb_ * 4; p += 2) note(p, 2, 0, std::fmod(p, 4) == 0 ? 95 : 85); break;
    // The last note starts at 14 and lasts 4, so it rings two sixteenths into the next bar. Its
    // chord is looked up at the bar's full length, which is the first beat of the next bar.
    case Groove::Bass::anticipated:
        // Nothing on the one: the next bar's root comes on the and of four.
        note(6, 2, 0, 90); note(10, 2, 2, 85); note(14, 4, 0, 100, bpb_ * 4.0); break;
    }
    return true;
}

// Writes the drums for one bar, from the groove if the song has one, else from the style's
// pattern. Parts written through k, sn and hats stop where a fill begins; those that call drum
// directly without a test play through it.
void Composer::drumsBar(int bar, bool phraseEnd, bool phraseStart, bool chorus) {
    if (s_.groove) {
        grooveBar(bar, phraseEnd, phraseStart);
        return;
    }
    const Style st = s_.style;
    const int v = variant_;
    const bool fills = phraseEnd && chance(fillChance_);
    // A fill takes the last beat in 60 percent of cases and the last two otherwise.
    const int fillFrom = fills ? bpb_ - (chance(0.6) ? 1 : 2) : bpb_;
    auto inFill = [&](double pos16) { return pos16 >= fillFrom * 4; };
    auto k = [&](double pos, double velocity = 105) { if (!inFill(pos)) drum(bar, pos, kick, velocity); };
    // lean, in milliseconds, delays the hit on top of the random looseness.
    auto sn = [&](double pos, double velocity = 100, int note = snare, double lean = 0) {
        if (!inFill(pos)) drum(bar, pos, note, velocity, 8, lean);
    };
    // The step is in sixteenths: 2 gives eighths, 1 sixteenths. Beats get the accent, whatever
    // lies between the soft velocity.
    auto hats = [&](double step, double accent, double soft, int note = hatClosed) {
        for (double p = 0; p < bpb_ * 4; p += step)
            if (!inFill(p)) drum(bar, p, note, std::fmod(p, 4) == 0 ? accent : soft, 10);
    };
    if (phraseStart && chance(crashChance_)) drum(bar, 0, chance(0.5) ? crash : crash2, 100);

    switch (st) {
    case Style::pop: {
        // One list per variant, so there must be four: variant_ runs from 0 to 3 and indexes them
        // directly. The same holds for the other kick tables.
        const std::vector<std::vector<double>> kicks{{0, 8}, {0, 8, 10}, {0, 6, 8}, {0, 7, 8, 11}};
        for (double p : kicks[static_cast<std::size_t>(v)]) k(p);
        if (bar % 2 == 1 && chance(0.4)) k(14, 80);
        sn(4); sn(12);
        // The chorus cymbal is drawn once per bar, as the argument is evaluated before the loop in
        // hats starts.
        if (chorus) hats(2, 85, 70, chance(0.5) ? ride : hatOpen);
        else hats(v % 2 ? 2 : 1, 85, 60);
        break;
    }
    case Style::rock: {
        const std::vector<std::vector<double>> kicks{{0, 8, 10}, {0, 6, 8}, {0, 8}, {0, 3, 8, 10}};
        for (double p : kicks[static_cast<std::size_t>(v)]) k(p, 115);
        sn(4, 115); sn(12, 115);
        if (chorus) hats(2, 95, 85, chance(0.7) ? ride : crash);
        else hats(2, 95, 75);
        break;
    }
    case Style::hiphop: {
        const std::vector<std::vector<double>> kicks{{0, 7, 10}, {0, 3, 10}, {0, 10, 11}, {0, 6, 10, 13}};
        for (double p : kicks[static_cast<std::size_t>(v)]) k(p, 110);
        const int backbeat = v % 2 ? clap : snare;
        // The backbeat leans 12 ms late, which gives the laid-back feel without moving the true
        // beat times.
        sn(4, 105, backbeat, 12); sn(12, 105, backbeat, 12);
        if (chance(0.3)) sn(15, 40);
        hats(v < 2 ? 2 : 1, 80, 55);
        break;
    }
    // Both forms put the backbeat on three alone, not on two and four as most styles here do.
    case Style::reggae:
        if (v < 2) {
            // One drop: kick and rim together on 3 only.
            k(8, 100);
            sn(8, 95, v == 0 ? stick : snare);
        } else {
            // Steppers: a kick on every beat, rim on 3.
            for (double p : {0.0, 4.0, 8.0, 12.0}) k(p, 95);
            sn(8, 90, stick);
        }
        hats(2, 65, 50);
        if (chance(0.3)) drum(bar, 14, hatOpen, 60);
        break;
    case Style::funk: {
        const std::vector<std::vector<double>> kicks{{0, 3, 10}, {0, 6, 10, 14}, {0, 7, 10}, {0, 3, 6, 10, 11}};
        for (double p : kicks[static_cast<std::size_t>(v)]) k(p, 105);
        sn(4, 110); sn(12, 110);
        // Ghost notes: soft snare hits between the beats, each with its own chance, so that no two
        // bars need match.
        for (double g : {2.0, 7.0, 9.0, 11.0, 15.0})
            if (chance(0.45)) sn(g, 35, snare);
        for (double p = 0; p < 16; ++p)
            if (!inFill(p)) drum(bar, p, (p == 14 && v % 2) ? hatOpen : hatClosed, std::fmod(p, 2) == 0 ? 85 : 50, 12);
        break;
    }
    // Nothing here is held back by a fill, so the ride keeps time through it. The skip notes at 6
    // and 14 are off-beat eighths, which grid delays by the swing.
    case Style::swing:
        // Ride: every beat, with the swung skip note on 2 and 4; pedal hat on 2 and 4.
        for (double p : {0.0, 4.0, 6.0, 8.0, 12.0, 14.0}) drum(bar, p, ride, std::fmod(p, 4) == 0 ? 80 : 60, 10);
        drum(bar, 4, hatPedal, 70);
        drum(bar, 12, hatPedal, 70);
        for (double p : {0.0, 4.0, 8.0, 12.0}) if (chance(0.6)) drum(bar, p, kick, 40, 8);
        // Up to two loose snare comments, each on a random eighth of the bar.
        for (int c = 0; c < 2; ++c)
            if (chance(0.5)) drum(bar, 2 * pick(8), snare, uniform(35, 70));
        break;
    case Style::edm:
        for (double p : {0.0, 4.0, 8.0, 12.0}) k(p, 120);
        sn(4, 100, v % 2 ? clap : snare); sn(12, 100, v % 2 ? clap : snare);
        for (double p : {2.0, 6.0, 10.0, 14.0}) if (!inFill(p)) drum(bar, p, hatOpen, 75);
        if (v >= 2) hats(1, 60, 45);
        break;
    // Kicks avoid a steady pulse: beyond the one they fall mainly at 10, the and of three, while
    // the snare holds two and four.
    case Style::dnb: {
        const std::vector<std::vector<double>> kicks{{0, 10}, {0, 10, 11}, {0, 6, 10}, {0, 2, 10}};
        for (double p : kicks[static_cast<std::size_t>(v)]) k(p, 115);
        sn(4, 112); sn(12, 112);
        if (chance(0.5)) sn(7, 40);
        if (chance(0.5)) sn(15, 40);
        hats(chorus ? 1 : 2, 80, 60, chorus && v % 2 ? ride : hatClosed);
        break;
    }
    // Variants 0 and 1 play the classic low-high-high, 2 and 3 a groove with the weight on one and
    // three.
    case Style::waltz:
        if (v < 2) {
            k(0, 95);
            sn(4, 60, v == 0 ? stick : snare); sn(8, 60, v == 0 ? stick : snare);
            hats(4, 70, 60);
        } else {
            // A three-four groove: kick on 1, snare on 3.
            k(0, 100);
            if (v == 3) k(6, 80);
            sn(8, 95);
            hats(2, 75, 55);
        }
        break;
    case Style::disco:
        for (double p : {0.0, 4.0, 8.0, 12.0}) k(p, 115);
        sn(4, 100); sn(12, 100);
        for (double p : {2.0, 6.0, 10.0, 14.0}) if (!inFill(p)) drum(bar, p, hatOpen, 80);
        for (double p : {0.0, 4.0, 8.0, 12.0}) if (!inFill(p)) drum(bar, p, hatClosed, 60);
        // The tambourine is not tested against the fill and runs on beneath it.
        if (v % 2) for (double p = 0; p < 16; p += 2) drum(bar, p, tambourine, 50);
        break;
    // Written as even eighths; the swing set in setUp turns them into long and short ones.
    case Style::shuffle:
        k(0, 105); k(8, 100);
        if (v % 2) k(14, 75);
        sn(4, 105); sn(12, 105);
        hats(2, 80, 60, v < 2 ? hatClosed : ride);
        break;
    case Style::country:
        k(0, 100); k(8, 95);
        // The train beat: snare sixteenths, accented on 2 and 4.
        for (double p = 0; p < 16; ++p)
            if (!inFill(p)) drum(bar, p, snare, (p == 4 || p == 12) ? 105 : 40, 8);
        break;
    case Style::metal:
        // Sixteenths of double kick for the first two variants, eighths for the others.
        for (double p = 0; p < 16; p += (v < 2 ? 1 : 2)) k(p, 100);
        sn(4, 120); sn(12, 120);
        hats(4, 100, 100, v % 2 ? ride : crash);
        break;
    // compose skips the drums of this style, so there is nothing to write; the case keeps the
    // switch complete.
    case Style::ballad:
        break;
    }
    // Comes last and takes up the space that the lambdas above left free.
    if (fills) fill(bar, fillFrom);
}

// Writes one bar of bass, from the groove's own line if it has one. Notes take their chord at
// their own position, so a change in mid-bar is followed.
void Composer::bassBar(int bar) {
    if (grooveBass(bar)) return;
    const Style st = s_.style;
    const int v = bassVariant_;
    auto note = [&](double pos, double len, int step, double velocity = 95) {
        play(kBass, bar, pos, len, bassKey(chordOf(bar, pos), step), velocity);
    };
    switch (st) {
    case Style::pop:
        if (v == 0) for (double p = 0; p < 16; p += 2) note(p, 2, 0, std::fmod(p, 8) == 0 ? 100 : 80);
        else if (v == 1) { note(0, 6, 0); note(6, 2, 0, 80); note(8, 6, 2); note(14, 2, 3, 75); }
        else { note(0, 3, 0); note(3, 3, 0, 80); note(8, 3, 0); note(11, 3, 2, 80); note(14, 2, 3, 70); }
        break;
    case Style::rock: case Style::metal:
        for (double p = 0; p < 16; p += 2) note(p, 2, 0, std::fmod(p, 4) == 0 ? 100 : 85);
        break;
    case Style::hiphop:
        note(0, 6, 0, 105);
        if (v != 1) note(7, 3, 0, 90);
        note(10, 4, v == 2 ? 3 : 0, 90);
        break;
    case Style::reggae:
        // Reggae bass often leaves the one empty.
        if (v != 0) note(0, 3, 0, 95);
        note(3, 1, 0, 85); note(4, 2, 1, 90); note(6, 2, 2, 85);
        note(10, 2, 3, 90); note(12, 3, 2, 85);
        break;
    case Style::funk: {
        note(0, 2, 0, 110);
        // Pairs of position and step. Each sounds with a chance of 0.65, so the line varies from
        // bar to bar around the sure root on one.
        const std::vector<std::pair<double, int>> line{{3, 3}, {6, 0}, {7, 4}, {10, 0}, {11, 3}, {12, 2}, {14, 3}, {15, 0}};
        for (const auto& [p, step] : line)
            if (chance(0.65)) note(p, 1, step, 85);
        break;
    }
    case Style::swing: case Style::waltz: {
        // Two of three waltz variants play a plain root, with or without a fifth on three; the
        // remaining one falls through to the walking line.
        if (st == Style::waltz && v != 2) {
            note(0, 4, 0, 100);
            if (v == 1) note(8, 4, 2, 80);
            break;
        }
        for (int b = 0; b < bpb_; ++b) {
            const Chord& c = chordOf(bar, b * 4);
            // The bar's first beat is always the root, which keeps the harmony clear while later
            // beats wander over third, fifth, octave and sixth.
            int key = bassKey(c, b == 0 ? 0 : pickOf(std::vector<int>{1, 2, 3, 5}));
            if (b == bpb_ - 1) {
                // An approach note a semitone from the next bar's root.
                const int next = bassKey(chordOf(bar + 1, 0), 0);
                // Overrides the tone chosen above, so that the line slides by a semitone into the
                // next bar's first note.
                key = next + (chance(0.5) ? 1 : -1);
            }
            play(kBass, bar, b * 4, 4, key, b == 0 ? 100 : 85);
        }
        break;
    }
    case Style::edm:
        // Variant 0 plays octaves on the ands; the others play every sixteenth except the beats,
        // leaving room for the kick.
        if (v == 0) for (double p : {2.0, 6.0, 10.0, 14.0}) note(p, 2, 3, 100);
        else for (double p = 0; p < 16; ++p) if (std::fmod(p, 4) != 0) note(p, 1, 0, std::fmod(p, 2) ? 80 : 95);
        break;
    case Style::dnb:
        if (v == 0) note(0, 16, 0, 105);
        else { note(0, 10, 0, 105); note(10, 6, v == 1 ? 0 : 2, 95); }
        break;
    case Style::disco:
        for (double p = 0; p < 16; p += 2) note(p, 2, std::fmod(p, 4) == 0 ? 0 : 3, 95);
        break;
    case Style::shuffle: {
        // Up and down through root, third, fifth, sixth and seventh, one step per eighth: a boogie
        // line.
        const int steps[] = {0, 1, 2, 5, 4, 5, 2, 1};
        for (int e = 0; e < 8; ++e) note(e * 2, 2, steps[e], e % 2 ? 80 : 95);
        break;
    }
    case Style::country:
        note(0, 4, 0, 100); note(8, 4, 2, 90);
        if (v == 1) { note(4, 4, 3, 70); note(12, 4, 2, 70); }
        break;
    case Style::ballad:
        if (v == 0) note(0, 16, 0, 90);
        else { note(0, 8, 0, 90); note(8, 8, 2, 80); }
        break;
    }
}

// Writes one bar of chords, plus the reggae organ and the pad where they apply. Every hit looks up
// the chord at its own position unless it is pushed.
void Composer::chordsBar(int bar, bool chorus) {
    const Style st = s_.style;
    const int v = chordVariant_;
    const int base = chordBase_;
    auto hit = [&](double pos, double len, double velocity, bool roll = false) {
        chordAt(kChords, bar, pos, len, chordOf(bar, pos), base, velocity, roll);
    };
    // A pushed change is played an eighth early, on the and of the last beat.
    auto pushed = [&](double pos, double len, double velocity) {
        // Holds when a chord change lies an eighth ahead, at the latest on the next bar line. With
        // a chord every four beats, position 14 gives 16, a multiple of 16, so it already plays
        // the next bar's chord. Other positions play their own.
        if (push_ && std::fmod(pos + 2, chordBeats_ * 4) == 0 && pos + 2 <= bpb_ * 4)
            chordAt(kChords, bar, pos, len, chordOf(bar, pos + 2), base, velocity);
        else hit(pos, len, velocity);
    };
    switch (st) {
    case Style::pop: case Style::country:
        // Velocities mark the metre: positions divisible by 8, beats one and three, are stronger
        // than two and four.
        if (v == 0) for (double p = 0; p < 16; p += 4) pushed(p, 4, std::fmod(p, 8) == 0 ? 80 : 65);
        else if (v == 1) { pushed(0, 8, 80); pushed(8, 6, 70); pushed(14, 2, 60); }
        else for (double p = 0; p < 16; p += 2) pushed(p, 2, std::fmod(p, 4) == 0 ? 75 : 55);
        break;
    case Style::rock: case Style::metal:
        for (double p = 0; p < 16; p += 2) pushed(p, 2, std::fmod(p, 4) == 0 ? 95 : 80);
        break;
    case Style::hiphop: case Style::dnb:
        if (v == 0) hit(0, bpb_ * 4, 70);
        else if (v == 1) { hit(0, 6, 75); hit(6, 2, 60); hit(10, 6, 65); }
        else { hit(2, 2, 70); hit(10, 4, 70); }
        break;
    case Style::reggae:
        // The short stabs on two and four, a beat apart from the kick on three in the one-drop
        // pattern.
        for (double p : {4.0, 12.0}) hit(p, 1.5, 85);
        // The organ's bubble on the off-beat eighths.
        for (double p = 2; p < 16; p += 4) chordAt(kExtra, bar, p, 1, chordOf(bar, p), base - 12, 45);
        break;
    case Style::funk:
        // The one is sure, the beats after it stay empty, and each sixteenth between beats has a
        // chance of 0.35.
        for (double p = 0; p < 16; ++p)
            if (p == 0 || (std::fmod(p, 4) != 0 && chance(0.35))) hit(p, 1, p == 0 ? 85 : 60);
        break;
    case Style::swing:
        // Charleston comping, or a few stabs where the pianist likes.
        if (v == 0) { hit(0, 3, 70); hit(6, 2, 65); }
        else for (int c = 0; c < 2; ++c) hit(2 * pick(8), 2, uniform(55, 75));
        break;
    case Style::edm: case Style::disco:
        if (v == 0) for (double p : {2.0, 6.0, 10.0, 14.0}) hit(p, 1.5, 80);
        else if (v == 1) hit(0, 16, 70);
        else for (double p = 0; p < 16; p += 2) hit(p, 1, std::fmod(p, 4) == 0 ? 60 : 75);
        break;
    case Style::waltz:
        // Rolled eighths an octave higher for one variant; the others answer the bass on two and
        // three.
        if (v == 2) for (double p = 0; p < 12; p += 2) chordAt(kChords, bar, p, 2, chordOf(bar, p), base + 12, 60, true);
        else { hit(4, 3, 65); hit(8, 3, 60); }
        break;
    case Style::shuffle:
        for (double p = 0; p < 16; p += 2) hit(p, 1.5, std::fmod(p, 4) == 0 ? 65 : 55);
        break;
    case Style::ballad: {
        // Broken chords in eighths.
        for (double p = 0; p < bpb_ * 4; p += 2) {
            const Chord& c = chordOf(bar, p);
            // Steps through the chord tones one per eighth and wraps: with three tones the eighths
            // of a bar use 0, 1, 2, 0, 1, 2, 0, 1.
            const int i = static_cast<int>(p / 2) % static_cast<int>(c.intervals.size());
            play(kChords, bar, p, 2, base + 12 + (c.root + c.intervals[static_cast<std::size_t>(i)]) % 12, p == 0 ? 75 : 60);
        }
        break;
    }
    }
    // A groove that anticipates strikes the next bar's chord on the and of
    // the last beat and lets it ring over the bar line.
    if (s_.groove && push_ && std::fmod(double(bar + 1) * bpb_, chordBeats_) == 0)
        chordAt(kChords, bar, bpb_ * 4 - 2, 6, chordOf(bar, bpb_ * 4), base, 85);
    // A chorus has the pad even in songs that otherwise go without. It is struck at each change
    // and cut at the bar's end, so a chord held for two bars is struck again in the second.
    if (pad_ || chorus) {
        for (double p = 0; p < bpb_ * 4; p += chordBeats_ * 4)
            chordAt(kPad, bar, p, std::min(chordBeats_ * 4, bpb_ * 4.0), chordOf(bar, p), base, 55);
    }
}

void Composer::melodyBar(int bar) {
    // A few notes a bar on eighths, of the chord or a step away, with rests.
    const int notes = 1 + pick(4);
    // Starts on the one or an eighth later. Steps are all even, so the melody stays on eighths.
    double p = 2.0 * pick(2);
    for (int n = 0; n < notes && p < bpb_ * 4; ++n) {
        const Chord& c = chordOf(bar, p);
        int key = 72 + (c.root + pickOf(c.intervals)) % 12;
        // A whole tone up takes the note off the chord tone now and then; without it keys lie from
        // 72 to 83.
        if (chance(0.3)) key += 2;
        const double len = pickOf(std::vector<double>{2, 2, 4, 6});
        play(kLead, bar, p, len, key, uniform(60, 95));
        // Moves on by the length plus either no rest or an eighth. A bar may end before all the
        // drawn notes are placed.
        p += len + 2.0 * pick(2);
    }
}

void Composer::pickupBeats() {
    // A pickup: the drummer counts in or fills, the band plays a lead-in.
    for (int b = -s_.pickup; b < 0; ++b) {
        // Negative, counted back from bar 0, and turned into a place in bar -1 below. With two
        // pickup beats in four-four, b = -2 gives position 8 there, which grid maps to the song's
        // first beat.
        const double pos = b * 4;
        // A song with an intro keeps its drums back, so the lead alone plays the pickup.
        if (hasDrums(s_.style) && s_.introBars == 0) {
            drum(-1, bpb_ * 4 + pos, snare, 70);
            drum(-1, bpb_ * 4 + pos + 2, snare, 55);
        }
        // Climbs a whole tone per beat from key 67 and so leads up to the first bar.
        play(kLead, -1, bpb_ * 4 + pos, 2, 67 + 2 * (b + s_.pickup), 80);
    }
}

// Writes the song in a fixed order: setup, tempo map, pickup, bars, closing hit. It then reads the
// true beat times from the tempo map.
Score Composer::compose() {
    setUp();
    const int bars = s_.bars;
    const int totalBeats = s_.pickup + bars * bpb_;
    // Tempo at every beat, so a ramp moves evenly from beat to beat.
    for (int b = 0; b <= totalBeats; ++b) {
        // Straight line over the beats: from 100 to 130 bpm the halfway beat has 115. The tempo of
        // a beat holds until the next one.
        const double bpm =
            s_.endBpm > 0 ? s_.bpm + (s_.endBpm - s_.bpm) * double(b) / double(totalBeats) : s_.bpm;
        // A steady song gets one tempo event. In a ramp the first is placed at tick 0, not at the
        // first beat, so that the lead-in silence has the starting tempo and not MIDI's default.
        if (b == 0 || s_.endBpm > 0) midi_.tempo(b == 0 ? 0 : lead_ + long(b) * kPpq, bpm);
    }

    // Must follow the tempo loop: played() converts milliseconds with the tempo written for that
    // tick.
    pickupBeats();
    // A quieter middle section for some songs, so that level moves too.
    const bool dip = chance(0.4);
    for (int bar = 0; bar < bars; ++bar) {
        const bool drumsIn = bar >= s_.introBars;
        // Bars since the drums came in, negative during the intro; phrases and choruses are
        // counted from there.
        const int inBody = bar - s_.introBars;
        // Of every sixteen bars after the intro, the second eight are the chorus.
        const bool chorus = drumsIn && (inBody / 8) % 2 == 1;
        const bool phraseEnd = (inBody + 1) % phrase_ == 0 || bar + 1 == s_.introBars;
        const bool phraseStart = drumsIn && inBody % phrase_ == 0;
        if (dip && bar == bars / 2) {
            // Controller 11, expression, scales a channel without touching the level set in setUp.
            // Pad and lead keep theirs, so the balance shifts too.
            for (int ch : {kDrums, kChords, kBass}) midi_.control(grid(bar, 0), ch, 11, 70);
        }
        if (dip && bar == bars / 2 + 4) {
            for (int ch : {kDrums, kChords, kBass}) midi_.control(grid(bar, 0), ch, 11, 127);
        }
        // The last bar gets no fill, since the closing hit follows it directly.
        if (hasDrums(s_.style) && drumsIn) drumsBar(bar, phraseEnd && bar + 1 < bars, phraseStart, chorus);
        // In the intro the bass comes in for about half the bars; a ballad has it throughout.
        if (drumsIn || chance(0.5) || s_.style == Style::ballad) bassBar(bar);
        chordsBar(bar, chorus);
        // The melody plays four bars and rests two: bars 0 to 3 have it, 4 and 5 do not.
        if (melody_ && drumsIn && (bar / 2) % 3 != 2) melodyBar(bar);
    }
    // The closing hit on the next bar start, left to ring.
    if (hasDrums(s_.style)) {
        drum(bars, 0, kick, 110);
        drum(bars, 0, crash, 110);
    }
    // Ends on the progression's first chord, wherever in the cycle the last bar stopped.
    play(kBass, bars, 0, 8, bassKey(progression_.front(), 0), 100);
    chordAt(kChords, bars, 0, 8, progression_.front(), chordBase_, 80);

    Score score;
    score.beatsPerBar = bpb_;
    // Beats come from the grid alone, without swing or looseness, so they are the pulse that the
    // players vary around. The list includes the pickup and the closing hit: totalBeats + 1
    // entries. At 120 bpm the first is at 0.125 s, the length of the lead-in.
    for (int b = 0; b <= totalBeats; ++b) score.beats.push_back(midi_.seconds(lead_ + long(b) * kPpq));
    // Bar starts begin after the pickup: one pickup beat in four-four makes them beats 1, 5, 9 and
    // so on, up to the closing hit.
    for (int b = s_.pickup; b <= totalBeats; b += bpb_) score.downbeats.push_back(midi_.seconds(lead_ + long(b) * kPpq));
    // The file ends two beats after the last hit: enough to hear it ring,
    // too little for a beat tracker to keep counting much in silence.
    score.midi = midi_.bytes(lead_ + long(totalBeats + 2) * kPpq);
    score.description = description_;
    return score;
}

}  // namespace

// The temporary composer refers to the song, which lives until the call returns.
Score compose(const Song& song) { return Composer(song).compose(); }

QString soundFont() { return "/usr/share/sounds/sf2/FluidR3_GM.sf2"; }

// Composes the song, saves the MIDI next to the sound file and has fluidsynth play it into
// wavPath. On failure the reason goes to error, if that is given, and nothing is returned. The
// .mid file stays beside the result.
std::optional<Score> render(const Song& song, const QString& wavPath, int rate, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Score> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Checked first, so that a missing font gives a clear message instead of a failure from the
    // synthesizer.
    if (!QFileInfo::exists(soundFont())) return fail("no soundfont at " + soundFont() + " (scripts/install-deps.sh)");
    Score score = compose(song);
    const QString mid = wavPath + ".mid";
    {
        // The block closes the file, and so flushes it, before another process reads it.
        QFile f(mid);
        if (!f.open(QIODevice::WriteOnly) || f.write(score.midi) != score.midi.size()) return fail("cannot write " + mid);
    }
    QProcess p;
    // Both output streams are joined, so that the failure message below also carries what
    // fluidsynth wrote as errors.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // No MIDI input and no shell, so the program ends when the song is done. Gain and reverb vary
    // with the song, chorus stays on, and the output is a 16-bit WAV file.
    p.start("fluidsynth", {"-n", "-i", "-q", "-R", song.reverb ? "1" : "0", "-C", "1", "-g", QString::number(song.gain),
                           "-r", QString::number(rate), "-T", "wav", "-O", "s16", "-F", wavPath, soundFont(), mid});
    // Waits up to ten minutes. A program that could not be started also ends up here, and
    // errorString then tells why.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail("fluidsynth failed: " + QString::fromLocal8Bit(p.readAll()) + p.errorString());
    // A WAV header without sound takes some 44 bytes, so checking that the file exists would not
    // be enough.
    if (QFileInfo(wavPath).size() < 1000) return fail("fluidsynth wrote no sound");
    return score;
}

// Thirty songs in the composer's own style patterns, with a spread of tempos, kits, pickups and
// intros.
std::vector<Song> benchSet() {
    std::vector<Song> set;
    auto add = [&](Style style, double bpm, auto&& edit) {
        Song s;
        s.style = style;
        s.bpm = bpm;
        // The seed follows from the place in the list, so new songs belong at the end; one put in
        // the middle would change all those after it.
        s.seed = static_cast<unsigned>(1000 + set.size() * 37);
        // About 45 seconds each.
        s.bars = std::max(8, static_cast<int>(45.0 / (60.0 / bpm * beatsPerBar(style))));
        // Looseness from 4 to 12 ms, loudness and reverb follow from the seed without a draw. Seed
        // 1000 gives 4 + 1 = 5 ms, a gain of 0.25 + 0.08 * 6 = 0.73, and reverb.
        s.humanizeMs = 4 + (s.seed % 9);
        s.gain = 0.25 + 0.08 * (s.seed % 7);
        s.reverb = s.seed % 3 != 0;
        // Runs after the defaults, so that it can override them, and before the name is built,
        // since the name mentions ramp, pickup and intro.
        edit(s);
        s.name = std::string(styleName(style)) + " " + std::to_string(static_cast<int>(bpm));
        if (s.endBpm > 0) s.name += " to " + std::to_string(static_cast<int>(s.endBpm));
        if (s.pickup) s.name += ", pickup " + std::to_string(s.pickup);
        if (s.introBars) s.name += ", intro " + std::to_string(s.introBars);
        set.push_back(s);
    };
    auto none = [](Song&) {};
    add(Style::pop, 120, none);
    add(Style::pop, 96, [](Song& s) { s.pickup = 1; });
    add(Style::pop, 108, [](Song& s) { s.introBars = 4; });
    add(Style::pop, 128, [](Song& s) { s.kit = 8; });
    add(Style::rock, 140, none);
    add(Style::rock, 100, none);
    add(Style::rock, 152, [](Song& s) { s.pickup = 2; });
    add(Style::hiphop, 90, none);
    add(Style::hiphop, 84, [](Song& s) { s.kit = 25; });
    add(Style::hiphop, 96, [](Song& s) { s.introBars = 2; });
    add(Style::reggae, 76, none);
    add(Style::reggae, 96, none);
    add(Style::funk, 80, none);
    add(Style::funk, 104, none);
    add(Style::funk, 94, [](Song& s) { s.pickup = 3; });
    add(Style::swing, 120, none);
    add(Style::swing, 168, [](Song& s) { s.kit = 40; });
    add(Style::edm, 128, none);
    add(Style::edm, 124, [](Song& s) { s.introBars = 4; });
    add(Style::dnb, 174, none);
    add(Style::dnb, 170, [](Song& s) { s.introBars = 4; });
    add(Style::dnb, 176, none);
    add(Style::disco, 118, none);
    add(Style::shuffle, 112, none);
    add(Style::country, 132, none);
    add(Style::metal, 144, none);
    add(Style::waltz, 138, none);
    add(Style::waltz, 96, none);
    add(Style::ballad, 72, none);
    // The one ramp in this set; its name becomes "pop 90 to 120".
    add(Style::pop, 90, [](Song& s) { s.endBpm = 120; });
    return set;
}

}  // namespace qf::midisongs

namespace qf::midisongs {

// Songs whose drums, and often bass, are written out as a Groove, so that they do not follow the
// style patterns of the first set. The style still supplies metre, harmony and chord playing.
std::vector<Song> heldOutSet() {
    std::vector<Song> set;
    using Bass = Groove::Bass;
    auto add = [&](const char* name, Style style, double bpm, Groove g, auto&& edit) {
        Song s;
        s.name = name;
        s.style = style;
        s.bpm = bpm;
        // Other start and step than in the first set, so the songs draw differently even where
        // style and tempo are alike.
        s.seed = static_cast<unsigned>(5003 + set.size() * 53);
        s.bars = std::max(8, static_cast<int>(45.0 / (60.0 / bpm * beatsPerBar(style))));
        s.humanizeMs = 3 + (s.seed % 8);
        s.gain = 0.2 + 0.07 * (s.seed % 8);
        s.reverb = s.seed % 4 != 1;
        // Written grooves are straight by default, since a negative value would bring in the
        // style's own swing. It is set before the edit, so a song can ask for swing again.
        s.swing = 0;
        s.groove = std::move(g);
        edit(s);
        set.push_back(s);
    };
    // The groove rows read: kicks, backbeat, backbeat note, ghost notes, hat note, hat step, crash
    // in every bar, tom fills, bass, anticipation. Positions are sixteenths from 0, so 4 and 12
    // are beats two and four.
    constexpr int stick = 37, snare = 38, clap = 39, hat = 42, ride = 51, shaker = 70, tambourine = 54;
    add("soul 102, kick on the and of 2", Style::pop, 102,
        Groove{{0, 6}, {4, 12}, snare, {}, hat, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 1; s.chordProgram = 4; s.bassProgram = 33; });
    // The single backbeat at 8, beat three, makes the song feel half as fast as its true beat of
    // 86.
    add("half-time 86, snare on 3", Style::hiphop, 86,
        Groove{{0, 10}, {8}, snare, {14}, hat, 1, false, false, Bass::style, false}, [](Song& s) { s.kit = 8; });
    add("ride groove 136", Style::rock, 136,
        Groove{{0, 8, 11}, {4, 12}, snare, {}, ride, 2, false, false, Bass::eighths, false},
        [](Song& s) { s.kit = 32; s.chordProgram = 26; });
    add("clap ballad 66, sixteenth hats", Style::hiphop, 66,
        Groove{{0, 7}, {4, 12}, clap, {}, hat, 1, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 25; s.chordProgram = 0; });
    add("punk 185, crash every bar", Style::rock, 185,
        Groove{{0, 8}, {4, 12}, snare, {}, hat, 2, true, false, Bass::eighths, false}, [](Song& s) { s.kit = 16; });
    // A hat note of 0 leaves out the timekeeping part, so kick and side stick carry the beat
    // alone.
    add("two-beat 165, side stick", Style::country, 165,
        Groove{{0, 8}, {4, 12}, stick, {}, 0, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 0; s.chordProgram = 24; });
    add("afro 110, shaker, off-beat bass", Style::funk, 110,
        Groove{{0, 7, 10}, {4, 12}, stick, {}, shaker, 1, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 9; s.chordProgram = 12; });
    add("new wave 150, kick on every beat", Style::pop, 150,
        Groove{{0, 4, 8, 12}, {4, 12}, snare, {}, hat, 1, false, false, Bass::eighths, false},
        [](Song& s) { s.kit = 24; s.chordProgram = 81; s.bassProgram = 38; });
    add("motown 104, snare on every beat", Style::pop, 104,
        Groove{{0, 8, 10}, {0, 4, 8, 12}, snare, {}, tambourine, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 0; s.chordProgram = 0; });
    // Backbeats at 3, 6, 11 and 14 all miss the beats; only the kick marks the pulse.
    add("dembow 96", Style::edm, 96,
        Groove{{0, 4, 8, 12}, {3, 6, 11, 14}, snare, {}, hat, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 25; s.chordProgram = 80; });
    add("rolling drum and bass 165, intro 2", Style::dnb, 165,
        Groove{{0, 10}, {4, 12}, snare, {7, 9, 15}, hat, 1, false, false, Bass::style, false},
        [](Song& s) { s.kit = 24; s.introBars = 2; });
    add("breakbeat 136, ride", Style::funk, 136,
        Groove{{0, 2, 10, 11}, {4, 12}, snare, {7, 9, 15}, ride, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 8; });
    // The drums' level is scaled by 10 to the power -9/40, about 0.6, so the off-beat bass stands
    // out against the beat.
    add("house 122, drums 9 dB down", Style::edm, 122,
        Groove{{0, 4, 8, 12}, {4, 12}, clap, {}, hat, 1, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 25; s.drumsDb = -9; });
    add("rock 102, crash every bar, tom fills", Style::rock, 102,
        Groove{{0, 8, 10}, {4, 12}, snare, {}, hat, 2, true, true, Bass::eighths, false}, [](Song& s) { s.kit = 16; });
    // Bass and chords both strike the new bar's harmony an eighth early. One chord per four beats
    // ensures that there is a change to anticipate at each bar line.
    add("pop 86, chords ahead of the bar, intro 4", Style::pop, 86,
        Groove{{0, 6, 8}, {4, 12}, snare, {}, hat, 4, false, false, Bass::anticipated, true},
        [](Song& s) { s.kit = 0; s.introBars = 4; s.chordBeats = 4; s.chordProgram = 1; });
    add("funk 92, ghost notes", Style::funk, 92,
        Groove{{0, 3, 6, 10}, {4, 12}, snare, {2, 7, 9, 11, 15}, hat, 1, false, false, Bass::style, false},
        [](Song& s) { s.kit = 0; s.swing = 0.06; });
    // A swing of 0.15 moves the off-beat eighth by 144 ticks, from 480 to 624 of 960.
    add("brush swing 128", Style::swing, 128,
        Groove{{0, 8}, {4, 12}, snare, {}, ride, 2, false, false, Bass::style, false},
        [](Song& s) { s.kit = 40; s.swing = 0.15; });
    // In three-four, 8 is the third beat, so the side stick falls on three.
    add("jazz waltz 165, ride", Style::waltz, 165,
        Groove{{0}, {8}, stick, {}, ride, 2, false, false, Bass::style, false}, [](Song& s) { s.kit = 40; });
    // Tempo ramp and boosted drums together; the boost ends at full channel volume for any drawn
    // level above 90.
    add("pop 100 to 130, drums loud", Style::pop, 100,
        Groove{{0, 6, 8}, {4, 12}, clap, {}, hat, 2, false, false, Bass::roots, false},
        [](Song& s) { s.endBpm = 130; s.drumsDb = 6; });
    add("rock 120, orchestra kit, quiet file", Style::rock, 120,
        Groove{{0, 8}, {4, 12}, snare, {}, hat, 2, false, false, Bass::eighths, false},
        [](Song& s) { s.kit = 48; s.gain = 0.08; });
    return set;
}

}  // namespace qf::midisongs

namespace qf::midisongs {

// A further set of written grooves with seeds, tempos and settings of its own, leaning towards
// off-beat bass and lowered drums.
std::vector<Song> secondHeldOutSet() {
    std::vector<Song> set;
    using Bass = Groove::Bass;
    auto add = [&](const char* name, Style style, double bpm, Groove g, auto&& edit) {
        Song s;
        s.name = name;
        s.style = style;
        s.bpm = bpm;
        // Again a separate run of seeds, tied to the order of the list.
        s.seed = static_cast<unsigned>(9001 + set.size() * 71);
        s.bars = std::max(8, static_cast<int>(45.0 / (60.0 / bpm * beatsPerBar(style))));
        s.humanizeMs = 2 + (s.seed % 9);
        s.gain = 0.15 + 0.06 * (s.seed % 9);
        s.reverb = s.seed % 5 != 2;
        s.swing = 0;
        s.groove = std::move(g);
        edit(s);
        set.push_back(s);
    };
    // The groove rows have the same order of fields as in the set before.
    constexpr int stick = 37, snare = 38, clap = 39, hat = 42, openHat = 46, ride = 51, shaker = 70, tambourine = 54;
    add("ska 160, picked bass on the off-beats", Style::reggae, 160,
        Groove{{0, 8}, {4, 12}, snare, {}, hat, 2, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 0; s.bassProgram = 34; s.chordProgram = 27; });
    add("house 126, synth bass on the off-beats, drums 4 dB down", Style::edm, 126,
        Groove{{0, 4, 8, 12}, {4, 12}, clap, {}, hat, 2, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 24; s.bassProgram = 39; s.drumsDb = -4; });
    add("afro-pop 104, slap bass off the beat", Style::funk, 104,
        Groove{{0, 10}, {4, 12}, clap, {}, shaker, 1, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 8; s.bassProgram = 36; s.chordProgram = 4; });
    // Kick at 0 and 10 with the bass on the ands: few low notes fall on a beat, and the drums are
    // at 0.71 of their level.
    add("garage 130, 808, off-beat bass, drums 6 dB down", Style::edm, 130,
        Groove{{0, 10}, {4, 12}, clap, {}, hat, 1, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 25; s.bassProgram = 38; s.drumsDb = -6; });
    add("afrobeat 116, side stick, off-beat bass, drums 6 dB down", Style::funk, 116,
        Groove{{0, 6, 12}, {4, 12}, stick, {}, shaker, 1, false, false, Bass::offBeats, false},
        [](Song& s) { s.kit = 16; s.bassProgram = 33; s.drumsDb = -6; });
    add("rock 112, eighth bass, room kit", Style::rock, 112,
        Groove{{0, 8}, {4, 12}, snare, {}, hat, 2, false, false, Bass::eighths, false}, [](Song& s) { s.kit = 8; });
    add("pop 118, brush kit", Style::pop, 118,
        Groove{{0, 8}, {4, 12}, snare, {}, hat, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 40; s.chordProgram = 5; });
    add("hip-hop 94, 808, sixteenth hats", Style::hiphop, 94,
        Groove{{0, 3, 10}, {4, 12}, snare, {}, hat, 1, false, false, Bass::roots, false}, [](Song& s) { s.kit = 25; });
    add("slow ballad 62, clap", Style::pop, 62,
        Groove{{0, 8}, {4, 12}, clap, {}, hat, 2, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 0; s.chordProgram = 0; s.chordBeats = 4; });
    add("disco 120, open hats", Style::disco, 120,
        Groove{{0, 4, 8, 12}, {4, 12}, snare, {}, openHat, 2, false, false, Bass::eighths, false},
        [](Song& s) { s.kit = 0; });
    // Kick and rim meet on beat three and nothing but hats marks the one, while the bass still
    // plays its root there.
    add("one drop 80, rim on 3", Style::reggae, 80,
        Groove{{8}, {8}, stick, {}, hat, 2, false, false, Bass::roots, false}, [](Song& s) { s.kit = 0; });
    add("two-step drum and bass 172", Style::dnb, 172,
        Groove{{0, 10}, {4, 12}, snare, {}, hat, 2, false, false, Bass::style, false}, [](Song& s) { s.kit = 24; });
    add("funk 100, power kit, ghost notes", Style::funk, 100,
        Groove{{0, 6, 10}, {4, 12}, snare, {3, 9, 14}, hat, 1, false, false, Bass::style, false},
        [](Song& s) { s.kit = 16; });
    add("new wave 140, kick on every beat", Style::pop, 140,
        Groove{{0, 4, 8, 12}, {4, 12}, snare, {}, hat, 2, false, false, Bass::eighths, false},
        [](Song& s) { s.kit = 0; s.chordProgram = 29; });
    add("jazz waltz 120, brushes", Style::waltz, 120,
        Groove{{0}, {4, 8}, snare, {}, ride, 2, false, false, Bass::style, false}, [](Song& s) { s.kit = 40; });
    // The tambourine steps by 4, so it plays the beats alone, without any eighths between.
    add("motown 112, tambourine", Style::pop, 112,
        Groove{{0, 8, 11}, {4, 12}, snare, {}, tambourine, 4, false, false, Bass::roots, false},
        [](Song& s) { s.kit = 0; s.chordProgram = 16; });
    return set;
}

}  // namespace qf::midisongs
