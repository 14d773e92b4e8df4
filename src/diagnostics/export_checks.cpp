// The export family, the audio crossfade check and the table of the checks
// written so far.

#include <cmath>

#include <QFileInfo>

#include "analysis/subject_mattes.h"
#include "diagnostics/agent_side_checks.h"
#include "diagnostics/library_checks.h"
#include "diagnostics/edit_rule_checks.h"
#include "diagnostics/improve_checks.h"
#include "diagnostics/command_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/machine_speed.h"
#include "diagnostics/mention_checks.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/request_checks.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "diagnostics/sound_export_checks.h"
#include "diagnostics/waits.h"
#include "editor/render_inputs.h"
#include "export/exporter.h"
#include "media/media_store.h"
#include "media/loudness/loudness_meter.h"
#include "model/audio_crossfade.h"
#include "render/composition/composition_builder.h"
#include "speech/transcripts.h"

namespace qf {

using diagnostics::CheckEntry;
using diagnostics::CheckTable;
using diagnostics::SelfTestRun;

// Words for an exporter state passed as a number. The message is used for a failure alone, giving
// for example failed("disk full").
std::string SelfTest::stateText(int kind, const std::string& message) {
    switch (static_cast<Exporter::State::Kind>(kind)) {
    case Exporter::State::Kind::idle: return "idle";
    case Exporter::State::Kind::running: return "running";
    case Exporter::State::Kind::done: return "done";
    case Exporter::State::Kind::failed: return "failed(\"" + message + "\")";
    }
    // Reached when the number matches none of the four kinds.
    return "idle";
}

// Starts an export, waits for it to leave the running state, and logs one OK or FAIL line under
// the file's bare name. It returns true for a finished export alone; a timeout, a failure or any
// other end state gives false.
bool SelfTest::exportProject(const Project& project, MediaStore& media, const ExportSettings& settings,
                             const QString& path) {
    using Kind = Exporter::State::Kind;
    const std::string name = QFileInfo(path).fileName().toStdString();
    Exporter exporter;
    exporter.start(project, renderInputs(media, Transcripts::shared(), SubjectMattes::shared()), settings,
                   path.toStdString());
    // Stretched on a machine that is busy with other work, so a slow export
    // is told apart from a stuck one.
    const double idleLimit = 10 * std::max(0.0, project.duration()) + 120;
    const double limit = diagnostics::scaledLimit(idleLimit);
    const bool ended = diagnostics::waitUntil([&] { return exporter.state().kind != Kind::running; },
                                              static_cast<int>(limit * 1000), 50);
    if (!ended) {
        // Stopped, and given a moment to remove its partial file, so no
        // worker writes into the out folder after the line.
        exporter.setMeasuringCancelled(true);
        // There may be no job to cancel, so the pointer is tested first.
        if (ExportJob* job = exporter.job()) job->cancel();
        // This second wait is limited to 30 s and its outcome is ignored, because the export
        // counts as failed either way.
        diagnostics::waitUntil([&] { return exporter.state().kind != Kind::running; }, 30000, 50);
        // The failed kind is passed in directly, since the exporter's own state after the cancel
        // would describe the stop and not the timeout. Both the scaled and the unscaled limit are
        // printed.
        log("EXPORT FAIL " + name + ": " +
            stateText(int(Kind::failed), diagnostics::formatted("timed out after %.0f s: %.0f s, ", limit, idleLimit) +
                                             diagnostics::runSpeed().text()));
        return false;
    }
    const Exporter::State& state = exporter.state();
    if (state.kind == Kind::done) {
        log("EXPORT OK " + name);
        return true;
    }
    log("EXPORT FAIL " + name + ": " + stateText(int(state.kind), state.message));
    return false;
}

// Judges a measured file by level and by length. A missing loudness or peak figure fails the
// level, so a file that could not be measured does not pass.
bool SelfTest::loudnessPasses(const LoudnessReading& reading, const Project& project, ExportSettings::Format format,
                              bool limited) {
    // Loudness must lie between -14.6 and -13.4, and the true peak at or below -0.95. Where
    // limiting is expected the peak must also be above -2.5, which shows that the sound was
    // brought up near the ceiling.
    const bool level = reading.lufs && reading.truePeak && std::abs(*reading.lufs + 14) < 0.6 &&
                       *reading.truePeak <= -0.95 && (!limited || *reading.truePeak > -2.5);
    double expected = project.duration(), tolerance = 0.05;
    if (format == ExportSettings::Format::wav) {
        // A WAV file holds the sound only: titles and solids after the last
        // sound or picture do not lengthen it.
        tolerance = 0.002;
        // -1 means no sound or picture was found, and the project's duration then stands. With
        // sound ending at 5 s and a title running to 8 s, 5 s is expected.
        double soundEnd = -1;
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::video || c.kind == ClipKind::audio) soundEnd = std::max(soundEnd, c.end());
        if (soundEnd >= 0) expected = soundEnd;
    }
    return level && std::abs(reading.seconds - expected) < tolerance;
}

// The second length is the project's duration, not the end of its sound, so a passing WAV may show
// unequal figures such as 5.000/8.000. A missing figure prints as "-".
std::string SelfTest::loudnessLine(const std::string& name, bool ok, const LoudnessReading& reading,
                                   const Project& project) {
    const auto figure = [](const std::optional<double>& v) {
        return v ? diagnostics::formatted("%.2f", *v) : std::string("-");
    };
    return "LOUDNESS " + name + (ok ? " OK" : " FAIL") + " lufs=" + figure(reading.lufs) +
           " truePeak=" + figure(reading.truePeak) +
           diagnostics::formatted(" length=%.3f/%.3f", reading.seconds, project.duration());
}

// Exports at the target loudness, then reads the level and the length back from the written file.
// The result goes to the caller and is not joined to the run's verdict here.
bool SelfTest::loudnessCheck(SelfTestRun& run, const std::string& name, const Project& project,
                             ExportSettings::Format format, bool limited) {
    ExportSettings settings;
    settings.format = format;
    // `loudnessPasses` compares against the same -14, so the two must change together.
    settings.loudness = -14.0;
    const QString path = run.out(QString::fromStdString(name));
    exportProject(project, *run.media, settings, path);  // the measurement decides
    LoudnessReading reading;
    // If measuring fails, both figures stay empty and the level test fails. The length is read
    // separately and can still appear in the log line.
    if (const auto measured = LoudnessMeter::measure(path.toStdString())) {
        reading.lufs = measured->lufs;
        reading.truePeak = measured->truePeakDB;
    }
    if (const auto file = av::MediaFile::open(path.toStdString())) reading.seconds = file->duration();
    const bool ok = loudnessPasses(reading, project, format, limited);
    log(loudnessLine(name, ok, reading, project));
    return ok;
}

namespace {

ExportSettings settingsOf(ExportSettings::Format format, std::optional<int> height, ExportSettings::Codec codec,
                          ExportSettings::Quality quality, bool includeAudio) {
    ExportSettings s;
    s.format = format;
    s.height = height;
    s.codec = codec;
    s.quality = quality;
    s.includeAudio = includeAudio;
    return s;
}

// A WAV holds no picture, so the height, codec and quality given here are mere fillers.
const ExportSettings kWav = settingsOf(ExportSettings::Format::wav, std::nullopt, ExportSettings::Codec::h264,
                                       ExportSettings::Quality::high, true);

void exportBase(SelfTestRun& run) {
    using F = ExportSettings::Format;
    using C = ExportSettings::Codec;
    using Q = ExportSettings::Quality;
    const std::pair<const char*, ExportSettings> members[] = {
        {"edit_h264.mp4", settingsOf(F::mp4, std::nullopt, C::h264, Q::high, true)},
        {"edit_hevc_4k_web.mp4", settingsOf(F::mp4, 2160, C::hevc, Q::web, true)},
        {"edit_noaudio.mp4", settingsOf(F::mp4, 360, C::h264, Q::high, false)},
        {"edit.wav", kWav},
    };
    // Each result is joined as it comes and the loop goes on, so one failed format does not keep
    // the others from being written.
    for (const auto& [file, settings] : members)
        run.verdict.join(SelfTest::exportProject(run.base, *run.media, settings, run.out(file)));
}

void exportTones(SelfTestRun& run) {
    // Without a sound asset there is nothing to export, and the verdict is left as it was.
    if (!run.firstAudio) return;
    const std::pair<const char*, double> members[] = {
        {"tone_0db.wav", 0}, {"tone_plus6.wav", 6}, {"tone_minus12.wav", -12}};
    for (const auto& [file, gain] : members) {
        Project tone;
        tone.assets = run.base.assets;
        // Two seconds at most, and less for a shorter asset, so the clip does not run past its
        // sound. The three files differ in gain alone: +6 dB is about twice the amplitude and -12
        // dB about a quarter.
        Clip clip{.trackID = tone.audioTracks[0].id, .kind = ClipKind::audio, .assetID = run.firstAudio->id,
                  .start = 0, .duration = std::min(2.0, run.firstAudio->duration)};
        clip.gainDB = gain;
        tone.clips = CowVector<Clip>{clip};
        run.verdict.join(SelfTest::exportProject(tone, *run.media, kWav, run.out(file)));
    }
}

// Two linked picture-and-sound pairs of the main video meeting at 2 s under
// a one-second dissolve.
Project crossfadeProject(const SelfTestRun& run) {
    // `run.mainVideo` must be set before this is called. The clip order matters as well:
    // `audioCrossfade` takes index 1 and 3 as the sounds and index 2 as the picture that carries
    // the transition.
    Project p;
    p.fps = 30;
    p.assets = run.base.assets;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    const Uuid main = run.mainVideo->id;
    Clip picture1{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 0, .duration = 2};
    Clip sound1{.trackID = a1, .kind = ClipKind::audio, .assetID = main, .start = 0, .duration = 2};
    // Starting at source 3 s leaves unused footage ahead of the cut, so the incoming sound can
    // begin a second early, at source 2 s, for the crossfade.
    Clip picture2{.trackID = v1, .kind = ClipKind::video, .assetID = main, .start = 2, .duration = 2, .sourceStart = 3};
    Clip sound2{.trackID = a1, .kind = ClipKind::audio, .assetID = main, .start = 2, .duration = 2, .sourceStart = 3};
    picture1.linkID = sound1.linkID = l1;
    picture2.linkID = sound2.linkID = l2;
    picture2.transitionIn = Transition{TransitionKind::dissolve, 1};
    p.clips = CowVector<Clip>{picture1, sound1, picture2, sound2};
    return p;
}

bool near(double a, double b, double within = 1e-6) { return std::abs(a - b) < within; }

// Counts the composition tracks that carry the first audio track's sound. Sounds that overlap need
// two, those that merely touch need one. A failed build or a missing track counts as 0, which
// matches neither expected value.
int compositionAudioTracks(const SelfTestRun& run, const Project& project) {
    const auto built = CompositionBuilder::build(project, run.inputs(), QSizeF(16, 16), false, true, std::nullopt,
                                                 false, false);
    if (!built) return 0;
    const auto it = built->audioTracks.find(project.audioTracks[0].id);
    return it == built->audioTracks.end() ? 0 : static_cast<int>(it->second.size());
}

// Tests three variants of one project: the dissolve, the same cut as a dip to black, and the
// dissolve with the second sound unlinked. Both the computed fades and the number of composition
// tracks they lead to are judged.
void audioCrossfade(SelfTestRun& run) {
    const Project p = crossfadeProject(run);
    const AudioCrossfade x1 = p.audioCrossfade(p.clips[1]);
    const AudioCrossfade x2 = p.audioCrossfade(p.clips[3]);
    // The incoming sound supplies the whole overlap by starting 1 s early, and the outgoing one
    // gets no tail. Both ramps therefore run from 1 to 2 s and end at the cut.
    const bool shape = near(x2.head, 1) && x1.tail == 0 && x2.rampIn && near(x2.rampIn->start, 1) &&
                       near(x2.rampIn->end, 2) && x1.rampOut && near(x1.rampOut->start, 1) &&
                       near(x1.rampOut->end, 2);
    // Halfway through, both gains are the square root of one half. Their squares add up to 1, so
    // the combined power does not sag in the middle as it would with two gains of 0.5.
    const bool power = near(x1.gain(1.5), 0.7071, 0.01) && near(x2.gain(1.5), 0.7071, 0.01) && x2.gain(2.5) == 1.0;
    const int rolls = compositionAudioTracks(run, p);

    Project dipped = p;
    if (dipped.clips[2].transitionIn) {
        // The clips are copied to a plain vector, changed and put back as a new list, which leaves
        // `p` as it was for the unlinked case below.
        std::vector<Clip> clips = dipped.clips.toVector();
        clips[2].transitionIn->kind = TransitionKind::dipToBlack;
        dipped.clips = CowVector<Clip>(std::move(clips));
    }
    const AudioCrossfade d1 = dipped.audioCrossfade(dipped.clips[1]);
    const AudioCrossfade d2 = dipped.audioCrossfade(dipped.clips[3]);
    // A dip has no overlap, so neither sound is extended. Its one second is split at the cut: the
    // first sound fades out from 1.5 to 2 s, without the equal-power curve, and the second fades
    // in from 2 to 2.5 s.
    const bool dip = d1.tail == 0 && d2.head == 0 && d1.rampOut && near(d1.rampOut->start, 1.5) &&
                     d1.rampOut->end == 2 && !d1.rampOut->equalPower && d2.rampIn && d2.rampIn->start == 2 &&
                     near(d2.rampIn->end, 2.5);
    const int dipRolls = compositionAudioTracks(run, dipped);

    Project unlinkedProject = p;
    {
        std::vector<Clip> clips = unlinkedProject.clips.toVector();
        // Only the second sound loses its link, yet both fades must vanish: the first sound has
        // nothing left to cross over with.
        clips[3].linkID.reset();
        unlinkedProject.clips = CowVector<Clip>(std::move(clips));
    }
    const bool unlinked = unlinkedProject.audioCrossfade(unlinkedProject.clips[3]).isNone() &&
                          unlinkedProject.audioCrossfade(unlinkedProject.clips[1]).isNone();

    // Two tracks are needed while the dissolve's sounds overlap, and one is enough for the dip,
    // where they just meet.
    const bool ok = shape && power && dip && rolls == 2 && dipRolls == 1 && unlinked;
    SelfTest::log(diagnostics::ResultLine("AUDIO CROSSFADE", ok)
                      .field("shape", shape)
                      .field("power", power)
                      .field("rolls", rolls)
                      .field("dip", dip)
                      .field("dipRolls", dipRolls)
                      .field("unlinked", unlinked)
                      .str());
    run.verdict.join(ok);
}

// Writes the same dissolve to a file, so the crossfade also goes through the real export and not
// just the composition.
void exportCrossfade(SelfTestRun& run) {
    run.verdict.join(SelfTest::exportProject(crossfadeProject(run), *run.media, kWav, run.out("crossfade.wav")));
}

}  // namespace

void addVoiceIsolationCheck(CheckTable& table);

// Builds a new table on each call, with this file's own checks first and then those of the other
// families. Several entries share the second name EXPORT, while the first name tells them apart.
CheckTable SelfTest::standardChecks() {
    CheckTable table;
    table.add({"EXPORT base", "EXPORT", "the base project as MP4 (H.264, HEVC at 2160, 360 without sound) and WAV",
               {}, diagnostics::inOneTurn(exportBase)});
    table.add({"EXPORT tone", "EXPORT", "one sound clip as WAV at 0, +6 and -12 dB", {},
               diagnostics::inOneTurn(exportTones)});
    table.add({"AUDIO CROSSFADE", "AUDIO CROSSFADE",
               "linked sound crosses over under a dissolve, dips under a dip to black, not once unlinked", {},
               diagnostics::inOneTurn(audioCrossfade)});
    table.add({"EXPORT crossfade.wav", "EXPORT", "the dissolve case as WAV", {},
               diagnostics::inOneTurn(exportCrossfade)});
    addVoiceIsolationCheck(table);
    diagnostics::addLibraryChecks(table);
    diagnostics::addEditRuleChecks(table);
    diagnostics::addCommandChecks(table);
    diagnostics::addPictureChecks(table);
    diagnostics::addSoundExportChecks(table);
    diagnostics::addRequestChecks(table);
    diagnostics::addAgentSideChecks(table);
    diagnostics::addAutoImproveChecks(table);
    diagnostics::addMentionChecks(table);
    return table;
}

}  // namespace qf
