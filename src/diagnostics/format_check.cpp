/*
 * Takes media files through import, composed playback, reversed playback, still grabbing and MP4
 * export, and logs how each stage went. A stage's picture is reduced to six pixel samples; for a
 * file whose name marks it as a pattern clip these are measured against fixed reference colours,
 * and for other files having a picture is enough. The check of one file uses its own MediaStore
 * and a one-clip project that the stages share. A failed import or export ends that file's check,
 * while a missing frame is logged and the next stage goes on. The run then imports the files again
 * into one store, lays the videos end to end, samples each and saves that project.
 */
#include "diagnostics/format_check.h"

#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/editor_model.h"
#include "editor/saved_document.h"
#include "export/exporter.h"
#include "media/media_store.h"
#include "platform/av/frame_generator.h"
#include "render/composition/composition_builder.h"
#include "render/compositor/timeline_renderer.h"
#include "diagnostics/self_test.h"
#include "editor/render_inputs.h"
#include "analysis/subject_mattes.h"
#include "speech/transcripts.h"
#include "source/source_color.h"

namespace qf {

using diagnostics::formatted;

const std::array<FormatCheck::Sample, 6>& FormatCheck::referenceColours() {
    // The order matters: worstDeviation pairs entry i with the sample taken at column i, so these
    // follow the bars from left to right.
    static const std::array<Sample, 6> colours{
        {{118, 118, 118}, {235, 235, 235}, {200, 40, 40}, {40, 170, 60}, {40, 60, 200}, {224, 172, 105}}};
    return colours;
}

bool FormatCheck::hasPatternPrefix(const QString& name) {
    for (const char* prefix : {"sdr_", "hlg_", "pq_", "applelog_"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseSensitive)) return true;
    return false;
}

std::array<int, 6> FormatCheck::sampleColumns(int width) {
    std::array<int, 6> x{};
    // The middle of bar k, each bar being a sixth of the width. A width of 1920 gives 160, 480,
    // 800, 1120, 1440 and 1760. Multiplying before dividing keeps the rounding error under one
    // pixel.
    for (int k = 0; k < 6; ++k) x[k] = width * (2 * k + 1) / 12;
    return x;
}

// The product comes first because 3 / 10 in integers would be 0; a height of 1080 gives row 324.
int FormatCheck::sampleRow(int height) { return 3 * height / 10; }

std::optional<std::vector<FormatCheck::Sample>> FormatCheck::sample(const image::Frame& picture) {
    // The byte steps below assume four one-byte channels per pixel, and an empty picture has no
    // row to point into.
    if (picture.empty() || picture.format() != image::PixelFormat::bgra8) return std::nullopt;
    const std::uint8_t* row = picture.row(sampleRow(picture.height()));
    std::vector<Sample> out;
    for (int x : sampleColumns(picture.width())) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        // Memory holds blue, green, red, so the bytes are turned round to match the order of the
        // reference colours.
        out.push_back({p[2], p[1], p[0]});
    }
    return out;
}

int FormatCheck::worstDeviation(const std::vector<Sample>& samples) {
    int worst = 0;
    // The shorter list sets the bound. An empty list would give 0, the same as a perfect match, so
    // a missing frame has to be told apart before this is called.
    for (std::size_t i = 0; i < std::min(samples.size(), referenceColours().size()); ++i)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(samples[i][c] - referenceColours()[i][c]));
    return worst;
}

std::string FormatCheck::sampleText(const std::vector<Sample>& samples) {
    std::string out;
    for (const Sample& s : samples)
        out += (out.empty() ? "" : "  ") + formatted("%d,%d,%d", s[0], s[1], s[2]);
    return out;
}

double FormatCheck::snappedRate(double fps) {
    // Written as a negation so that a NaN rate also ends up at 30.
    if (!(fps > 1)) return 30;
    const auto& rates = EditorModel::frameRates();
    double best = rates.front();
    // The comparison is strict, so of two equally near rates the one listed first stays; keeping
    // the lower on a tie depends on the list being in ascending order.
    for (double r : rates)
        if (std::abs(r - fps) < std::abs(best - fps)) best = r;
    return best;
}

std::string FormatCheck::matrixText(const av::Matrix3& m) {
    std::string out;
    for (const auto& row : m)
        out += (out.empty() ? "" : " | ") + formatted("%.4f %.4f %.4f", row[0], row[1], row[2]);
    return out;
}

std::string FormatCheck::soundCode(const std::string& codec) {
    // A prefix test: pcm_s16le and pcm_f32le both give "lpcm". The ids in the table below must
    // match whole, which is why mp3 and mp3float have an entry each.
    if (codec.rfind("pcm_", 0) == 0) return "lpcm";
    static const std::pair<const char*, const char*> codes[] = {
        {"aac", "aac "}, {"alac", "alac"}, {"mp3", ".mp3"}, {"mp3float", ".mp3"}, {"ac3", "ac-3"},
        {"eac3", "ec-3"}, {"opus", "opus"}, {"flac", "flac"}, {"vorbis", "vorb"}};
    for (const auto& [id, code] : codes)
        if (codec == id) return code;
    return "?";
}

std::optional<std::vector<FormatCheck::Sample>> FormatCheck::frame(const Project& project, MediaStore& media,
                                                                    double at) {
    const auto built = CompositionBuilder::build(project, renderInputs(media, Transcripts::shared(),
                                                                        SubjectMattes::shared()),
                                                 QSizeF(project.width, project.height), true, false, std::nullopt,
                                                 false, false);
    if (!built) return std::nullopt;
    // The first frame at or after the time, as a forward read from the
    // start would give it.
    const double step = 1.0 / project.fps;
    // A frame up to a millisecond early still counts, and the 1e-9 stops rounding noise from
    // pushing an exact frame number up to the next. At 30 fps a time of 0.5 gives 0.499 × 30 =
    // 14.97, so frame 15, at 0.5 s.
    const double first = std::ceil((at - 0.001) / step - 1e-9) * step;
    // The end is exclusive: a composition of 0.4 s has no frame for 0.5 s and yields none.
    if (first >= built->duration) return std::nullopt;
    TimelineRenderer renderer(*built);
    const auto composed = renderer.frame(std::max(0.0, first));
    if (!composed) return std::nullopt;
    return sample(composed->frame);
}

std::string FormatCheck::colourText(const SourceColor& c) {
    switch (c.kind()) {
    case SourceColor::Kind::standard: return "standard";
    case SourceColor::Kind::hlg: return "hlg";
    case SourceColor::Kind::pq: return "pq";
    case SourceColor::Kind::appleLog: return "appleLog";
    case SourceColor::Kind::appleLog2: return "appleLog2";
    case SourceColor::Kind::camera:
        return "camera(" + std::string(SourceColor::rawValue(c.log())) + ", " + diagnostics::number(c.exposure()) +
               ")";
    }
    return "standard";
}

namespace {

// A negative track index means there is no sound. AAC stereo at 48 kHz reads "aac  2ch 48000Hz",
// with two spaces because the code itself is padded to four characters.
std::string soundText(const MediaStore& media, const Uuid& id) {
    const auto it = media.runtimes().find(id);
    if (it == media.runtimes().end() || !it->second.file || it->second.audioTrack < 0) return "none";
    const av::TrackInfo* track = it->second.file->track(it->second.audioTrack);
    if (!track) return "none";
    return FormatCheck::soundCode(track->codec) + " " + std::to_string(track->channels) + "ch " +
           std::to_string(track->sampleRate) + "Hz";
}

// A frame grabbed from a movie file with no tolerance, its values rounded to
// the nearest, waited for.
av::FramePtr grab(const std::shared_ptr<const av::MediaFile>& file, double at) {
    // An export that could not be opened arrives here as null and is treated like a frame that
    // could not be read.
    if (!file) return nullptr;
    av::FrameGenerator::Settings settings;
    settings.toleranceBefore = 0.0;
    settings.toleranceAfter = 0.0;
    settings.exactRounding = true;
    av::FrameGenerator generator(file, settings);
    double actual = 0;
    std::string error;
    return generator.generate(at, &actual, &error);
}

}  // namespace

void FormatCheck::check(const QString& file, const QString& outDir) {
    const QString name = QFileInfo(file).fileName();
    const std::string n = name.toStdString();
    MediaStore media;
    QElapsedTimer clock;
    clock.start();
    const auto asset = diagnostics::importAndWait(media, file);
    if (!asset) {
        log("FORMAT " + n + ": IMPORT FAILED");
        return;
    }
    const auto runtime = media.runtimes().find(asset->id);
    // Without a runtime entry the colour is logged as standard, and the preview stage further down
    // is skipped.
    const SourceColor colour =
        runtime == media.runtimes().end() ? SourceColor::standard() : runtime->second.sourceColor;
    log(formatted("FORMAT %s: imported in %.2fs as %s %dx%d %.3f fps %.2fs, audio %s%s, colour %s", n.c_str(),
                  clock.elapsed() / 1000.0, asset->kind == MediaKind::video ? "video" : "audio", asset->width,
                  asset->height, asset->fps, asset->duration, soundText(media, asset->id).c_str(),
                  asset->playablePath ? " (converted with ffmpeg)" : "", FormatCheck::colourText(colour).c_str()));
    // A sound file is finished once its import line is logged, since the later stages need
    // pictures.
    if (asset->kind != MediaKind::video) return;

    // One clip at the file's own size and nearest sequence rate. It lasts at most 1.5 s, which
    // covers the 0.5 s where playback and export are sampled and bounds the export work. It relies
    // on a default Project having a video track.
    Project project;
    project.width = asset->width;
    project.height = asset->height;
    project.fps = snappedRate(asset->fps);
    project.assets = CowVector<MediaAsset>{*asset};
    project.clips = CowVector<Clip>{Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::video,
                                         .assetID = asset->id, .start = 0,
                                         .duration = std::min(asset->duration, 1.5)}};
    const bool pattern = hasPatternPrefix(name);
    // The deviation is logged as a number without a limit, so judging it is left to whoever reads
    // the log.
    const auto report = [&](const std::string& label, const std::optional<std::vector<Sample>>& samples) {
        if (!samples) log("FORMAT " + n + ": " + label + " NO FRAME");
        else if (!pattern) log("FORMAT " + n + ": " + label + " frame ok");
        else
            log("FORMAT " + n + ": " + label + " worst off by " + std::to_string(worstDeviation(*samples)) + "  [" +
                sampleText(*samples) + "]");
    };
    report("playback", frame(project, media, 0.5));
    Project reversed = project;
    {
        // The clip list is taken out, changed and put back in the copy; the original project stays
        // forward, and the export below uses it.
        std::vector<Clip> clips = reversed.clips.toVector();
        clips[0].reversed = true;
        reversed.clips = CowVector<Clip>(std::move(clips));
    }
    report("reversed", frame(reversed, media, 0.5));

    if (runtime != media.runtimes().end()) {
        // The second time is 60% into the file but at most one second: a 1.2 s file is read at
        // 0.72 s, a 5 s file at 1.0 s.
        for (double t : {0.2, std::min(0.6 * asset->duration, 1.0)}) {
            av::FramePtr image;
            if (auto grabber = runtime->second.viewerGenerator()) {
                // The grabber answers through a callback, which this turns into a bounded wait.
                // Without an answer the image stays null and the report says NO FRAME. The inner
                // callback holds its own copy of done, because it may run after the outer lambda
                // has returned.
                auto answer = diagnostics::awaitAnswer<av::FramePtr>(
                    [&](std::function<void(av::FramePtr)> done) {
                        grabber->generateCGImageAsynchronously(
                            t, [done](av::FramePtr picture, double, std::optional<std::string>) { done(picture); });
                    },
                    60000);
                if (answer) image = *answer;
            }
            const std::string size =
                image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : std::string();
            report(formatted("preview at %.1fs %s", t, size.c_str()),
                   image ? sample(image->picture()) : std::nullopt);
        }
    }

    // Just the last suffix is replaced, so bars.v2.mov becomes bars.v2.mp4.
    const QString out = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + ".mp4");
    ExportSettings settings;
    Exporter exporter;
    exporter.start(project, renderInputs(media, Transcripts::shared(), SubjectMattes::shared()), settings,
                   out.toStdString());
    using Kind = Exporter::State::Kind;
    // The time allowed grows with the project: 1.5 s gives (15 + 120) × 1000 = 135000 ms, polled
    // at 50 ms.
    if (!diagnostics::waitUntil([&] { return exporter.state().kind != Kind::running; },
                                static_cast<int>((10 * project.duration() + 120) * 1000), 50)) {
        // After a timeout the job is cancelled and given up to 30 s to stop before the exporter
        // goes out of scope. The log says failed and timed out whatever state it ends in.
        if (ExportJob* job = exporter.job()) job->cancel();
        diagnostics::waitUntil([&] { return exporter.state().kind != Kind::running; }, 30000, 50);
        log("FORMAT " + n + ": EXPORT FAILED " + SelfTest::stateText(int(Kind::failed), "timed out"));
        return;
    }
    // Leaving the running state is not success in itself; any end other than done is logged with
    // its own state and message.
    if (exporter.state().kind != Kind::done) {
        log("FORMAT " + n + ": EXPORT FAILED " +
            SelfTest::stateText(int(exporter.state().kind), exporter.state().message));
        return;
    }
    // The movie is read back from disk, so the samples cover encoding and decoding too. If it
    // cannot be opened, the label shows 0.00s.
    const auto written = av::MediaFile::open(out.toStdString());
    const auto picture = grab(written, 0.5);
    report(formatted("export (%.2fs)", written ? written->duration() : 0.0),
           picture ? sample(picture->picture()) : std::nullopt);
}

void FormatCheck::run(const QString& outDir, const QStringList& files) {
    diagnostics::loadBaseVideo();
    QDir().mkpath(outDir);
    log("FORMAT matrix Rec.2020 to 709: " + matrixText(SourceColor::rec2020To709()));
    log("FORMAT matrix Wide Gamut to 709: " + matrixText(SourceColor::wideGamutTo709()));
    for (const QString& file : files) check(file, outDir);

    // The stores used by check ended with their calls, so the files are imported again. One that
    // fails is left out here, its failure having been logged by check.
    MediaStore media;
    Project project;
    for (const QString& file : files)
        if (const auto asset = diagnostics::importAndWait(media, file)) {
            std::vector<MediaAsset> assets = project.assets.toVector();
            assets.push_back(*asset);
            project.assets = CowVector<MediaAsset>(std::move(assets));
        }
    std::vector<Clip> clips;
    // The running start time of the next clip. Files of 5, 1.2 and 3 s get lengths 2, 1.2 and 2
    // and start at 0, 2 and 3.2.
    double at = 0;
    for (const MediaAsset& a : project.assets) {
        if (a.kind != MediaKind::video) continue;
        const double length = std::min(a.duration, 2.0);
        clips.push_back(Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                             .start = at, .duration = length});
        at += length;
    }
    project.clips = CowVector<Clip>(clips);
    for (const Clip& clip : clips) {
        std::string name = "?";
        for (const MediaAsset& a : project.assets)
            if (a.id == clip.assetID) {
                name = a.name;
                break;
            }
        // One second in is the middle of a full two-second clip, well away from the cuts.
        const auto samples = frame(project, media, clip.start + 1);
        std::string line = "FORMAT mixed timeline, " + name + ": ";
        if (!samples) line += "NO FRAME";
        else if (hasPatternPrefix(QString::fromStdString(name)))
            line += "worst off by " + std::to_string(worstDeviation(*samples)) + "  [" + sampleText(*samples) + "]";
        else line += "frame ok";
        log(line);
    }
    SavedDocument document;
    document.project = project;
    // QSaveFile puts the file in place at commit, so an interrupted write leaves an earlier
    // formats.room as it was.
    QSaveFile f(QDir(outDir).filePath("formats.room"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(document.encodeCompact());
        f.commit();
    }
}

}  // namespace qf
