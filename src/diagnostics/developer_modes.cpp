// The benchmarks and the voice-enhancer check: numbers for a person to read,
// without a verdict.

#include <chrono>
#include <cmath>
#include <numbers>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "analysis/audio_enhancer.h"
#include "diagnostics/format_check.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "editor/render_inputs.h"
#include "analysis/subject_mattes.h"
#include "media/media_store.h"
#include "platform/av/audio_reader.h"
#include "render/composition/composition_builder.h"
#include "render/compositor/timeline_renderer.h"
#include "source/reverse_audio.h"
#include "source/reverse_frames.h"
#include "source/source_color.h"
#include "speech/transcripts.h"

namespace qf {

using diagnostics::formatted;

namespace {

// Reads the time since the clock was started and leaves it running, so a second call gives a
// larger figure.
double seconds(QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e9; }

// Points into the store's own table, null for an unknown id. Callers look it up again after a wait
// instead of keeping an earlier pointer.
const MediaRuntime* runtimeOf(const MediaStore& media, const Uuid& id) {
    const auto it = media.runtimes().find(id);
    return it == media.runtimes().end() ? nullptr : &it->second;
}

}  // namespace

// Times two things for each file: making the reversed sound, if it has sound, and fetching frames
// from the end backwards, if it has any. A file that can't be opened is logged and the next one
// follows.
void SelfTest::reverseBench(const QStringList& files) {
    if (files.isEmpty()) return;
    MediaStore media;
    for (const QString& file : files) {
        const std::string name = QFileInfo(file).fileName().toStdString();
        const auto asset = diagnostics::importAndWait(media, file);
        if (!asset) {
            log("RBENCH can't open " + name);
            continue;
        }
        if (asset->hasAudio || asset->kind == MediaKind::audio) {
            // A reversed copy left by an earlier run would be picked up from the cache and the
            // time would say nothing, so it goes first.
            QFile::remove(Reverser::folder() + "/" + ReverseAudio::cacheName(QString::fromStdString(asset->url())) +
                          ".wav");
            QElapsedTimer clock;
            clock.start();
            media.prepareReversedAudio(asset->id);
            // Reversal runs in the background and is given ten times the sound's length plus two
            // minutes: 420 s for a 30 s file. If that runs out the line is still logged, with
            // ready=no when there is no reversed sound.
            diagnostics::waitUntil([&] { return !media.reverseRunning(asset->id); },
                                   static_cast<int>((10 * asset->duration + 120) * 1000));
            const MediaRuntime* runtime = runtimeOf(media, asset->id);
            log(formatted("RBENCH %s %.1fs long: sound reversed in %.2fs (ready=%s)", name.c_str(), asset->duration,
                          seconds(clock), runtime && runtime->reversedAudio ? "yes" : "no"));
        }
        const MediaRuntime* runtime = runtimeOf(media, asset->id);
        const auto frames = runtime ? runtime->reverseFrames() : nullptr;
        // Without a source of reverse frames, as for a file of sound alone, there is nothing more
        // to time.
        if (!frames) continue;
        for (int limit : {1920, 3840}) {
            const double rate = std::max(asset->fps, 24.0);
            // Covers at most the last 6 s: 180 requests for a 10 s clip at 30 fps. The rate is
            // held at 24 or above, so a very slow clip is asked for more frames than it has.
            const int count = static_cast<int>(rate * std::min(asset->duration, 6.0));
            QElapsedTimer clock;
            clock.start();
            int returned = 0;
            // Steps back from the very end, one frame length at a time, the order in which reverse
            // playback asks.
            for (int j = 0; j < count; ++j)
                if (frames->frameBefore(asset->duration - j / rate, limit)) ++returned;
            // The speed counts requests, not frames returned, so read it together with the
            // returned/count pair. The small floor keeps a clock reading of zero from dividing.
            log(formatted("RBENCH %s backwards at %d px: %d/%d frames, %.0f fps (needs %.0f)", name.c_str(), limit,
                          returned, count, count / std::max(seconds(clock), 1e-9), asset->fps));
        }
    }
}

namespace {

// The viewer's render size: the long side at most 1920, both sides even.
QSize benchSize(int w, int h) {
    // Shrinks but never enlarges. 3840 × 2160 has a scale of 0.5 and gives 1920 × 1080. Rounding
    // half the side and doubling makes it even, so 853 becomes 854, and neither side drops below
    // 2.
    const double s = std::min(1920.0 / std::max(w, h), 1.0);
    return {std::max(static_cast<int>(std::round(s * w * 0.5)) * 2, 2),
            std::max(static_cast<int>(std::round(s * h * 0.5)) * 2, 2)};
}

struct Timing {
    int frames = 0;
    double seconds = 0;
    QSize size;
};

// Every frame of the composition path over `length` seconds, as fast as it
// comes; none when nothing could be built.
std::optional<Timing> timeFrames(const Project& project, MediaStore& media, QSize size, double length) {
    // Building the composition and setting up the renderer happen before the clock starts; only
    // the frames are timed.
    const auto built = CompositionBuilder::build(project, renderInputs(media, Transcripts::shared(),
                                                                        SubjectMattes::shared()),
                                                 QSizeF(size), true, false, std::nullopt, false, false);
    if (!built) return std::nullopt;
    TimelineRenderer renderer(*built);
    Timing t{0, 0, size};
    const double step = 1.0 / project.fps;
    const double end = std::min(length, built->duration);
    QElapsedTimer clock;
    clock.start();
    // Times are multiplied out from k, so rounding does not build up over the run. The small
    // margin keeps a frame off the very end: 10 s at 60 fps gives 600 frames, not 601.
    for (int k = 0; k * step < end - 1e-9; ++k) {
        // A missing frame ends the run early. The result then holds the frames so far, possibly
        // zero, and is still returned.
        if (!renderer.frame(k * step)) break;
        ++t.frames;
    }
    // Never zero, because callers divide by it.
    t.seconds = std::max(clock.nsecsElapsed() / 1e9, 1e-9);
    return t;
}

// An asset without a runtime is described as standard colour.
std::string colourName(const MediaStore& media, const Uuid& id) {
    const MediaRuntime* runtime = runtimeOf(media, id);
    return FormatCheck::colourText(runtime ? runtime->sourceColor : SourceColor::standard());
}

}  // namespace

// Times a plain timeline and then a heavy one, using two clips picked from the folder. Both are
// built from the same imported assets and rendered at the same size, so the two speeds can be
// compared directly.
void SelfTest::bench(const QString& folder) {
    diagnostics::loadBaseVideo();
    MediaStore media;
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::NoSort);
    // Sorted by the bytes of the UTF-8 names, so which clips are picked depends on the names and
    // not on the order the file system lists them in.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.toStdString() < b.toStdString();
    });
    std::vector<MediaAsset> assets;
    // Entries that can't be imported are passed over without a line.
    for (const QString& n : names)
        if (auto a = diagnostics::importAndWait(media, dir.filePath(n))) assets.push_back(*a);
    // Both point into assets, which must not grow or move from here on.
    const MediaAsset* fast = nullptr;
    const MediaAsset* slow = nullptr;
    // The frame rate alone decides: the first clip above 50 fps is the fast one, the first below
    // 50 the slow one, and one at exactly 50 is neither.
    for (const MediaAsset& a : assets)
        if (!fast && a.fps > 50) fast = &a;
    for (const MediaAsset& a : assets)
        if (!slow && a.fps < 50) slow = &a;
    if (!fast || !slow) {
        log("BENCH needs a 4K60 and a 4K30 clip");
        return;
    }
    for (bool heavy : {false, true}) {
        Project p;
        p.width = 3840;
        p.height = 2160;
        p.fps = 60;
        p.assets = CowVector<MediaAsset>(assets);
        Clip a{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = fast->id, .start = 0,
               .duration = 10};
        std::vector<Clip> clips;
        if (heavy) {
            ColorGrade grade;
            grade.look = "Teal and orange";
            grade.exposure = 0.3;
            grade.midtones = WheelPoint{0.4, -0.2};
            // Has to be set before the clip is copied into the list below, since later changes to
            // a would not reach the project.
            a.grade = grade;
            // Relies on a new project starting with at least two video tracks; only the title's
            // track is added.
            Clip b{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .assetID = slow->id, .start = 0,
                   .duration = 10};
            b.fadeIn = 1;
            b.transform = ClipTransform{.scale = 0.45, .x = 0.22, .y = -0.2};
            const Uuid titleTrack = p.addTrack(TrackKind::video);
            Clip c{.trackID = titleTrack, .kind = ClipKind::text, .start = 0, .duration = 10};
            c.text.string = "Benchmark";
            clips = {a, b, c};
        } else {
            clips = {a};
        }
        p.clips = CowVector<Clip>(std::move(clips));
        const QSize size = benchSize(p.width, p.height);
        // A timeline that can't be built leaves no line.
        if (const auto t = timeFrames(p, media, size, 10))
            log(formatted("BENCH %s: %d frames at %dx%d in %.2fs = %.0f fps (playback needs 60)",
                          heavy ? "4K60 graded + 4K30 picture-in-picture + text" : "single 4K60 clip", t->frames,
                          size.width(), size.height(), t->seconds, t->frames / t->seconds));
    }
}

// Times each file alone and then with a smaller copy of itself on top, in a project of the file's
// own size and frame rate. The speed to reach is therefore the file's own rate.
void SelfTest::benchFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    diagnostics::loadBaseVideo();
    MediaStore media;
    for (const QString& file : files) {
        const auto asset = diagnostics::importAndWait(media, file);
        if (!asset) {
            log("BENCH can't open " + QFileInfo(file).fileName().toStdString());
            continue;
        }
        const std::string colour = colourName(media, asset->id);
        // A file with no usable rate, such as a still, is timed at 30 fps.
        const double rate = asset->fps > 1 ? asset->fps : 30;
        const double length = std::min(asset->duration, 8.0);
        // The copy starts up to 1 s later in the source, so the two layers need different frames
        // at the same moment and one decoded frame can't serve both. A 10 s file gives 1 s, a 2 s
        // file 0.5 s.
        const double offset = std::min(asset->duration * 0.25, 1.0);
        const QSize size = benchSize(asset->width, asset->height);
        for (int count : {1, 2}) {
            Project p;
            p.width = asset->width;
            p.height = asset->height;
            p.fps = rate;
            p.assets = CowVector<MediaAsset>{*asset};
            std::vector<Clip> clips{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video,
                                         .assetID = asset->id, .start = 0, .duration = length}};
            if (count == 2) {
                Clip copy{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .assetID = asset->id, .start = 0,
                          .duration = length, .sourceStart = offset};
                copy.transform = ClipTransform{.scale = 0.45, .x = 0.22, .y = -0.2};
                clips.push_back(copy);
            }
            p.clips = CowVector<Clip>(std::move(clips));
            const auto t = timeFrames(p, media, size, length);
            if (!t) {
                log("BENCH " + asset->name + ": no composition");
                continue;
            }
            log(formatted("BENCH %s (%s, %dx%d %.0ffps) %s: %d frames at %dx%d in %.2fs = %.0f fps (needs %.0f)",
                          asset->name.c_str(), colour.c_str(), asset->width, asset->height, rate,
                          count == 1 ? "alone" : "with a picture-in-picture copy", t->frames, size.width(),
                          size.height(), t->seconds, t->frames / t->seconds, rate));
        }
    }
}

namespace {

// One channel at 48 kHz, the sound of a file; empty when it has none.
std::vector<float> monoSamples(const QString& path) {
    // A file that can't be opened, has no sound track or gives no reader ends in the same empty
    // result, which level and bandLevel turn into their floor of -120 dB.
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return {};
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return {};
    // Everything is converted to one rate and one channel, because bandLevel's filter is worked
    // out for 48 kHz and the levels of different files are subtracted from each other.
    auto reader = av::AudioReader::open(file, track->index, av::TimeRange::toEnd(0),
                                        {av::SampleFormat::float32, 48000, 1});
    if (!reader) return {};
    std::vector<float> out;
    av::AudioBuffer block;
    while (reader->next(block)) out.insert(out.end(), block.floats(), block.floats() + block.frames);
    return out;
}

// Mean power in dB: a steady 0.5 gives about -6 dB. The added 1e-12 keeps the logarithm finite, so
// silence and an empty sound both read -120.
double level(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return 10 * std::log10((x.empty() ? 0 : sum / x.size()) + 1e-12);
}

// The cookbook band-pass (0 dB at its centre, Q 1.41) at 48 kHz; the total
// energy in the band in dB, −120 for nothing.
double bandLevel(const std::vector<float>& x, double f) {
    const double w = 2 * std::numbers::pi * f / 48000;
    // 2.82 is twice the Q of 1.41.
    const double alpha = std::sin(w) / 2.82;
    const double b0 = alpha / (1 + alpha), b2 = -alpha / (1 + alpha);
    // a1 already carries its sign, so the loop adds it and subtracts a2. The filter's middle input
    // coefficient is zero, which is why x1 is only stored there and not used in the sum.
    const double a1 = 2 * std::cos(w) / (1 + alpha), a2 = (1 - alpha) / (1 + alpha);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
    for (float v : x) {
        const double y = b0 * v + b2 * x2 + a1 * y1 - a2 * y2;
        // The older value has to be moved on before the newer one overwrites it, for input and
        // output alike.
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        sum += y * y;
    }
    // The energy is summed, not averaged, so it grows with length; differences mean something only
    // between sounds of about the same length.
    return 10 * std::log10(sum + 1e-12);
}

}  // namespace

// Measures the enhancer twice: first its two stems against the original sound, then a whole
// exported timeline with voice isolation on against the same timeline with it off. Only the second
// part uses the amount.
void SelfTest::enhanceCheck(const QString& file, double amount) {
    MediaStore media;
    // Has to be in place before the enhanced sound is asked for below.
    media.setEnhancer(&AudioEnhancer::render);
    const auto asset = diagnostics::importAndWait(media, file);
    if (!asset) {
        log("ENHANCE CHECK can't import " + file.toStdString());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    media.prepareEnhancedAudio(asset->id);
    // Allows twenty times the sound's length plus five minutes: 1500 s for a 60 s file. The
    // measuring goes on even if that runs out.
    diagnostics::waitUntil([&] { return !media.enhanceRunning(asset->id); },
                           static_cast<int>((20 * asset->duration + 300) * 1000), 50);
    const AudioEnhancer::Stems stems = AudioEnhancer::stems(QString::fromStdString(asset->path));
    log(formatted("ENHANCE CHECK made in %.1fs for %.1fs", seconds(clock), asset->duration));
    const auto source = monoSamples(file);
    const std::vector<float> stem[2] = {monoSamples(stems.voice), monoSamples(stems.rest)};
    const char* names[2] = {"voice", "rest"};
    std::string line = "ENHANCE CHECK level vs original: ";
    // Levels are relative to the original: -6 dB means about half its amplitude, and a drop of
    // many tens of dB can mean that a stem is missing.
    for (int i = 0; i < 2; ++i)
        line += (i ? ", " : "") + formatted("%s %+.1f dB", names[i], level(stem[i]) - level(source));
    log(line);
    for (double f : {100.0, 150.0, 300.0, 800.0, 3000.0, 8000.0}) {
        // The original's band energy is worked out once and serves both stems.
        const double t = bandLevel(source, f);
        std::string bandLine = formatted("ENHANCE CHECK %5.0f Hz vs original: ", f);
        for (int i = 0; i < 2; ++i)
            bandLine += (i ? "  " : "") + formatted("%s %+.1f", names[i], bandLevel(stem[i], f) - t);
        log(bandLine);
    }
    Project p;
    p.assets = CowVector<MediaAsset>{*asset};
    Clip clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset->id, .start = 0,
              .duration = asset->duration};
    p.clips = CowVector<Clip>{clip};
    ExportSettings settings;
    settings.format = ExportSettings::Format::wav;
    const QString offFile = QDir::temp().filePath("enhance-check-off.wav");
    const QString onFile = QDir::temp().filePath("enhance-check-on.wav");
    // What an earlier run left under these names is never measured as this
    // run's: an export that fails leaves no file, and the lines show nothing.
    QFile::remove(offFile);
    QFile::remove(onFile);
    exportProject(p, media, settings, offFile);
    // The project holds its own copy of the clip, so the setting takes effect only once the clip
    // list is replaced below. The first export has to be finished by then, as it is the one
    // without isolation.
    clip.voiceIsolation = VoiceIsolation{true, amount};
    p.clips = CowVector<Clip>{clip};
    exportProject(p, media, settings, onFile);
    const auto off = monoSamples(offFile), on = monoSamples(onFile);
    // Positive means the isolation made the mix louder. An export without sound counts as -120 dB,
    // so if only the second one failed the figure is a huge drop.
    log(formatted("ENHANCE CHECK timeline, on vs off: level %+.1f dB", level(on) - level(off)));
    for (double f : {150.0, 800.0, 3000.0, 8000.0})
        log(formatted("ENHANCE CHECK timeline %5.0f Hz on vs off: %+.1f dB", f, bandLevel(on, f) - bandLevel(off, f)));
    // The two exports stay in the temporary folder to be listened to, until the next run removes
    // them.
    log("ENHANCE CHECK files: " + offFile.toStdString() + " " + onFile.toStdString());
}

}  // namespace qf
