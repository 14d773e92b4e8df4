// The sound and export family: each check drives the run's media through the
// real mixer, meters, scrubber and exporter, measures what came out, and
// hands the figures to the verdicts of sound_export_checks_lines.cpp.

#include "diagnostics/sound_export_checks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "diagnostics/hdr_clips.h"
#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/machine_speed.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "diagnostics/self_test_run.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "platform/av/media_file.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_scrubber.h"
#include "render/composition/composition_builder.h"

namespace qf::diagnostics {

namespace {

using Format = ExportSettings::Format;

// Reading and decoding files happens on a worker; the run's loop keeps
// turning meanwhile. None when the work did not answer within the bound.
template <class T>
std::optional<T> onWorker(std::function<T()> work, int timeoutMs = 300000) {
    // The slot is shared with the callback because the work may answer after the wait has given
    // up. The callback then writes into memory it still owns, not into a stack frame that is gone.
    auto answer = std::make_shared<std::optional<T>>();
    runThenOnMain(backgroundWork(), nullptr, std::move(work), [answer](T value) { *answer = std::move(value); });
    waitUntil([&] { return answer->has_value(); }, timeoutMs);
    return *answer;
}

ExportSettings movie(std::optional<int> height, bool sound, bool rangeOnly = false) {
    ExportSettings s;
    s.format = Format::mp4;
    s.height = height;
    s.includeAudio = sound;
    s.rangeOnly = rangeOnly;
    return s;
}

// The meters and the ducking read the waveforms that importing starts in the
// background; a waveform still being made would read as silence.
void waitForWaveforms(SelfTestRun& run, const Project& project) {
    // The wait is bounded at 60 s; after that the caller goes on with the waveforms that exist.
    waitUntil(
        [&] {
            return std::none_of(project.assets.begin(), project.assets.end(),
                                [&](const MediaAsset& a) { return run.media->waveformRunning(a.id); });
        },
        60000, 50);
}

// Reports the spans and joins nothing to the verdict. The export takes the ducked copy, while the
// spans come from the first audio track of the unducked base project.
void duck(SelfTestRun& run) {
    ExportSettings wav;
    wav.format = Format::wav;
    SelfTest::exportProject(duckedProject(run.base), *run.media, wav, run.out("ducked.wav"));
    // The activity below is read from waveforms, so this wait has to come before it; without it,
    // sound could be listed as silence.
    waitForWaveforms(run, run.base);
    std::vector<AudioLevels::Span> spans;
    if (!run.base.audioTracks.empty())
        spans = AudioLevels::activity(run.base.audioTracks[0].id, run.base, *run.media);
    SelfTest::log(duckLine(spans));
}

// The burst mix measured as it would be levelled by plain gain alone.
void burstBefore(SelfTestRun& run, const Project& burst) {
    // Only the mix is measured, so a 16 × 16 picture is enough.
    const auto built = CompositionBuilder::build(burst, run.inputs(), QSizeF(16, 16), false, true, std::nullopt,
                                                 false, false);
    if (!built || !built->composition) return;
    const auto composition = built->composition;
    const auto mix = built->audioMix;
    // The work captures its own copies of the composition and the mix, since `built` ends with
    // this function even if the worker is still measuring. The result is optional twice: the outer
    // one is empty when the worker did not answer in time, the inner one when the measurement gave
    // nothing.
    const auto before = onWorker<std::optional<LoudnessMeter::Result>>(
        [composition, mix] { return LoudnessMeter::measure(composition, mix, 0, std::nullopt); });
    if (before && *before) SelfTest::log(burstLine(**before));
}

void loudPlain(SelfTestRun& run) {
    run.verdict.join(SelfTest::loudnessCheck(run, "loud_14.wav", run.base, Format::wav, false));
}

// Both formats level the same burst project. `limited` is passed as true, so the true peak must
// also lie above −2.5 dBTP, not just below the ceiling. Without a burst project the check writes a
// skip line and leaves the verdict as it was.
void loudBurst(SelfTestRun& run, Format format) {
    const std::string name = format == Format::wav ? "loud_burst.wav" : "loud_burst.mp4";
    const auto burst = burstProject(run.base);
    if (!burst) {  // the plain export stands alone
        SelfTest::log(skipLine("LOUDNESS " + name, "a sound file in the media folder for the burst"));
        return;
    }
    // The plain-gain figure belongs to the mix and not to the file format, so it is written once,
    // ahead of the WAV export.
    if (format == Format::wav) burstBefore(run, *burst);
    run.verdict.join(SelfTest::loudnessCheck(run, name, *burst, format, true));
}

void audioScrub(SelfTestRun& run) {
    // The pause handed to scrubWait is a wait on a condition that is never true, which lets 50 ms
    // pass while the main loop keeps turning. The number of pauses grows with the machine's scale:
    // 1.0 gives 100 pauses or 5 s, 2.0 gives 200 or 10 s.
    AudioScrubber scrubber;
    scrubber.prepare(run.base, *run.media);
    ScrubReading reading;
    // Five seconds on an idle machine, longer on a busy one.
    reading.afterMs = scrubWait([&] { return scrubber.ready(); }, [] { waitUntil([] { return false; }, 50, 50); },
                                static_cast<int>(std::lround(100 * runSpeed().scale())));
    reading.peak = scrubber.peak(1.5, 0.05);
    // One second past the project's end, where the mix should have nothing left to sound.
    reading.end = scrubber.peak(run.base.duration() + 1, 0.05);
    reading.ready = scrubber.ready();
    SelfTest::log(scrubLine(reading));
    run.verdict.join(scrubPasses(reading));
}

void meters(SelfTestRun& run) {
    // Waiting on the base project is enough, as the loud project is a copy of it with one track
    // made hotter.
    waitForWaveforms(run, run.base);
    const Project loud = loudProject(run.base);
    MeterState state;
    // The meter state carries over from one update to the next, so it gets five at the same moment
    // before it is judged.
    for (int i = 0; i < 5; ++i) state.update(loud, *run.media, 2.0, true, false);
    // Has to be read before the next update, which overwrites the levels with those of the stopped
    // state.
    const bool lit = metersLit(state.master());
    state.update(loud, *run.media, 2.0, false, false);
    const bool empty = metersEmpty(state.master(), state.tracks());
    SelfTest::log(metersLine(lit, empty));
    run.verdict.join(lit && empty);
}

// ---- HDR, freeze, reverse, range -------------------------------------------------------------

bool makeClip(const QString& path, bool hlg, std::function<double(int)> value) {
    // False stands both for a clip that could not be written and for a worker that did not answer
    // in time.
    return onWorker<bool>([path, hlg, value] { return SelfTest::makeTestClip(path, hlg, value); }).value_or(false);
}

std::optional<std::string> tagOf(const QString& path) {
    return onWorker<std::optional<std::string>>([path] { return SelfTest::transferFunction(path); })
        .value_or(std::nullopt);
}

std::vector<std::optional<double>> lumaAt(const QString& path, double time, std::vector<std::pair<int, int>> points) {
    // The count is kept for the fallback: after a timeout the caller still gets one empty reading
    // per point, so taking front() of a one-point request stays valid.
    const std::size_t n = points.size();
    return onWorker<std::vector<std::optional<double>>>(
               [path, time, points] { return SelfTest::lumaSamples(path, time, points); })
        .value_or(std::vector<std::optional<double>>(n));
}

std::vector<std::uint8_t> frameAt(const QString& path, double time, int maxWidth, int maxHeight) {
    return onWorker<std::vector<std::uint8_t>>(
               [path, time, maxWidth, maxHeight] { return frameBytes(path, time, maxWidth, maxHeight); })
        .value_or(std::vector<std::uint8_t>{});
}

// Null when the worker did not answer in time, so callers test the pointer before they read tracks
// or a duration.
std::shared_ptr<const av::MediaFile> openFile(const QString& path) {
    return onWorker<std::shared_ptr<const av::MediaFile>>([path] { return av::MediaFile::open(path.toStdString()); })
        .value_or(nullptr);
}

void hdr(SelfTestRun& run) {
    const QString patchesPath = run.out("hdr_patches.mov"), whitePath = run.out("sdr_white.mov");
    // The value depends on the column: 0.75 left of x = 320 and 0.95 from there on. The samples at
    // x = 160 and x = 480 below therefore fall one in each patch.
    const bool patchesMade = makeClip(patchesPath, true, [](int x) { return x < 320 ? 0.75 : 0.95; });
    const bool whiteMade = makeClip(whitePath, false, [](int) { return 1.0; });
    std::optional<MediaAsset> patches, white;
    // Each step runs only if the one before it worked, so any failure leaves an asset empty and
    // ends in the single FAIL line below.
    if (patchesMade && whiteMade) patches = importAndWait(*run.media, patchesPath);
    if (patches) white = importAndWait(*run.media, whitePath);
    if (!patches || !white) {
        SelfTest::log("HDR FAIL couldn't make or open the test clips");
        run.verdict.join(false);
        return;
    }
    Project project = hdrProject(*patches, *white);
    HdrReading reading;
    const QString hdrPath = run.out("hdr_export.mp4"), sdrPath = run.out("hdr_as_sdr.mp4");
    reading.exported = SelfTest::exportProject(project, *run.media, movie(std::nullopt, false), hdrPath);
    reading.tag = tagOf(hdrPath);
    // At 0.5 s the patches are on screen with the white solid over them; the third point, low in
    // the middle, lies on the solid. At 1.5 s the SDR white clip has taken the place of the
    // patches.
    reading.highlights = lumaAt(hdrPath, 0.5, {{160, 90}, {480, 90}, {320, 288}});
    reading.sdrWhite = lumaAt(hdrPath, 1.5, {{320, 180}}).front();
    // Turns the same project into an SDR one, so the two exports differ in nothing else. It must
    // follow the HDR export, which needs the setting.
    project.hdr.reset();
    reading.exportedAsSDR = SelfTest::exportProject(project, *run.media, movie(std::nullopt, false), sdrPath);
    reading.asSDRTag = tagOf(sdrPath);
    SelfTest::log(hdrLine(reading));
    run.verdict.join(hdrVerdict(reading).ok);
}

void freeze(SelfTestRun& run) {
    const auto source = longVideo(run.base, false);
    if (!source) {
        SelfTest::log(skipLine("FREEZE", "a video of at least 6 s"));
        return;
    }
    const Project project = freezeProject(run.base, *source);
    EditorModel model(QString(), false);
    model.history().load(project, std::nullopt, false);
    // The freeze works from the playhead and the selection, so both are set first. Holding for 2 s
    // at 1 s turns the one 4 s clip into pieces at 0–1, 1–3 and 3–6.
    model.transport().seek(1.0);
    model.state().setSelection({project.clips[0].id});
    model.freezeFrame(2.0);
    const Project frozen = model.project();
    const bool shape = freezeShape(frozen.clips.toVector());

    const QString path = run.out("freeze.mp4");
    SelfTest::exportProject(frozen, *run.media, movie(std::nullopt, false), path);
    // Whole frames, at the movie's own size.
    const auto f1 = frameAt(path, 1.3, 0, 0);
    const auto f2 = frameAt(path, 2.7, 0, 0);
    const auto f3 = frameAt(path, 4.5, 0, 0);
    // 1.3 s and 2.7 s both lie inside the hold at 1–3 s, so their frames should match. 4.5 s lies
    // in the moving rest, 1.5 s after the hold, and shows the source at about 2.5 s.
    const double during = sampledDiff(f1, f2), after = sampledDiff(f1, f3);
    const bool held = freezeHeld(during, after);
    SelfTest::log(freezeLine(shape, held, during, after));
    run.verdict.join(shape && held);
}

void reverse(SelfTestRun& run) {
    const auto source = longVideo(run.base, true);
    // No source and no suitable tracks both end up as an empty project, so one skip line names all
    // the requirements.
    const auto project = source ? reversedProject(run.base, *source) : std::nullopt;
    if (!project) {
        SelfTest::log(skipLine("REVERSE", "a video with sound of at least 6 s, a video track and an audio track"));
        return;
    }
    const QString path = run.out("reversed.mp4");
    const QString sourcePath = QString::fromStdString(source->url());
    SelfTest::exportProject(*project, *run.media, movie(360, true), path);
    // The reading starts out with a length of 0, differences of 999 and no audio. If the export
    // cannot be opened, the length and audio fields keep those values.
    ReverseReading reading;
    const auto file = openFile(path);
    if (file) reading.length = file->duration();
    // The clip plays source 1–4 s backwards, so export time t shows about source time 4 − t: 0.02
    // s is compared with 3.97 s, and 2.95 s with 1.02 s. `forwards` compares the opening with 1.02
    // s, the picture an unreversed export would open on.
    reading.start = fullDiff(frameAt(path, 0.02, 160, 90), frameAt(sourcePath, 3.97, 160, 90));
    reading.end = fullDiff(frameAt(path, 2.95, 160, 90), frameAt(sourcePath, 1.02, 160, 90));
    reading.forwards = fullDiff(frameAt(path, 0.02, 160, 90), frameAt(sourcePath, 1.02, 160, 90));
    // Exactly one audio track counts; none or two leave this false.
    if (file)
        reading.audio = std::count_if(file->tracks().begin(), file->tracks().end(), [](const av::TrackInfo& t) {
                            return t.type == av::MediaType::audio;
                        }) == 1;
    SelfTest::log(reverseLine(reading));
    run.verdict.join(reversePasses(reading));
}

// The range runs from 1 to 2.5 s, so a range-only export should last about 1.5 s. The length is
// that of the video track, so a sound track of a different length has no influence, and it stays 0
// when the file does not open.
void range(SelfTestRun& run) {
    const Project project = rangeProject(run.base);
    const QString path = run.out("range.mp4");
    SelfTest::exportProject(project, *run.media, movie(360, true, true), path);
    double length = 0;
    if (const auto file = openFile(path))
        if (const av::TrackInfo* video = file->firstTrack(av::MediaType::video)) length = video->timeRange.duration;
    const bool kept = rangeKept(project);
    // Uses the base project, while the other two tests need the marker and range of the range
    // project.
    const bool opensOld = opensWithoutMarkers(run.base);
    const bool snaps = markerSnaps(project);
    SelfTest::log(rangeLine(length, kept, opensOld, snaps));
    run.verdict.join(rangePasses(length, kept, opensOld, snaps));
}

}  // namespace

// Names are the keys of the table and must match the run order, or the entry is not added. The
// three loudness checks share a tag, so the file name in their names keeps them apart. The needs
// lists are empty because checks that depend on certain media look for them in their own bodies
// and write a skip line.
void addSoundExportChecks(CheckTable& table) {
    table.add({"DUCK", "DUCK", "exports the main project with A2 ducked under A1 and lists A1's spans of sound", {},
               inOneTurn(duck)});
    table.add({"LOUDNESS loud_14.wav", "LOUDNESS", "the main project levelled to -14 LUFS as WAV", {},
               inOneTurn(loudPlain)});
    table.add({"LOUDNESS loud_burst.wav", "LOUDNESS",
               "a quiet bed with a loud burst levelled as WAV under the limiter, after its plain-gain figure", {},
               inOneTurn([](SelfTestRun& run) { loudBurst(run, Format::wav); })});
    table.add({"LOUDNESS loud_burst.mp4", "LOUDNESS", "the burst levelled as MP4 under the limiter", {},
               inOneTurn([](SelfTestRun& run) { loudBurst(run, Format::mp4); })});
    table.add({"AUDIO SCRUB", "AUDIO SCRUB", "the scrub mix renders, sounds at 1.5 s and is silent past the end", {},
               inOneTurn(audioScrub)});
    table.add({"METERS", "METERS", "the meters light and clip on a hot mix and fall to the floor on stop", {},
               inOneTurn(meters)});
    table.add({"HDR", "HDR",
               "an HLG sequence exports tagged HLG with its levels kept and SDR white at reference white; "
               "the same project as SDR exports tagged Rec. 709",
               {}, inOneTurn(hdr)});
    table.add({"FREEZE", "FREEZE", "a 2 s hold at 1 s cuts, holds and moves the rest; the export is still, then moves",
               {}, inOneTurn(freeze)});
    table.add({"REVERSE", "REVERSE", "a reversed picture-and-sound pair exports backwards with its sound", {},
               inOneTurn(reverse)});
    table.add({"RANGE", "RANGE", "a range-only export lasts the range; markers and the range survive the coding", {},
               inOneTurn(range)});
}

}  // namespace qf::diagnostics
