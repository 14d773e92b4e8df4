#pragma once

// Sound made at test time for what is said and played: sentences spoken by
// espeak-ng with pauses of a known length between them (so a test knows
// where every sentence's sound lies, to the sample), movies of them, and
// songs in General MIDI played by fluidsynth. Every maker returns nothing
// when its program is missing or fails; QF_NEED_MADE tells the two apart, so
// a test skips only when the program is not installed, and fails when it is
// there and could not make what the test needs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace qf::test {

// Spoken sentences in one mono 48 kHz WAV file.
struct Speech {
    QString file;
    double duration = 0;
    std::vector<std::string> sentences;
    // Where each sentence's sound is in the file, seconds, in order.
    std::vector<std::pair<double, double>> said;

    // The index of the sentence whose sound holds the time, or -1 in a pause.
    int sentenceAt(double t) const {
        for (std::size_t i = 0; i < said.size(); ++i)
            if (said[i].first < t && t < said[i].second) return int(i);
        return -1;
    }
};

// The General MIDI soundfont fluidsynth plays with, when installed.
inline std::optional<QString> soundfont() {
    for (const char* f : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (QFileInfo::exists(f)) return QString(f);
    return std::nullopt;
}

// Whether the programs the makers run are installed.
inline bool canSpeak() { return !QStandardPaths::findExecutable("espeak-ng").isEmpty(); }
inline bool canPlaySongs() { return soundfont() && !QStandardPaths::findExecutable("fluidsynth").isEmpty(); }

// In a test body or SetUp, after a maker: when `made` is false, skips if
// `installed` is false (`program` is missing), else fails, since `program`
// is there and did not make the media.
#define QF_NEED_MADE(made, installed, program)                                                           \
    do {                                                                                                 \
        if (!(made)) {                                                                                   \
            if (!(installed)) GTEST_SKIP() << program << " is not installed";                            \
            FAIL() << program << " is installed but did not make the test's media";                      \
        }                                                                                                \
    } while (false)

inline constexpr int kSpeechRate = 48000;

// The 16-bit mono samples of a file at `rate`, read through ffmpeg.
inline std::optional<std::vector<std::int16_t>> monoSamples(const QString& path, int rate = kSpeechRate) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", QString::number(rate), "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return std::nullopt;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<std::int16_t> out(std::size_t(bytes.size()) / 2);
    std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

inline bool writeMonoWav(const QString& path, const std::vector<std::int16_t>& samples) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kSpeechRate);
    u32(kSpeechRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), qint64(bytes));
    return f.error() == QFile::NoError;
}

// espeak-ng says each sentence (at `wordsPerMinute`, in `voice`); they
// follow `lead` seconds of silence with `gap` seconds between them, and
// `trail` seconds end the file.
inline std::optional<Speech> speak(const QString& folder, const QString& name, const std::vector<std::string>& sentences,
                                   double gap = 1.0, double lead = 0.8, double trail = 0.8,
                                   const QString& voice = "en-us", int wordsPerMinute = 160) {
    if (!canSpeak()) return std::nullopt;
    Speech out;
    out.sentences = sentences;
    std::vector<std::int16_t> all(std::size_t(lead * kSpeechRate), 0);
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        if (i > 0) all.insert(all.end(), std::size_t(gap * kSpeechRate), 0);
        const QString part = folder + "/" + name + QString("_part%1.wav").arg(i);
        QProcess espeak;
        espeak.start("espeak-ng", {"-v", voice, "-s", QString::number(wordsPerMinute), "-w", part,
                                   QString::fromStdString(sentences[i])});
        if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return std::nullopt;
        const auto samples = monoSamples(part);
        if (!samples || samples->empty()) return std::nullopt;
        // The sentence's own sound, without espeak's silence around it.
        constexpr int kHeard = 300;  // of 32767
        std::size_t first = samples->size(), last = 0;
        for (std::size_t k = 0; k < samples->size(); ++k)
            if (std::abs(int((*samples)[k])) > kHeard) {
                first = std::min(first, k);
                last = k;
            }
        if (first > last) return std::nullopt;
        const std::size_t at = all.size();
        all.insert(all.end(), samples->begin() + long(first), samples->begin() + long(last) + 1);
        out.said.emplace_back(double(at) / kSpeechRate, double(all.size()) / kSpeechRate);
    }
    all.insert(all.end(), std::size_t(trail * kSpeechRate), 0);
    out.file = folder + "/" + name + ".wav";
    if (!writeMonoWav(out.file, all)) return std::nullopt;
    out.duration = double(all.size()) / kSpeechRate;
    return out;
}

// A 320×180 movie at 30 fps of the lavfi picture `pattern` with this sound
// (stereo AAC), as long as the sound.
inline QString movieOf(const QString& sound, const QString& path, const QString& pattern = "testsrc2") {
    if (!runFfmpeg({"-f", "lavfi", "-i", pattern + "=size=320x180:rate=30", "-i", sound, "-map", "0:v", "-map", "1:a",
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-ac",
                    "2", "-shortest", path}))
        return {};
    return path;
}

// A General MIDI file written note by note: one track at 480 ticks a beat,
// notes placed in beats (fractions allowed), a note's end before another's
// start at the same tick.
struct MidiWriter {
    static constexpr int kTicks = 480;  // per beat
    struct Event {
        long tick;
        int order;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Event> events;
    void program(int channel, int program) { events.push_back({0, 0, {std::uint8_t(0xC0 | channel), std::uint8_t(program)}}); }
    void volume(int channel, int v) { events.push_back({0, 0, {std::uint8_t(0xB0 | channel), 7, std::uint8_t(v)}}); }
    // A note at a beat (fractions allowed), lasting `beats`.
    void note(int channel, double at, double beats, int key, int velocity) {
        const long from = long(std::lround(at * kTicks)), to = from + std::max(10L, long(std::lround(beats * kTicks)));
        events.push_back({from, 2, {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)}});
        events.push_back({to, 1, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0}});
    }
    void chord(int channel, double at, double beats, std::vector<int> keys, int velocity) {
        for (int k : keys) note(channel, at, beats, k, velocity);
    }
    QByteArray bytes(double bpm) {
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
        std::vector<std::uint8_t> track;
        const auto delta = [&](long d) {
            std::uint8_t buffer[5];
            int n = 0;
            buffer[n++] = std::uint8_t(d & 0x7F);
            while ((d >>= 7) > 0) buffer[n++] = std::uint8_t(0x80 | (d & 0x7F));
            while (n > 0) track.push_back(buffer[--n]);
        };
        const long tempo = long(std::lround(60e6 / bpm));
        delta(0);
        track.insert(track.end(), {0xFF, 0x51, 0x03, std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8), std::uint8_t(tempo)});
        long now = 0;
        for (const Event& e : events) {
            delta(e.tick - now);
            now = e.tick;
            track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        }
        delta(kTicks);
        track.insert(track.end(), {0xFF, 0x2F, 0x00});
        QByteArray midi("MThd\0\0\0\x06\0\0\0\x01", 12);
        midi.append(char(kTicks >> 8)).append(char(kTicks & 0xFF));
        midi.append("MTrk", 4);
        const auto size = std::uint32_t(track.size());
        for (int shift : {24, 16, 8, 0}) midi.append(char((size >> shift) & 0xFF));
        midi.append(reinterpret_cast<const char*>(track.data()), qsizetype(track.size()));
        return midi;
    }
};

// `midi` played by fluidsynth with `font` at `gain` into a stereo WAV at `path`
// of `rate` Hz, cut to `seconds` (the synthesiser rings on after the last
// note). Empty when writing or playing fails.
inline QString playedMidi(const QString& path, const QByteArray& midi, const QString& font, double gain, int rate,
                          double seconds) {
    const QString mid = path + ".mid";
    QFile f(mid);
    if (!f.open(QIODevice::WriteOnly) || f.write(midi) != midi.size()) return {};
    f.close();
    const QString raw = path + ".full.wav";
    QProcess synth;
    synth.start("fluidsynth", {"-ni", "-q", "-g", QString::number(gain), "-r", QString::number(rate), "-F", raw, font, mid});
    const bool played = synth.waitForFinished(120000) && synth.exitCode() == 0 && QFileInfo::exists(raw);
    const bool cut = played && runFfmpeg({"-y", "-i", raw, "-t", QString::number(seconds), "-ar", QString::number(rate),
                                          "-ac", "2", path});
    QFile::remove(raw);
    QFile::remove(mid);
    return cut ? path : QString();
}

// A song of `seconds` at `bpm`, four beats a bar: kick and snare, closed
// hi-hats on the eighths, a bass on the roots and chords held over each bar
// (C, A minor, F, G), as a MIDI file played by fluidsynth into a 48 kHz
// stereo WAV at `path`. Empty without fluidsynth or a soundfont.
inline QString song(const QString& path, double seconds, double bpm, double gain = 0.6) {
    if (!canPlaySongs()) return {};
    const QString font = *soundfont();
    MidiWriter w;
    w.program(0, 0);   // a piano
    w.program(1, 33);  // a bass
    const long beats = long(std::ceil(seconds * bpm / 60));
    const int roots[] = {48, 45, 41, 43};  // C, A, F, G
    for (long b = 0; b < beats; ++b) {
        const double at = double(b);
        w.note(9, at, 0.25, b % 2 == 0 ? 36 : 38, 110);
        w.note(9, at, 0.25, 42, 70);
        w.note(9, at + 0.5, 0.25, 42, 60);
        const int root = roots[(b / 4) % 4];
        w.note(1, at, 1 - 20.0 / MidiWriter::kTicks, root - 12, 95);
        if (b % 4 == 0) {
            const bool minor = (b / 4) % 4 == 1;
            for (int step : {0, minor ? 3 : 4, 7}) w.note(0, at, 4 - 40.0 / MidiWriter::kTicks, root + 12 + step, 70);
        }
    }
    return playedMidi(path, w.bytes(bpm), font, gain, 48000, seconds);
}

}  // namespace qf::test
