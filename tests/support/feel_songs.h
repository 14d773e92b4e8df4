#pragma once

// Songs of a known feel, written note by note as General MIDI and played by
// fluidsynth at test time: how lively each is and its key are what it was
// written as, never what a measure was tuned on. Their tempos are chosen so
// beats a minute mislead: the quiet waltz counts faster than the loud band.

#include <cstdint>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QString>

#include "support/talk_media.h"

namespace qf::test {

enum class FeelSong {
    softPiano,   // calm, G major: a soft slow piano, 60 bpm, held chords and a sparse tune
    loudBand,    // lively, C major: drums, brass stabs and a trumpet tune, loud, 126 bpm
    quickWaltz,  // calm, F major: a quiet flute waltz over a plucked bass, 184 bpm
    chaseCue,    // tense, D minor: loud staccato strings in sixteenths, timpani, low brass, 164 bpm
    rainCello,   // sad, A minor: a slow cello over soft piano chords, 58 bpm
    // sad, E minor: a bowed viola line held two and four beats over a held string pad, 54
    // bpm; the sampled bows sing with vibrato all along
    heldLament,
    brightGuitar,  // calm, D major: nylon guitar in quavers and a soft recorder tune, 96 bpm
};

namespace feelsongs {

using Writer = MidiWriter;

// The song's notes for `beats` beats, and its tempo.
inline double write(Writer& w, FeelSong kind, long beats) {
    switch (kind) {
        case FeelSong::softPiano: {
            w.program(0, 0);
            // G, E minor, C, D: held low chords, a note of the tune every other beat.
            const std::vector<std::vector<int>> chords{{43, 55, 59, 62}, {40, 55, 59, 64}, {36, 55, 60, 64}, {38, 54, 57, 62}};
            const int tune[] = {71, 74, 72, 71, 76, 74, 72, 69};
            for (long b = 0; b < beats; b += 4) w.chord(0, double(b), 3.9, chords[std::size_t(b / 4) % 4], 34);
            for (long b = 0; b < beats; b += 2) w.note(0, double(b) + 1, 1.9, tune[std::size_t(b / 2) % 8], 40);
            return 60;
        }
        case FeelSong::loudBand: {
            w.program(1, 61);  // brass section
            w.program(2, 56);  // trumpet
            w.program(3, 58);  // tuba
            const int roots[] = {48, 53, 55, 48};  // C, F, G, C
            const int tune[] = {72, 76, 79, 76, 77, 81, 79, 76, 74, 77, 79, 74, 72, 76, 72, 79};
            for (long b = 0; b < beats; ++b) {
                w.note(9, double(b), 0.25, b % 2 == 0 ? 36 : 38, 120);
                w.note(9, double(b), 0.25, 42, 100);
                w.note(9, double(b) + 0.5, 0.25, 42, 90);
                if (b % 16 == 0) w.note(9, double(b), 1, 49, 120);
                const int root = roots[std::size_t(b / 4) % 4];
                w.note(3, double(b), 0.45, root - 12 + (b % 2 ? 7 : 0), 115);
                w.chord(1, double(b) + 0.5, 0.3, {root + 12, root + 16, root + 19}, 112);
                w.note(2, double(b), 0.45, tune[std::size_t(b * 2) % 16], 118);
                w.note(2, double(b) + 0.5, 0.45, tune[std::size_t(b * 2 + 1) % 16], 112);
            }
            return 126;
        }
        case FeelSong::quickWaltz: {
            w.program(0, 73);  // flute
            w.program(1, 45);  // plucked strings
            w.volume(0, 70);
            w.volume(1, 70);
            // F, B flat, C, F, three beats a bar: the bass on one, the chord on two and three.
            const std::vector<std::vector<int>> chords{{53, 57, 60}, {58, 62, 65}, {55, 60, 64}, {53, 57, 60}};
            const int roots[] = {41, 46, 36, 41};
            const int tune[] = {72, 69, 77, 74, 72, 76, 77, 72};
            for (long b = 0; b < beats; ++b) {
                const std::size_t bar = std::size_t(b / 3);
                if (b % 3 == 0) {
                    w.note(1, double(b), 0.9, roots[bar % 4], 48);
                    w.note(0, double(b), 2.8, tune[bar % 8], 46);
                } else {
                    w.chord(1, double(b), 0.8, chords[bar % 4], 34);
                }
            }
            return 184;
        }
        case FeelSong::chaseCue: {
            w.program(0, 48);  // strings, played short
            w.program(1, 47);  // timpani
            w.program(2, 57);  // trombone
            w.program(3, 40);  // violin, over the top
            // D minor, B flat, A (with its C sharp), D minor.
            const std::vector<std::vector<int>> cells{{62, 65, 69, 65}, {62, 65, 70, 65}, {61, 64, 69, 64}, {62, 65, 69, 74}};
            const int lows[] = {38, 46, 45, 38};
            const int tune[] = {74, 76, 77, 79, 81, 77, 73, 74};
            for (long b = 0; b < beats; ++b) {
                const std::size_t bar = std::size_t(b / 4);
                const auto& cell = cells[bar % 4];
                for (int s = 0; s < 4; ++s) w.note(0, double(b) + s * 0.25, 0.15, cell[std::size_t(s)] - 12, s == 0 ? 118 : 100);
                if (b % 2 == 0) w.note(1, double(b), 0.5, lows[bar % 4], 120);
                if (b % 4 == 0) w.chord(2, double(b), 0.4, {lows[bar % 4], lows[bar % 4] + 12}, 115);
                if (b % 4 == 3) w.note(2, double(b) + 0.5, 0.3, lows[bar % 4] + 12, 110);
                w.note(3, double(b), 0.9, tune[std::size_t(b) % 8] + (bar % 4 == 2 ? -1 : 0), 105);
            }
            return 164;
        }
        case FeelSong::rainCello: {
            w.program(0, 42);  // cello
            w.program(1, 0);   // piano
            w.volume(1, 80);
            // A minor, D minor, E (with its G sharp), A minor: a slow line, a note every two beats.
            const std::vector<std::vector<int>> chords{{57, 60, 64}, {57, 62, 65}, {56, 59, 64}, {57, 60, 64}};
            const int line[] = {57, 60, 62, 60, 59, 56, 57, 52};
            for (long b = 0; b < beats; b += 4) w.chord(1, double(b), 3.9, chords[std::size_t(b / 4) % 4], 30);
            for (long b = 0; b < beats; b += 2) w.note(0, double(b), 1.95, line[std::size_t(b / 2) % 8] - 12, 62);
            return 58;
        }
        case FeelSong::heldLament: {
            w.program(0, 41);  // viola
            w.program(1, 49);  // slow strings
            w.volume(1, 75);
            // E minor, C, A minor, B (with its D sharp): a chord a bar, held.
            const std::vector<std::vector<int>> chords{{52, 55, 59, 64}, {48, 55, 60, 64}, {45, 57, 60, 64}, {47, 54, 59, 63}};
            const int line[] = {67, 66, 64, 71, 69, 67, 66, 63};
            for (long b = 0; b < beats; b += 4) w.chord(1, double(b), 3.95, chords[std::size_t(b / 4) % 4], 58);
            for (long b = 0; b < beats; b += 2)
                w.note(0, double(b), b % 8 == 6 ? 1.95 : 1.98, line[std::size_t(b / 2) % 8], 78);
            return 54;
        }
        case FeelSong::brightGuitar: {
            w.program(0, 24);  // nylon guitar
            w.program(1, 74);  // recorder
            w.volume(1, 60);
            // D, G, A, D: the chord broken in quavers, a note of the tune a beat.
            const std::vector<std::vector<int>> chords{{50, 57, 62, 66}, {55, 59, 62, 67}, {57, 61, 64, 69}, {50, 57, 62, 66}};
            const int tune[] = {78, 76, 74, 76, 79, 78, 76, 74, 73, 76, 81, 79, 78, 74, 76, 74};
            for (long b = 0; b < beats; ++b) {
                const auto& chord = chords[std::size_t(b / 4) % 4];
                for (int h = 0; h < 2; ++h) w.note(0, double(b) + 0.5 * h, 0.9, chord[std::size_t((b * 2 + h) % 4)], 64);
                w.note(1, double(b), 0.9, tune[std::size_t(b) % 16], 52);
            }
            return 96;
        }
    }
    return 120;
}

}  // namespace feelsongs

// The song `kind`, `seconds` long, as a 44.1 kHz stereo WAV at `path`. Empty
// without fluidsynth or a soundfont, or when it fails.
inline QString feelSong(const QString& path, FeelSong kind, double seconds) {
    if (!canPlaySongs()) return {};
    feelsongs::Writer probe;
    const double bpm = feelsongs::write(probe, kind, 1);
    feelsongs::Writer w;
    feelsongs::write(w, kind, long(std::ceil((seconds + 1) * bpm / 60)));
    return playedMidi(path, w.bytes(bpm), *soundfont(), 0.6, 44100, seconds);
}

}  // namespace qf::test
