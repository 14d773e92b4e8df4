// Exports 60 s of a 1080p two-track edit to H.264: two sources with their
// sound cut together with a one-second dissolve, a look on both clips and a
// title over everything, at the H.264 High bit rate (12,441,600 bit/s, key
// frames every 2 s, AAC 256 kbit/s, fast start). Two peers do the same work
// with the same encoder settings: `melt` rendering an MLT XML of the edit
// (luma dissolve, lut3d with the same baked look, drawtext), and the ffmpeg
// program with one filter graph (xfade, lut3d, drawtext). A third peer is the
// encoder alone: the ffmpeg program encoding our already-rendered frames from
// a raw file with the same settings, so the ratio is what rendering adds.

#include <algorithm>
#include <cstdio>
#include <optional>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "edit_sources.h"
#include "export/exporter.h"
#include "platform/core/allocator.h"
#include "ffmpeg_peer.h"
#include "render/composition/composition_inputs.h"
#include "render/grade_baking.h"
#include "render/looks.h"

namespace qf {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kFps = 30;
constexpr double kLength = 60;
constexpr double kCut = 30;
constexpr int kMeltThreads = 4;
// Turns our export and the encoder alone take: slow stretches of a shared
// machine last minutes, so that each side has its best time at least once.
constexpr int kRounds = 5;

struct Edit {
    MediaStore store;
    Project project;
    ColorGrade grade;
    QString a, b, cube;
};

bool makeSources(Edit& e, const QString& folder) {
    e.a = folder + "/a.mp4";
    e.b = folder + "/b.mp4";
    const double sourceLength = kCut + 2;
    for (const auto& [path, source, hz] : {std::tuple{e.a, QString("testsrc2"), 440}, std::tuple{e.b, QString("testsrc"), 660}}) {
        const QString picture = QString("%1=size=%2x%3:rate=30:duration=%4").arg(source).arg(kWidth).arg(kHeight).arg(sourceLength);
        const QString sound = QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(hz).arg(sourceLength);
        if (!bench::runFfmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-ac", "2", "-c:v", "libx264",
                               "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", path})) {
            std::fprintf(stderr, "BENCH FAIL could not make %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool buildEdit(Edit& e, const QString& folder) {
    Project& p = e.project;
    p.width = kWidth;
    p.height = kHeight;
    p.fps = kFps;
    const auto first = bench::openSource(e.store, p, e.a), second = bench::openSource(e.store, p, e.b);
    if (!first || !second) return false;
    e.grade.look = std::string(BuiltInLook::all().front().name);
    const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id, a1 = p.audioTracks.get()[0].id;
    Clip one{.trackID = v1, .kind = ClipKind::video, .assetID = first->id, .start = 0, .duration = kCut};
    Clip two{.trackID = v1, .kind = ClipKind::video, .assetID = second->id, .start = kCut, .duration = kLength - kCut,
             .sourceStart = 1};
    one.grade = two.grade = e.grade;
    two.transitionIn = Transition{TransitionKind::dissolve, 1.0};
    Clip oneSound = one, twoSound = two;
    oneSound.id = Uuid::random(), twoSound.id = Uuid::random();
    oneSound.trackID = twoSound.trackID = a1;
    oneSound.kind = twoSound.kind = ClipKind::audio;
    oneSound.grade.reset(), twoSound.grade.reset(), twoSound.transitionIn.reset();
    oneSound.linkID = one.linkID = Uuid::random();
    twoSound.linkID = two.linkID = Uuid::random();
    Clip title{.trackID = v2, .kind = ClipKind::text, .start = 0, .duration = kLength};
    title.text.string = "Quillframe";
    p.clips = std::vector<Clip>{one, two, oneSound, twoSound, title};

    const auto cube = GradeBaker::cube(e.store.renderContext(), e.grade);
    e.cube = folder + "/look.cube";
    return cube && bench::writeCube(*cube, e.cube);
}

// Processor seconds (user and system) spent so far by this process, or by
// the child processes waited for.
double cpuSeconds(int who) {
    rusage use{};
    getrusage(who, &use);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Our export, as the queue runs it; milliseconds, or a negative number.
double exportOurs(Edit& e, const QString& out) {
    Exporter exporter;
    QEventLoop loop;
    QObject::connect(&exporter, &Exporter::stateChanged, &loop, [&] {
        if (exporter.state().kind != Exporter::State::Kind::running) loop.quit();
    });
    const double cpu = cpuSeconds(RUSAGE_SELF);
    const long faults = bench::pageFaults(RUSAGE_SELF);
    const auto start = bench::Clock::now();
    exporter.start(e.project, {e.store, e.store.renderContext(), {}, nullptr}, ExportSettings{}, out.toStdString());
    if (exporter.state().kind == Exporter::State::Kind::running) loop.exec();
    const double ms = bench::msSince(start);
    std::fprintf(stderr, "BENCH NOTE ours used %.1f processor seconds and took %ld page faults\n", cpuSeconds(RUSAGE_SELF) - cpu,
                 bench::pageFaults(RUSAGE_SELF) - faults);
    if (exporter.state().kind != Exporter::State::Kind::done) {
        std::fprintf(stderr, "BENCH FAIL our export: %s\n", exporter.state().message.c_str());
        return -1;
    }
    return ms;
}

// The encoder settings every side uses.
const long long kBitRate = 12441600;
const int kKeyInterval = 60;

double exportFfmpeg(const Edit& e, const QString& out) {
    const double half = 0.5;  // the dissolve is centred on the cut
    const QString graph =
        QString("[0:v]trim=0:%1,setpts=PTS-STARTPTS[a];[1:v]trim=start=%2:duration=%3,setpts=PTS-STARTPTS[b];"
                "[a][b]xfade=transition=fade:duration=1:offset=%4,lut3d=file=%5,"
                "drawtext=text=Quillframe:fontsize=110:fontcolor=white:x=(w-tw)/2:y=(h-th)/2,format=yuv420p[v];"
                "[0:a]atrim=0:%6,asetpts=PTS-STARTPTS[sa];[1:a]atrim=start=1:duration=%7,asetpts=PTS-STARTPTS[sb];"
                "[sa][sb]concat=n=2:v=0:a=1[s]")
            .arg(kCut + half)
            .arg(1 - half)
            .arg(kLength - kCut + half)
            .arg(kCut - half)
            .arg(e.cube)
            .arg(kCut)
            .arg(kLength - kCut);
    const auto start = bench::Clock::now();
    if (!bench::runFfmpeg({"-i", e.a, "-i", e.b, "-filter_complex", graph, "-map", "[v]", "-map", "[s]", "-c:v", "libx264",
                           "-profile:v", "high", "-b:v", QString::number(kBitRate), "-g", QString::number(kKeyInterval),
                           "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-c:a", "aac",
                           "-b:a", "256k", "-ar", "48000", "-movflags", "+faststart", out})) {
        std::fprintf(stderr, "BENCH FAIL the ffmpeg peer\n");
        return -1;
    }
    return bench::msSince(start);
}

// The frames and the sound our export rendered, as the encoder alone reads
// them: raw pictures and a WAV file.
struct Rendered {
    QString raw, sound;
};

// Takes them from our own file (not timed).
std::optional<Rendered> takeRendered(const QString& ours, const QString& folder) {
    Rendered r{folder + "/rendered.yuv", folder + "/rendered.wav"};
    if (!bench::runFfmpeg({"-i", ours, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", r.raw}) ||
        !bench::runFfmpeg({"-i", ours, "-map", "0:a", "-c:a", "pcm_f32le", r.sound})) {
        std::fprintf(stderr, "BENCH FAIL could not take the rendered frames\n");
        return std::nullopt;
    }
    return r;
}

// The encoder alone: the ffmpeg program encoding the frames our export
// rendered, read raw from a file, with the same libx264 and AAC settings.
// What is timed is reading them and encoding.
double encodeAlone(const Rendered& rendered, const QString& out) {
    const QString &raw = rendered.raw, &sound = rendered.sound;
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    const long faults = bench::pageFaults(RUSAGE_CHILDREN);
    const auto start = bench::Clock::now();
    const bool ok = bench::runFfmpeg({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
                                      "-r", QString::number(kFps), "-i", raw, "-i", sound, "-map", "0:v", "-map", "1:a",
                                      "-c:v", "libx264", "-profile:v", "high", "-b:v", QString::number(kBitRate), "-g",
                                      QString::number(kKeyInterval), "-color_primaries", "bt709", "-color_trc", "bt709",
                                      "-colorspace", "bt709", "-c:a", "aac", "-b:a", "256k", "-ar", "48000", "-movflags",
                                      "+faststart", out});
    const double ms = bench::msSince(start);
    std::fprintf(stderr, "BENCH NOTE the encoder alone used %.1f processor seconds and took %ld page faults\n",
                 cpuSeconds(RUSAGE_CHILDREN) - cpu, bench::pageFaults(RUSAGE_CHILDREN) - faults);
    if (!ok) {
        std::fprintf(stderr, "BENCH FAIL the encoder alone\n");
        return -1;
    }
    return ms;
}

double exportMelt(const Edit& e, const QString& folder, const QString& out) {
    if (QStandardPaths::findExecutable("melt").isEmpty()) {
        std::fprintf(stderr, "BENCH FAIL melt is not installed\n");
        return -1;
    }
    const int frames = static_cast<int>(kLength * kFps);
    const int cut = static_cast<int>(kCut * kFps);
    const int half = static_cast<int>(kFps / 2);
    // Two tracks overlapping by the dissolve's second, mixed by a luma
    // transition without a wipe file (a dissolve); the look and the title
    // over the whole tractor.
    const QString xml = QString(R"(<?xml version="1.0" encoding="utf-8"?>
<mlt>
  <profile width="%1" height="%2" frame_rate_num="30" frame_rate_den="1" progressive="1"
           sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="16" display_aspect_den="9" colorspace="709"/>
  <producer id="a"><property name="resource">%3</property></producer>
  <producer id="b"><property name="resource">%4</property></producer>
  <playlist id="t0"><entry producer="a" in="0" out="%5"/></playlist>
  <playlist id="t1"><blank length="%6"/><entry producer="b" in="%7" out="%8"/></playlist>
  <tractor id="edit" in="0" out="%9">
    <multitrack><track producer="t0"/><track producer="t1"/></multitrack>
    <transition mlt_service="luma" in="%6" out="%5"><property name="a_track">0</property><property name="b_track">1</property></transition>
    <transition mlt_service="mix" in="%6" out="%5"><property name="a_track">0</property><property name="b_track">1</property><property name="combine">1</property></transition>
    <filter mlt_service="avfilter.lut3d"><property name="av.file">%10</property></filter>
    <filter mlt_service="avfilter.drawtext"><property name="av.text">Quillframe</property><property name="av.fontsize">110</property>
      <property name="av.fontcolor">white</property><property name="av.x">(w-tw)/2</property><property name="av.y">(h-th)/2</property></filter>
  </tractor>
</mlt>
)")
                            .arg(kWidth)
                            .arg(kHeight)
                            .arg(e.a)
                            .arg(e.b)
                            .arg(cut + half - 1)
                            .arg(cut - half)
                            .arg(half)
                            .arg(half + (frames - cut + half) - 1)
                            .arg(frames - 1)
                            .arg(e.cube);
    const QString mltPath = folder + "/edit.mlt";
    QFile f(mltPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0) return -1;
    f.close();
    QProcess melt;
    melt.setProcessChannelMode(QProcess::MergedChannels);
    const auto start = bench::Clock::now();
    // The named 1080p30 profile: the XML's own profile does not reach the consumer.
    melt.start("melt", {"-quiet", "-profile", "atsc_1080p_30", mltPath, "-consumer", "avformat:" + out, "vcodec=libx264", "vprofile=high",
                        "vb=" + QString::number(kBitRate), "g=" + QString::number(kKeyInterval), "acodec=aac", "ab=256k",
                        "ar=48000", "channels=2", "movflags=+faststart", "color_primaries=bt709", "color_trc=bt709",
                        "colorspace=709", "real_time=-" + QString::number(kMeltThreads), "terminate_on_pause=1"});
    if (!melt.waitForFinished(1800000) || melt.exitCode() != 0) {
        std::fprintf(stderr, "BENCH FAIL melt: %s\n", melt.readAll().constData());
        return -1;
    }
    return bench::msSince(start);
}

// The length of a written file's picture in seconds, to check each side made the whole edit.
double videoSeconds(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

void report(const char* name, double ours, double peer) {
    std::printf("BENCH %s ours=%.2fs peer=%.2fs ratio=%.2f\n", name, ours / 1000, peer / 1000, ours / peer);
    std::fflush(stdout);
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    qf::Edit edit;
    if (!qf::makeSources(edit, folder.path()) || !qf::buildEdit(edit, folder.path())) return 1;
    const QString ours = folder.filePath("ours.mp4"), ffmpeg = folder.filePath("ffmpeg.mp4"), melt = folder.filePath("melt.mp4");
    double oursMs = qf::exportOurs(edit, ours);
    // QF_BENCH_ONLY=ours times our export alone, for profiling it.
    if (qgetenv("QF_BENCH_ONLY") == "ours") {
        std::printf("BENCH export_60s_1080p_h264_ours ours=%.2fs\n", oursMs / 1000);
        return oursMs > 0 ? 0 : 1;
    }
    // Our export and the encoder alone take turns, kRounds times over, and
    // each side's best time counts: on a shared machine a slow stretch then
    // falls on one run of a side rather than tilting the ratio. Our first
    // run is also the process's first, which maps in all its memory.
    const QString alone = folder.filePath("alone.mp4");
    double aloneMs = -1;
    if (const auto rendered = oursMs > 0 ? qf::takeRendered(ours, folder.path()) : std::nullopt) {
        aloneMs = qf::encodeAlone(*rendered, alone);
        std::fprintf(stderr, "BENCH NOTE round 1: ours %.2f s, the encoder alone %.2f s\n", oursMs / 1000, aloneMs / 1000);
        const QString again = folder.filePath("again.mp4");
        for (int round = 1; round < qf::kRounds && oursMs > 0 && aloneMs > 0; ++round) {
            const double oursAgain = qf::exportOurs(edit, again);
            const double aloneAgain = qf::encodeAlone(*rendered, alone);
            std::fprintf(stderr, "BENCH NOTE round %d: ours %.2f s, the encoder alone %.2f s\n", round + 1, oursAgain / 1000,
                         aloneAgain / 1000);
            // A side failing any time fails.
            oursMs = oursAgain > 0 ? std::min(oursMs, oursAgain) : -1;
            aloneMs = aloneAgain > 0 ? std::min(aloneMs, aloneAgain) : -1;
        }
        QFile::remove(again);
        QFile::remove(rendered->raw);
        QFile::remove(rendered->sound);
    }
    // QF_BENCH_ONLY=alone leaves out the other two peers.
    const bool allPeers = qgetenv("QF_BENCH_ONLY") != "alone";
    const double ffmpegMs = allPeers ? qf::exportFfmpeg(edit, ffmpeg) : 0;
    const double meltMs = allPeers ? qf::exportMelt(edit, folder.path(), melt) : 0;
    if (allPeers)
        for (const auto& [name, path] : {std::pair{"ours", ours}, std::pair{"ffmpeg", ffmpeg}, std::pair{"melt", melt}})
            std::fprintf(stderr, "BENCH NOTE %s wrote %.2f s of picture\n", name, qf::videoSeconds(path));
    if (oursMs < 0) return 1;
    if (aloneMs > 0) qf::report("export_60s_1080p_h264_vs_encoder_alone", oursMs, aloneMs);
    if (meltMs > 0) qf::report("export_60s_1080p_h264_vs_melt", oursMs, meltMs);
    if (ffmpegMs > 0) qf::report("export_60s_1080p_h264_vs_ffmpeg", oursMs, ffmpegMs);
    return aloneMs > 0 && (!allPeers || (meltMs > 0 && ffmpegMs > 0)) ? 0 : 1;
}
