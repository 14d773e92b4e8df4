// Exports 60 s of a 1080p two-track edit to H.264: two sources with their
// sound cut together with a one-second dissolve, a look on both clips and a
// title over everything, at the H.264 High bit rate (12,441,600 bit/s, key
// frames every 2 s, AAC 256 kbit/s, fast start). Two peers do the same work
// with the same encoder settings: `melt` rendering an MLT XML of the edit
// (luma dissolve, lut3d with the same baked look, drawtext), and the ffmpeg
// program with one filter graph (xfade, lut3d, drawtext). A third peer is the
// encoder alone: the ffmpeg program encoding our already-rendered frames from
// a raw file with the same settings, so the ratio is what rendering adds.
//
// Each figure is taken quiet and beside `stress-ng --cpu 4` (under_load.h),
// and the whole run ends within 840 s (QF_BENCH_SECONDS sets another
// length; the quiet phase leaves the loaded one a little more time than it
// takes itself). Each phase takes up to three rounds, as many as its time
// holds, and every round runs each side in turn: our export, the encoder
// alone, the ffmpeg program's filter graph and melt, so every peer has
// rounds of its own on the machine as ours saw it. The bench prints, for
// both phases:
//   BENCH export_60s_1080p_h264_vs_encoder_alone [phase] ours median=…s best=…s
//         peer median=…s best=…s ratio=… (best …) | machine busy …
//   BENCH export_60s_1080p_h264_vs_ffmpeg [phase] … goal<=1.00 met|NOT MET
//   BENCH export_60s_1080p_h264_vs_melt [phase] … goal<=1.00 met|NOT MET
// A side that is not installed, fails or is stopped by its time limit (each
// gets what is left of its phase) prints instead
//   BENCH export_60s_1080p_h264_vs_<peer> [phase] not measured: <why>
// and the bench goes on with what it has. Notes on stderr give each round's
// times and processor seconds, and the run's own length at the end.
// QF_BENCH_ONLY=ours times one export of ours alone (for profiling);
// QF_BENCH_ONLY=alone leaves out the ffmpeg and melt peers.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "edit_sources.h"
#include "export/exporter.h"
#include "ffmpeg_peer.h"
#include "platform/core/allocator.h"
#include "render/composition/composition_inputs.h"
#include "render/grade_baking.h"
#include "render/looks.h"
#include "under_load.h"

namespace qf {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kFps = 30;
constexpr double kLength = 60;
constexpr double kCut = 30;
constexpr int kMeltThreads = 4;
// Rounds of our export and the encoder alone in each phase, when its time holds them.
constexpr int kMostRounds = 3;
// The whole run, start to end, in seconds: room for two rounds of every
// side in each phase on a machine like ours.
constexpr double kRunSeconds = 840;
// Kept at the end of the run for the closing notes and removing the files.
constexpr double kClosingSeconds = 5;
// How much longer a turn takes beside the CPU hog than quiet (both sides
// want every core; about 1.3 on 8 cores): what the quiet phase leaves for
// the loaded one.
constexpr double kLoadedSlowdown = 1.4;

using bench::Clock;

// A time by which something has to be over.
struct Deadline {
    Clock::time_point end;
    double left() const { return std::chrono::duration<double>(end - Clock::now()).count(); }
};

// One timed turn of a side: its seconds, or why there are none.
struct Timed {
    double seconds = -1;
    std::string why;
    bool measured() const { return seconds > 0; }
    static Timed notMeasured(std::string why) { return {-1, std::move(why)}; }
};

std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", s);
    return text;
}

// A child process that is stopped once it has run for `limit` seconds;
// `what` names it in the reason when it is not measured. Several may run
// at once.
class Child {
public:
    Child(const QString& program, const QStringList& args, double limit, std::string what)
        : limit_(limit), what_(std::move(what)) {
        if (limit_ < 1) return;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, args);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    Timed wait() {
        if (limit_ < 1) return Timed::notMeasured("no time left for " + what_);
        if (!process_.waitForStarted(10000)) return Timed::notMeasured(what_ + " could not be started");
        const double left = limit_ - bench::secondsSince(start_);
        if (!process_.waitForFinished(static_cast<int>(std::max(left, 0.0) * 1000)) &&
            process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
            return Timed::notMeasured(what_ + " did not finish within its limit of " + secondsText(limit_));
        }
        const double seconds = bench::secondsSince(start_);
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
            const QByteArray said = process_.readAll().trimmed();
            return Timed::notMeasured(what_ + " failed" + (said.isEmpty() ? "" : ": " + said.right(300).toStdString()));
        }
        return {seconds, {}};
    }

private:
    QProcess process_;
    Clock::time_point start_ = Clock::now();
    double limit_;
    std::string what_;
};

Timed runFor(const QString& program, const QStringList& args, double limit, const std::string& what) {
    return Child(program, args, limit, what).wait();
}

QStringList quietFfmpeg(const QStringList& args) {
    return QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args;
}

Timed runFfmpegFor(const QStringList& args, double limit, const std::string& what) {
    return runFor("ffmpeg", quietFfmpeg(args), limit, what);
}

struct Edit {
    MediaStore store;
    Project project;
    ColorGrade grade;
    QString a, b, cube;
};

// Both sources are made at once (not timed).
bool makeSources(Edit& e, const QString& folder, const Deadline& run) {
    e.a = folder + "/a.mp4";
    e.b = folder + "/b.mp4";
    const double sourceLength = kCut + 2;
    std::vector<std::unique_ptr<Child>> making;
    for (const auto& [path, source, hz] : {std::tuple{e.a, QString("testsrc2"), 440}, std::tuple{e.b, QString("testsrc"), 660}}) {
        const QString picture = QString("%1=size=%2x%3:rate=30:duration=%4").arg(source).arg(kWidth).arg(kHeight).arg(sourceLength);
        const QString sound = QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(hz).arg(sourceLength);
        making.push_back(std::make_unique<Child>(
            "ffmpeg",
            quietFfmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-ac", "2", "-c:v", "libx264", "-preset",
                         "veryfast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", path}),
            run.left(), "making " + path.toStdString()));
    }
    bool made = true;
    for (auto& child : making) {
        const Timed t = child->wait();
        if (t.measured()) continue;
        std::fprintf(stderr, "BENCH FAIL %s\n", t.why.c_str());
        made = false;
    }
    return made;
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

// Our export, as the queue runs it, cancelled when it runs past `limit` seconds.
Timed exportOurs(Edit& e, const QString& out, double limit) {
    if (limit < 1) return Timed::notMeasured("no time left for our export");
    Exporter exporter;
    QEventLoop loop;
    QObject::connect(&exporter, &Exporter::stateChanged, &loop, [&] {
        if (exporter.state().kind != Exporter::State::Kind::running) loop.quit();
    });
    bool stopped = false;
    QTimer limiter;
    limiter.setSingleShot(true);
    QObject::connect(&limiter, &QTimer::timeout, &loop, [&] {
        stopped = true;
        if (ExportJob* job = exporter.job()) job->cancel();
    });
    const double cpu = cpuSeconds(RUSAGE_SELF);
    const long faults = bench::pageFaults(RUSAGE_SELF);
    const auto start = Clock::now();
    exporter.start(e.project, {e.store, e.store.renderContext(), {}, nullptr}, ExportSettings{}, out.toStdString());
    limiter.start(static_cast<int>(limit * 1000));
    if (exporter.state().kind == Exporter::State::Kind::running) loop.exec();
    const double seconds = bench::secondsSince(start);
    std::fprintf(stderr, "BENCH NOTE ours used %.1f processor seconds and took %ld page faults\n", cpuSeconds(RUSAGE_SELF) - cpu,
                 bench::pageFaults(RUSAGE_SELF) - faults);
    if (stopped && exporter.state().kind != Exporter::State::Kind::done)
        return Timed::notMeasured("our export did not finish within its limit of " + secondsText(limit));
    if (exporter.state().kind != Exporter::State::Kind::done)
        return Timed::notMeasured("our export failed: " + exporter.state().message);
    return {seconds, {}};
}

// The encoder settings every side uses.
const long long kBitRate = 12441600;
const int kKeyInterval = 60;

Timed exportFfmpeg(const Edit& e, const QString& out, double limit) {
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
    return runFfmpegFor({"-i", e.a, "-i", e.b, "-filter_complex", graph, "-map", "[v]", "-map", "[s]", "-c:v", "libx264",
                         "-profile:v", "high", "-b:v", QString::number(kBitRate), "-g", QString::number(kKeyInterval),
                         "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-c:a", "aac",
                         "-b:a", "256k", "-ar", "48000", "-movflags", "+faststart", out},
                        limit, "the ffmpeg program");
}

// The frames and the sound our export rendered, as the encoder alone reads
// them: raw pictures and a WAV file.
struct Rendered {
    QString raw, sound;
};

// Takes them from our own file (not timed).
std::optional<Rendered> takeRendered(const QString& ours, const QString& folder, double limit, std::string* why) {
    Rendered r{folder + "/rendered.yuv", folder + "/rendered.wav"};
    Timed took = runFfmpegFor({"-i", ours, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", r.raw}, limit,
                              "taking our rendered frames");
    if (took.measured())
        took = runFfmpegFor({"-i", ours, "-map", "0:a", "-c:a", "pcm_f32le", r.sound}, limit - took.seconds,
                            "taking our rendered sound");
    if (!took.measured()) {
        *why = took.why;
        return std::nullopt;
    }
    return r;
}

// The encoder alone: the ffmpeg program encoding the frames our export
// rendered, read raw from a file, with the same libx264 and AAC settings.
// What is timed is reading them and encoding.
Timed encodeAlone(const Rendered& rendered, const QString& out, double limit) {
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    const long faults = bench::pageFaults(RUSAGE_CHILDREN);
    const Timed t = runFfmpegFor({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
                                  "-r", QString::number(kFps), "-i", rendered.raw, "-i", rendered.sound, "-map", "0:v", "-map",
                                  "1:a", "-c:v", "libx264", "-profile:v", "high", "-b:v", QString::number(kBitRate), "-g",
                                  QString::number(kKeyInterval), "-color_primaries", "bt709", "-color_trc", "bt709",
                                  "-colorspace", "bt709", "-c:a", "aac", "-b:a", "256k", "-ar", "48000", "-movflags",
                                  "+faststart", out},
                                 limit, "the encoder alone");
    if (t.measured())
        std::fprintf(stderr, "BENCH NOTE the encoder alone used %.1f processor seconds and took %ld page faults\n",
                     cpuSeconds(RUSAGE_CHILDREN) - cpu, bench::pageFaults(RUSAGE_CHILDREN) - faults);
    return t;
}

Timed exportMelt(const Edit& e, const QString& folder, const QString& out, double limit) {
    if (QStandardPaths::findExecutable("melt").isEmpty()) return Timed::notMeasured("melt is not installed");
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
    if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0) return Timed::notMeasured("the MLT file could not be written");
    f.close();
    // The named 1080p30 profile: the XML's own profile does not reach the consumer.
    return runFor("melt",
                  {"-quiet", "-profile", "atsc_1080p_30", mltPath, "-consumer", "avformat:" + out, "vcodec=libx264",
                   "vprofile=high", "vb=" + QString::number(kBitRate), "g=" + QString::number(kKeyInterval), "acodec=aac",
                   "ab=256k", "ar=48000", "channels=2", "movflags=+faststart", "color_primaries=bt709", "color_trc=bt709",
                   "colorspace=709", "real_time=-" + QString::number(kMeltThreads), "terminate_on_pause=1"},
                  limit, "melt");
}

// The length of a written file's picture in seconds, to check each side made the whole edit.
double videoSeconds(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0", path});
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        return 0;
    }
    return p.readAllStandardOutput().trimmed().toDouble();
}

void notMeasured(const char* key, const bench::Phase& phase, const std::string& why) {
    std::printf("BENCH %s [%s] not measured: %s\n", key, phase.name().c_str(), why.c_str());
    std::fflush(stdout);
}

// Whether the run has a loaded phase after the quiet one (as Phases reads QF_BENCH_PHASES).
bool loadedPhaseFollows(const bench::Phase& phase) {
    if (phase.loaded()) return false;
    const char* env = std::getenv("QF_BENCH_PHASES");
    const std::string list = env && *env ? env : "quiet,loaded";
    const bool named = list.find("quiet") != std::string::npos || list.find("loaded") != std::string::npos;
    return !named || list.find("loaded") != std::string::npos;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    using namespace qf;
    const auto began = Clock::now();
    tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double runSeconds = qEnvironmentVariableIsSet("QF_BENCH_SECONDS") ? qEnvironmentVariable("QF_BENCH_SECONDS").toDouble()
                                                                            : kRunSeconds;
    const Deadline run{began + std::chrono::milliseconds(static_cast<long long>((runSeconds - kClosingSeconds) * 1000))};
    QTemporaryDir folder;
    Edit edit;
    if (!makeSources(edit, folder.path(), run) || !buildEdit(edit, folder.path())) return 1;
    std::fprintf(stderr, "BENCH NOTE making the sources took %.0f s\n", bench::secondsSince(began));
    const QString ours = folder.filePath("ours.mp4"), again = folder.filePath("again.mp4"),
                  alone = folder.filePath("alone.mp4"), ffmpeg = folder.filePath("ffmpeg.mp4"), melt = folder.filePath("melt.mp4");

    if (qgetenv("QF_BENCH_ONLY") == "ours") {
        const Timed once = exportOurs(edit, ours, run.left());
        if (!once.measured()) std::printf("BENCH export_60s_1080p_h264_ours not measured: %s\n", once.why.c_str());
        else std::printf("BENCH export_60s_1080p_h264_ours ours=%.2fs\n", once.seconds);
        return once.measured() ? 0 : 1;
    }
    const bool allPeers = qgetenv("QF_BENCH_ONLY") != "alone";

    std::optional<Rendered> rendered;
    std::string renderedWhy = "our export made no file to take its frames from";
    bool checkedOurs = false;
    bool everyRatio = true;

    // The sides of each round, in turn, so that every side sees the same machine.
    struct Side {
        const char* key;  // the peer's figure; none for ours
        std::function<Timed(double limit)> run;
        const char* missing = nullptr;  // why it cannot run at all
    };
    const QString meltMissing = QStandardPaths::findExecutable("melt");
    std::vector<Side> sides{
        {nullptr, [&](double limit) {
             const Timed o = exportOurs(edit, checkedOurs ? again : ours, limit);
             if (o.measured() && !checkedOurs) {
                 checkedOurs = true;
                 std::fprintf(stderr, "BENCH NOTE ours wrote %.2f s of picture\n", videoSeconds(ours));
                 const auto taking = Clock::now();
                 rendered = takeRendered(ours, folder.path(), run.left(), &renderedWhy);
                 std::fprintf(stderr, "BENCH NOTE taking our rendered frames for the encoder alone took %.0f s\n",
                              bench::secondsSince(taking));
             }
             return o;
         }},
        {"export_60s_1080p_h264_vs_encoder_alone", [&](double limit) {
             if (!rendered) return Timed::notMeasured(renderedWhy);
             return encodeAlone(*rendered, alone, limit);
         }},
    };
    if (allPeers) {
        sides.push_back({"export_60s_1080p_h264_vs_ffmpeg", [&](double limit) { return exportFfmpeg(edit, ffmpeg, limit); }});
        sides.push_back({"export_60s_1080p_h264_vs_melt",
                         [&](double limit) { return exportMelt(edit, folder.path(), melt, limit); },
                         meltMissing.isEmpty() ? "melt is not installed" : nullptr});
    }
    // The longest round seen quiet: what tells whether one more fits.
    double quietRound = 0;

    bench::Phases phases;
    phases.each([&](const bench::Phase& p) {
        const bool loadedFollows = loadedPhaseFollows(p);
        // A quiet phase leaves the loaded one as much time as it takes
        // itself, and that a little longer (figures are judged loaded).
        const double phaseSeconds = loadedFollows ? run.left() / (1 + kLoadedSlowdown) : run.left();
        const Deadline phase{Clock::now() + std::chrono::milliseconds(static_cast<long long>(phaseSeconds * 1000))};
        std::vector<std::vector<double>> rounds(sides.size());
        std::vector<std::string> why(sides.size());
        double longestRound = p.loaded() ? quietRound * kLoadedSlowdown : 0;
        for (int round = 0; round < kMostRounds; ++round) {
            if (round > 0 && longestRound > phase.left()) {
                std::fprintf(stderr, "BENCH NOTE [%s] %d rounds: another (about %.0f s) does not fit in the %.0f s left to the "
                             "phase\n", p.name().c_str(), round, longestRound, std::max(0.0, phase.left()));
                break;
            }
            const auto began = Clock::now();
            std::string note;
            for (std::size_t i = 0; i < sides.size(); ++i) {
                const Side& side = sides[i];
                if (side.missing) {
                    why[i] = side.missing;
                    continue;
                }
                // Every side may take what is left of the phase, and the first
                // round at least a share of the run that fits all the sides.
                const double limit = std::max(phase.left(), round == 0 ? run.left() / (2.0 * sides.size()) : 0.0);
                const Timed t = side.run(std::min(limit, run.left()));
                note += std::string(i ? ", " : "") + (side.key ? side.key + 25 : "ours") + " " +
                        (t.measured() ? secondsText(t.seconds) : "not measured");
                if (t.measured()) {
                    rounds[i].push_back(t.seconds);
                } else {
                    why[i] = t.why;
                }
            }
            const double took = bench::secondsSince(began);
            longestRound = std::max(longestRound, took);
            if (!p.loaded()) quietRound = std::max(quietRound, took);
            std::fprintf(stderr, "BENCH NOTE [%s] round %d (%.0f s): %s\n", p.name().c_str(), round + 1, took, note.c_str());
            if (rounds[0].empty()) break;  // nothing of ours to compare with
        }
        for (std::size_t i = 1; i < sides.size(); ++i) {
            const char* key = sides[i].key;
            if (!rounds[0].empty() && !rounds[i].empty()) {
                p.ratio(key, rounds[0], rounds[i], "s", std::string(key).ends_with("alone") ? std::nullopt : std::optional(1.0));
                continue;
            }
            everyRatio = false;
            notMeasured(key, p, rounds[0].empty() ? why[0] : why[i]);
        }
        if (rounds[0].empty()) notMeasured("export_60s_1080p_h264_ours", p, why[0]);
    });
    QFile::remove(again);
    if (rendered) {
        QFile::remove(rendered->raw);
        QFile::remove(rendered->sound);
    }
    std::fprintf(stderr, "BENCH NOTE the run took %.0f s of its %.0f s\n", bench::secondsSince(began), runSeconds);
    return everyRatio ? 0 : 1;
}
