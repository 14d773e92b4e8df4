#pragma once

// Voice isolation of a media file's sound into two stems, a voice and the
// rest, cached as WAV files named by the file's cache name. The voice stem
// holds the isolated speech after polishing; the rest stem holds the source
// minus the isolated voice. Playback and export play the voice at full level
// and the rest at the clip's voice-isolation amount.
//
// A namespace of static operations without state. Every step reads whole
// files in blocks and writes whole files; intermediate files are 48 kHz
// stereo float (.caf), the stems 48 kHz stereo 16-bit WAV. The media store
// holds the entry point as a `VoiceStems::Maker` (media/voice_stems.h), so the
// media library need not link this one.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QString>

#include "platform/av/media_file.h"
#include "platform/core/app_paths.h"
#include "media/voice_stems.h"

namespace qf {

class AudioEffect;
class SoundFileWriter;

struct AudioEnhancer {
    using Stems = VoiceStems;
    // A failure with a user-facing message.
    using Failure = VoiceStems::Failure;
    // Raised at the next check once the caller has asked the work to stop.
    struct Cancelled : std::runtime_error {
        Cancelled() : std::runtime_error("The voice isolation was cancelled.") {}
    };

    static constexpr const char* kCannotRead = "Couldn't read the sound.";
    static constexpr const char* kCannotProcess = "Couldn't process the sound.";
    static constexpr const char* kCannotAnalyse = "Couldn't analyse the sound.";

    using Progress = VoiceStems::Progress;
    using CancelCheck = VoiceStems::CancelCheck;
    using Effects = std::vector<std::shared_ptr<AudioEffect>>;
    using Balance = std::array<double, 7>;

    static constexpr int kSampleRate = 48000;
    // The centres of the seven analysis bands; the 1 kHz band is the reference.
    static constexpr std::array<double, 7> bandCentres{125, 250, 500, 1000, 2000, 4000, 8000};
    static constexpr int kReferenceBand = 3;
    // The spectral balance of a studio voice, dB relative to the 1 kHz band.
    static constexpr Balance studioVoice{-1, 3, 3, 0, -3, -5, -11};

    // The cache folder of the stems, created when missing.
    static QString folder() { return VoiceStems::folder(); }
    // Where the stems of the media file at `path` live; touches no file.
    static Stems stems(const QString& path) { return VoiceStems::of(path); }
    // Both stem files exist; their content is not examined.
    static bool ready(const Stems& stems) { return stems.ready(); }

    // The stems' format: linear PCM, 48 kHz, stereo, 16-bit little-endian integers, interleaved.
    struct FileSettings {
        const char* format = "lpcm";
        int sampleRate = 48000;
        int channels = 2;
        int bitDepth = 16;
        bool isFloat = false;
        bool isBigEndian = false;
        bool isNonInterleaved = false;
    };
    static FileSettings fileSettings() { return {}; }

    // ---- the steps (each throws Failure, the file layer's SoundFileError or Cancelled) ----
    // Appends `frames` silent frames (none for 0 or less).
    static void writeSilence(std::int64_t frames, SoundFileWriter& to);
    // Decodes the sound track `track` of `asset` into a working file laid out
    // on the asset's timeline: a late start or a hole is filled with silence.
    static void decode(const std::shared_ptr<const av::MediaFile>& asset, int track, const QString& to,
                       const CancelCheck& cancelled = {});
    // Passes a working file through the effects, in order, into a file of
    // the same length with the effects' delay taken off its front. Reports
    // the fraction written every 262,144 rendered frames.
    static void run(const QString& input, const QString& output, const Effects& effects, const Progress& progress,
                    const CancelCheck& cancelled = {});
    // How many frames `file` is late against `reference` (−4800 … 4800; 0
    // when it cannot tell).
    static std::int64_t offset(const QString& file, const QString& reference);
    // Writes `input` moved earlier by `by` frames (later when negative), same length.
    static void shift(const QString& input, std::int64_t by, const QString& output);
    // Writes source − voice; returns the voice's spectral balance, dB per band
    // of `bandCentres` relative to the 1 kHz band.
    static Balance subtract(const QString& source, const QString& voice, const QString& output);
    // Writes both stems in the stem format through part files, so neither is
    // ever seen half written.
    static void finish(const QString& voice, const QString& rest, const Stems& to);

    // ---- the pipeline and its polishing ----
    // Makes the two stems of the sound track `track` of `asset`. Slow and
    // blocking: run it off the main thread. Works in its own temporary folder,
    // removed however it ends; earlier stems stay as they were on failure.
    static void render(const std::shared_ptr<const av::MediaFile>& asset, int track, const Stems& to,
                       const Progress& progress, const CancelCheck& cancelled = {});
    // Writes `input` gained by `dB` under a −1 dBTP true-peak ceiling, same length, in time.
    static void scale(const QString& input, double dB, const QString& output);
    // The voice EQ: a fixed voice curve and a high shelf that tames a voice
    // brighter than `studioVoice`.
    static std::shared_ptr<AudioEffect> equalizer(const Balance& balance);
    // The gentle shelf cut of `equalizer` in dB (0 … 3).
    static double shelfCut(const Balance& balance);
    // The compressor and expander for a voice whose loudness is `level` LUFS.
    static std::shared_ptr<AudioEffect> dynamics(double level);
    // The power of the source's air band (above 10.5 kHz) in the quietest
    // 15 % of the voice: the room tone.
    static double airInPauses(const QString& source, const QString& voice);
    // Writes the rough voice with the source's air band added while the voice speaks.
    static void addAir(const QString& rough, const QString& source, const QString& voice, double level,
                       const QString& output);
    // The integrated loudness of a working file; none when it is shorter than
    // 400 ms, silent or unreadable.
    static std::optional<double> loudness(const QString& path);
    // The two identical sections of the air-band high-pass (10.5 kHz, 24 dB per octave).
    struct AirFilter {
        static constexpr double b0 = 0.35284073501918484, b1 = -0.7056814700383697, b2 = 0.35284073501918484,
                                a1 = -0.23039534785679974, a2 = 0.18096759221993955;
        std::array<double, 8> state{};  // per stage: x[n−1], x[n−2], y[n−1], y[n−2]
        double process(double x);
    };
};

}  // namespace qf
