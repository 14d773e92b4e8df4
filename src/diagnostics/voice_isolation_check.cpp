// The voice isolation family: the stems of a speech recording are whole and
// in time, the voice stem does not drift against a long recording,
// isolation on one clip leaves its neighbours' levels alone, and isolation
// on an exported clip lowers the noise floor while keeping the speech.

#include <QElapsedTimer>

#include "analysis/audio_enhancer.h"
#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/machine_speed.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "media/media_store.h"

namespace qf {

using diagnostics::CheckTable;
using diagnostics::SelfTestRun;

namespace {

// Makes the asset's stems and waits for them; bounded, so a stuck isolation
// shows as missing stems.
void enhanceAndWait(MediaStore& media, const MediaAsset& asset) {
    // The bound grows with the recording: 10 s of sound allows 20 * 10 + 300 = 500 s before
    // scaling. The outcome of the wait is not returned, so callers have to look at the stems
    // themselves.
    media.prepareEnhancedAudio(asset.id);
    const int limitMs = static_cast<int>(diagnostics::scaledLimit(20 * asset.duration + 300) * 1000);
    diagnostics::waitUntil([&] { return !media.enhanceRunning(asset.id); }, limitMs, 50);
}

Project soundProject(const SelfTestRun& run, const MediaAsset& asset, std::vector<Clip> clips) {
    (void)run;
    Project p;
    p.assets = CowVector<MediaAsset>{asset};
    // Clips from soundClip carry no track yet; they get the first audio track of this new project
    // here, since a track id belongs to the project that made it.
    for (Clip& c : clips) c.trackID = p.audioTracks[0].id;
    p.clips = CowVector<Clip>(std::move(clips));
    return p;
}

Clip soundClip(const MediaAsset& asset, double start, double duration, double sourceStart) {
    return Clip{.kind = ClipKind::audio, .assetID = asset.id, .start = start, .duration = duration,
                .sourceStart = sourceStart};
}

ExportSettings wav() {
    ExportSettings s;
    s.format = ExportSettings::Format::wav;
    return s;
}

// Holds just for lags measured in 0.01 s windows: 3 windows off prints 30ms.
std::string tenths(int windowsOff) { return std::to_string(windowsOff * 10) + "ms"; }

// The drift text of the long recording and whether it stayed in time.
std::string drift(SelfTestRun& run, const MediaAsset& long_, bool& inTime) {
    enhanceAndWait(*run.media, long_);
    const QString path = QString::fromStdString(long_.path);
    const auto a = diagnostics::windows(path, 0.01);
    const auto b = diagnostics::windows(AudioEnhancer::stems(path).voice, 0.01);
    std::string text;
    inTime = true;
    // Each probe compares 600 windows, or 6 s, from 5%, 50% and 90% of the recording. The last one
    // sets the length needed: at 60 s it would start at window 5400 and end at 6000, which the
    // strict test refuses, while 70 s gives 6300 + 600 < 7000.
    for (double f : {0.05, 0.5, 0.9}) {
        const auto i = static_cast<std::size_t>(f * static_cast<double>(a.size()));
        // Stays at 99 when either side is too short to compare, which prints as 990ms and counts
        // as out of time.
        int value = 99;
        if (i + 600 < std::min(a.size(), b.size()))
            value = diagnostics::lag({a.begin() + i, a.begin() + i + 600}, {b.begin() + i, b.begin() + i + 600});
        if (value != 0) inTime = false;
        text += (text.empty() ? "" : "/") + tenths(value);
    }
    return text;
}

// Exports three clips together and then each one alone, and compares their loud levels. With all
// false, just the first clip is isolated, so a change in the other two would come from their
// neighbour. The stems of the recording must already be made; nothing here waits for them.
bool threeClips(SelfTestRun& run, const MediaAsset& long_, bool all) {
    const std::string mode = all ? "true" : "false";
    std::vector<Clip> clips;
    const double sourceStarts[] = {2, 20, 45};
    for (int i = 0; i < 3; ++i) {
        // Clips of 5 s start at 0, 6 and 12 s, which leaves a second of silence between them.
        Clip c = soundClip(long_, 6.0 * i, 5, sourceStarts[i]);
        if (i == 0 || all) c.voiceIsolation = VoiceIsolation{true, 90};
        clips.push_back(c);
    }
    const Project three = soundProject(run, long_, clips);
    const QString threePath = run.out(QString::fromStdString("enhance_three_" + mode + ".wav"));
    SelfTest::exportProject(three, *run.media, wav(), threePath);
    const auto threeLevels = diagnostics::windows(threePath, 0.05);
    std::vector<std::string> entries;
    bool pass = true;
    for (int i = 0; i < 3; ++i) {
        Clip alone = clips[i];
        // Moved to the start so that the solo export can be read from its first window.
        alone.start = 0;
        const QString soloPath =
            run.out(QString::fromStdString("enhance_solo_" + mode + "_" + std::to_string(i) + ".wav"));
        SelfTest::exportProject(soundProject(run, long_, {alone}), *run.media, wav(), soloPath);
        const auto solo = diagnostics::windows(soloPath, 0.05);
        // At 0.05 s a window, 6 s is 120 windows, so the second clip is read from 122. The 2 extra
        // windows step past its first 0.1 s, and 90 windows (4.5 s) end before the clip does.
        const std::size_t from = 120 * i + 2;
        // Tested before the ranges below are formed, since they would run past the end of a short
        // export. Such a clip shows as "?" and fails, and the others are still measured.
        if (threeLevels.size() < from + 90 || solo.size() < 90) {
            entries.push_back("?");
            pass = false;
            continue;
        }
        // The 0.9 quantile follows the loud windows, so pauses in the speech weigh little. A
        // positive figure means the clip is louder among its neighbours than alone.
        const double difference =
            diagnostics::quantile({threeLevels.begin() + from, threeLevels.begin() + from + 90}, 0.9) -
            diagnostics::quantile({solo.begin(), solo.begin() + 90}, 0.9);
        const std::string entry = diagnostics::formatted("%+.1f", difference);
        entries.push_back(entry);
        // Judged on the printed figure: +0.96 prints +1.0 and fails.
        if (!(std::abs(std::stod(entry)) < 1.0)) pass = false;
    }
    std::string joined;
    for (const auto& e : entries) joined += (joined.empty() ? "" : " ") + e;
    SelfTest::log("VOICE ISOLATION THREE " + std::string(pass ? "OK" : "FAIL") + " all=" + mode +
                  " each clip vs alone (dB): " + joined);
    return pass;
}

void voiceIsolation(SelfTestRun& run) {
    const auto speech = run.fixture("f_speech.wav");
    if (!speech) {
        SelfTest::log(diagnostics::skipLine("VOICE ISOLATION", "f_speech.wav (speech over a noise floor) in the media folder"));
        return;
    }
    QElapsedTimer clock;
    // Runs until the final line is written, so the printed time covers the long recording and the
    // exports as well as the stems.
    clock.start();
    enhanceAndWait(*run.media, *speech);
    const QString source = QString::fromStdString(speech->path);
    const AudioEnhancer::Stems stems = AudioEnhancer::stems(source);
    const bool made = AudioEnhancer::ready(stems);

    const std::optional<double> sourceDuration = diagnostics::soundDuration(source);
    bool whole = true;
    for (const QString& stem : stems.all()) {
        const auto d = diagnostics::soundDuration(stem);
        // A stem of unknown length fails. An unreadable source counts as 0 s, so a stem of real
        // length then fails too.
        if (!d || !(std::abs(*d - sourceDuration.value_or(0)) < 0.002)) whole = false;
    }
    const auto reference = diagnostics::windows(source, 0.01);
    std::vector<int> lags;
    for (const QString& stem : stems.all()) lags.push_back(diagnostics::lag(reference, diagnostics::windows(stem, 0.01)));
    // Reads the lags by position, so it needs at least two stems, with the voice first to match
    // the line below.
    const bool inTime = std::abs(lags[0]) == 0 && std::abs(lags[1]) == 0;
    SelfTest::log("VOICE ISOLATION lag voice/rest " + tenths(lags[0]) + "/" + tenths(lags[1]));

    // Gathers the results of the long recording. It stays true when that file is absent, so its
    // absence alone does not fail the run.
    bool carried = true;
    const auto long_ = run.fixture("g_speech_long.wav");
    std::string driftText = "none";
    if (long_) {
        bool steady = true;
        // Has to come before threeClips, because this call makes the long recording's stems.
        driftText = drift(run, *long_, steady);
        if (!steady) {
            SelfTest::log("VOICE ISOLATION DRIFT FAIL " + driftText);
            carried = false;
        }
    }
    SelfTest::log("VOICE ISOLATION long file lag at start/middle/end: " + driftText);
    // The call stands left of the &&, so the second mode still runs and logs after the first has
    // failed.
    if (long_)
        for (bool all : {true, false}) carried = threeClips(run, *long_, all) && carried;
    else
        SelfTest::log(diagnostics::skipLine("VOICE ISOLATION THREE", "g_speech_long.wav (over 60 s of speech) in the media folder"));

    // The same clip is exported twice and differs just in its isolation, so any change in level
    // comes from that.
    Clip clip = soundClip(*speech, 0, speech->duration, 0);
    SelfTest::exportProject(soundProject(run, *speech, {clip}), *run.media, wav(), run.out("enhance_off.wav"));
    clip.voiceIsolation = VoiceIsolation{true, 100};
    SelfTest::exportProject(soundProject(run, *speech, {clip}), *run.media, wav(), run.out("enhance_on.wav"));
    const auto off = diagnostics::windows(run.out("enhance_off.wav"), 0.05);
    const auto on = diagnostics::windows(run.out("enhance_on.wav"), 0.05);
    // The 0.1 quantile stands for the noise floor and the 0.9 one for speech. The subtractions run
    // opposite ways: a floor going from -50 to -70 gives noise 20, which passes, and speech going
    // from -20 to -22 gives -2, which also passes.
    const double noise = diagnostics::quantile(off, 0.1) - diagnostics::quantile(on, 0.1);
    const double speechChange = diagnostics::quantile(on, 0.9) - diagnostics::quantile(off, 0.9);
    const bool ok = whole && made && inTime && noise > 15 && std::abs(speechChange) < 4;
    const auto word = [](bool b) { return b ? "true" : "false"; };
    SelfTest::log(diagnostics::formatted(
        "VOICE ISOLATION %s made=%s whole=%s inTime=%s noise -%.1f dB, speech %+.1f dB, took %.1fs for %.1fs",
        ok ? "OK" : "FAIL", word(made), word(whole), word(inTime), noise, speechChange, clock.elapsed() / 1000.0,
        sourceDuration.value_or(0)));
    run.verdict.join(carried && ok);
}

}  // namespace

void addVoiceIsolationCheck(CheckTable& table) {
    table.add({"VOICE ISOLATION", "VOICE ISOLATION",
               "stems whole and in time, no drift, neighbours' levels kept, noise down and speech kept", {},
               diagnostics::inOneTurn(voiceIsolation)});
}

}  // namespace qf
