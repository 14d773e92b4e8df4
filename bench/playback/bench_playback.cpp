// Plays 20 s of a two-track edit through the playback engine in real time,
// as the viewer does: two graded H.264 clips with a one-second dissolve on
// V1 and a tone on A1, the sound through the null output (its clock runs in
// real time), frames pulled on a 60 Hz display tick. Once with 1080p30
// sources, once with 3840×2160 sources shown at the 1920 preview size.
//
// Every figure is taken twice in one run, on the machine as it is and beside
// a CPU hog (see under_load.h), each with its median, best and worst:
//   playback_<size>_dropped_frames     frames of the 20 s never on screen, per play (3 plays; goal 0)
//   playback_4k_dropped                with 4K sources, our dropped frames beside the frames ffplay lost
//       playing the same edit in real time right after each of our plays (see peerPlay), per round and
//       over the rounds, with the load and where the hog ran.
//   playback_<size>_cpu                CPU while playing, percent of one core, per play
//   playback_<size>_seek_first_frame   paused seeks, click to the new time's first frame on screen (20 seeks)
//   playback_<size>_start_first_new_frame  play on a settled paused picture to the next picture on screen (10 starts)
//   playback_2160p_sources_1920_preview_cpu_per_played_second   CPU seconds per second played, ours
//       beside the ffmpeg program reading the same 4K sources in real time (-re) and decoding and
//       scaling them to 1920×1080 (its CPU from the reaped child's rusage), goal ratio ≤ 1.0.
// The frames that never reached the screen in each play are listed on stderr,
// each run of them with the display tick's lateness there and how much of it
// the display thread spent waiting for a processor (the scheduler's figure),
// so that a frame the machine kept off the screen is told from one we did.
// QF_BENCH_EDITS (comma-separated: 1080p, 2160p) takes only the edits whose
// names start with one of those, so that one can be rerun alone;
// QF_BENCH_PLAYS sets the plays per phase, QF_BENCH_HOG_WORKERS the hog's size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "ffmpeg_peer.h"
#include "two_clip_edit.h"
#include "under_load.h"
#include "media/media_store.h"
#include "platform/core/allocator.h"
#include "platform/audio/audio_output.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "render/composition/composition_inputs.h"

namespace qf {
namespace {

constexpr double kFps = 30;
constexpr double kLength = 20;
constexpr int kSeeks = 20;
constexpr int kStarts = 10;
// Seconds of each source the peer plays per round (the edit's two halves).
constexpr double kPeerSeconds = 4;
constexpr int kPeerRounds = 3;

struct Sizes {
    const char* name;
    const char* key;  // the short name of the figures taken beside a peer
    int width, height;
    bool peer;  // whether ffmpeg decodes and scales the same sources beside it, and ffplay plays them
};

// Plays per phase: QF_BENCH_PLAYS, or 3.
int plays() {
    const int n = qEnvironmentVariableIntValue("QF_BENCH_PLAYS");
    return n > 0 ? n : 3;
}

// The made sources and the edit of them, opened once for every phase.
struct Edit {
    Sizes sizes;
    QString first, second;
    std::unique_ptr<MediaStore> store;
    Project project;
};

double rusageSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

std::optional<Edit> makeEdit(const Sizes& s, const QString& folder) {
    const auto sources = bench::makeSources(folder, s.width, s.height, kLength / 2 + 2);
    const QString tone = folder + "/tone.wav";
    if (!sources || !bench::runFfmpeg({"-f", "lavfi", "-i",
                                       QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(kLength), "-ac",
                                       "2", "-c:a", "pcm_s16le", tone}))
        return std::nullopt;
    Edit e{s, sources->first, sources->second, std::make_unique<MediaStore>(), Project{}};
    e.project.width = s.width;
    e.project.height = s.height;
    e.project.fps = kFps;
    const auto first = bench::openSource(*e.store, e.project, sources->first, MediaKind::video);
    const auto second = bench::openSource(*e.store, e.project, sources->second, MediaKind::video);
    const auto sound = bench::openSource(*e.store, e.project, tone, MediaKind::audio);
    if (!first || !second || !sound) return std::nullopt;
    std::vector<Clip> clips = bench::gradedDissolve(e.project, *first, *second, kLength / 2, kLength, bench::firstLook());
    clips.push_back(Clip{.trackID = e.project.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = sound->id,
                         .start = 0, .duration = kLength});
    e.project.clips = clips;
    return e;
}

// The ffmpeg program reading both sources in real time, decoding and scaling
// every frame to 1920×1080: its CPU seconds per second played.
double peerCpuPerPlayedSecond(const Edit& e) {
    const double cpu0 = rusageSeconds(RUSAGE_CHILDREN);
    double played = 0;
    for (const auto& [path, from] : {std::pair{e.first, 0.0}, std::pair{e.second, 1.0}}) {
        if (!bench::runFfmpeg({"-re", "-ss", QString::number(from), "-t", QString::number(kPeerSeconds), "-i", path,
                               "-an", "-vf", "scale=1920:1080", "-pix_fmt", "bgra", "-f", "null", "-"}))
            return 0;
        played += kPeerSeconds;
    }
    return (rusageSeconds(RUSAGE_CHILDREN) - cpu0) / played;
}

// One play of the same edit by ffplay, in real time beside ours: the frames
// it lost, where in the edit, and how far its clock got.
struct PeerPlay {
    bool ok = false;
    double dropped = 0;            // the frames it counted as dropped
    double late = 0;               // the frames' worth of time it ended behind its clock
    double lost() const { return dropped + late; }
    std::vector<int> droppedNear;  // the frame its clock stood at at each rise of the count
    double reached = 0;            // the clock on its last status line, seconds
    double wall = 0;               // seconds from start to exit, its start-up included
    std::string error;
};

// ffplay plays the two sources cut as ours are, with the same one-second
// dissolve from 9 s (xfade's linear fade; the second source from its start
// under it, as our clip's head is), each scaled to the 1920×1080 preview and
// turned into BGRA as our preview frames are, with a grade of the same weight
// (contrast and saturation) on each. It keeps time by the wall clock
// (-sync ext), as our sound clock through the null output does, and drops
// the frames it cannot show in time (-framedrop); its window is SDL's dummy
// driver, which draws nothing, as our offscreen bench draws nothing. Its
// status line (-stats) counts the frames it dropped ("fd="), decoded too late
// or overtaken before they were shown. It drops a late frame only when a
// later one is already waiting; when its reading falls behind, it shows each
// frame late instead, and the play ends behind the clock. Our player leaves
// those frames out to keep time, and counts them missing; so the peer's lost
// frames are its count plus the whole frames' worth of time it ended behind:
// its clock on the last status line past the last frame's time, less the
// 40 ms by which that line may follow the frame on time (it is written at
// most every 30 ms, from a loop that wakes every 10 ms).
PeerPlay peerPlay(const Edit& e) {
    PeerPlay out;
    static const QRegularExpression plainPath("^[A-Za-z0-9/_.+-]+$");
    if (!plainPath.match(e.first).hasMatch() || !plainPath.match(e.second).hasMatch()) {
        out.error = "the sources' paths hold characters the filter graph would read";
        return out;
    }
    const double cut = kLength / 2, dissolve = 1;
    const QString grade = "eq=contrast=1.08:saturation=0.92";
    const QString graph =
        QString("movie=%1,trim=duration=%3,setpts=PTS-STARTPTS,scale=1920:1080,%5[a];"
                "movie=%2,trim=duration=%4,setpts=PTS-STARTPTS,scale=1920:1080,%5[b];"
                "[a][b]xfade=transition=fade:duration=%6:offset=%7,format=bgra")
            .arg(e.first, e.second)
            .arg(cut)
            .arg(kLength - cut + dissolve)
            .arg(grade)
            .arg(dissolve)
            .arg(cut - dissolve);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SDL_VIDEODRIVER", "dummy");
    env.insert("SDL_AUDIODRIVER", "dummy");
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start("ffplay", {"-hide_banner", "-loglevel", "error", "-stats", "-autoexit", "-an", "-sync", "ext", "-framedrop",
                       "-f", "lavfi", graph});
    if (!p.waitForFinished(static_cast<int>((kLength + 60) * 1000))) {
        p.kill();
        p.waitForFinished(5000);
        out.error = "ffplay did not finish";
        return out;
    }
    out.wall = wall.nsecsElapsed() / 1e9;
    const QString log = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.error = "ffplay failed: " + log.right(300).toStdString();
        return out;
    }
    // "  12.34 M-V:  0.021 fd=   2 aq=…", one every 30 ms, overwritten with '\r'.
    static const QRegularExpression status(R"(([-0-9.]+|nan)\s+M-V:\s*[-0-9.]+\s+fd=\s*(\d+))");
    int last = 0;
    for (auto it = status.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        const int fd = m.captured(2).toInt();
        const double clock = m.captured(1).toDouble();
        if (fd > last) out.droppedNear.push_back(static_cast<int>(std::lround(clock * kFps)));
        last = fd;
        out.reached = std::max(out.reached, clock);
    }
    if (out.reached < kLength - 1) {
        out.error = "ffplay's clock stopped at " + std::to_string(out.reached) + " s";
        return out;
    }
    out.ok = true;
    out.dropped = last;
    out.late = std::max(0.0, std::floor((out.reached - (kLength - 1 / kFps) - 0.04) * kFps));
    return out;
}

// Seeks paused to `target` and waits until its frame is on screen; the frame.
av::FramePtr settleAt(PlaybackEngine& engine, double target) {
    engine.seek(target, false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (auto f = engine.pullFrame(); f && std::fabs(f->pts - target) < 0.5 / kFps) return f;
    }
    return nullptr;
}

// Seconds the calling thread has waited, runnable, for a processor since it
// started (Linux's schedstat); 0 where the kernel does not say.
double waitedForProcessor() {
    std::ifstream file("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    if (!(file >> ran >> waited)) return 0;
    return waited / 1e9;
}

// One display tick: when it ran, the playhead then, the display thread's
// wait for a processor so far, and how many frames the player had left
// unmade so far because it was behind the clock.
struct Tick {
    double at = 0;
    double playhead = 0;
    double waited = 0;
    std::uint64_t skipped = 0;
};

// For each run of missing frames: the longest time between two ticks around
// it, the part of that the display thread waited for a processor, and the
// frames the player left unmade between the ticks around the run (a frame
// never made was lost before any display tick could show it).
std::string dropCauses(const std::vector<int>& missing, const std::vector<Tick>& ticks) {
    std::string out;
    for (std::size_t i = 0; i < missing.size();) {
        std::size_t j = i;
        while (j + 1 < missing.size() && missing[j + 1] == missing[j] + 1) ++j;
        const double from = missing[i] / kFps, to = (missing[j] + 1) / kFps;
        double gap = 0, waited = 0;
        std::uint64_t skippedFrom = 0, skippedTo = 0;
        bool any = false;
        for (std::size_t t = 1; t < ticks.size(); ++t) {
            if (ticks[t].playhead < from || ticks[t - 1].playhead >= to) continue;
            if (!any) skippedFrom = ticks[t - 1].skipped;
            any = true;
            skippedTo = ticks[t].skipped;
            if (const double g = ticks[t].at - ticks[t - 1].at; g > gap) {
                gap = g;
                waited = ticks[t].waited - ticks[t - 1].waited;
            }
        }
        char line[200];
        std::snprintf(line, sizeof line,
                      "\n  %d-%d: ticks %.0f ms apart, %.0f ms of it waiting for a processor; %llu frames left unmade "
                      "by the player there",
                      missing[i], missing[j], gap * 1000, waited * 1000,
                      static_cast<unsigned long long>(skippedTo - skippedFrom));
        out += line;
        i = j + 1;
    }
    return out;
}

struct Play {
    double dropped = 0;
    double cpuPercent = 0;
    double cpuPerPlayedSecond = 0;
};

// One play of the whole edit from its start: a display tick every 1/60 s
// pulls the newest frame.
Play playOnce(PlaybackEngine& engine, const std::string& name) {
    const av::FramePtr paused = settleAt(engine, 0);
    spin(300);
    std::vector<int> shown;
    // The paused first frame stays on screen into playback until the second
    // is due: it reached the screen before play.
    if (paused) shown.push_back(static_cast<int>(std::lround(paused->pts * kFps)));
    QTimer display;
    display.setTimerType(Qt::PreciseTimer);
    display.setInterval(1000 / 60);
    std::vector<Tick> ticks;
    ticks.reserve(static_cast<std::size_t>((kLength + 10) * 60));
    QElapsedTimer steady;
    steady.start();
    QObject::connect(&display, &QTimer::timeout, [&] {
        ticks.push_back({steady.nsecsElapsed() / 1e9, engine.currentTime(), waitedForProcessor(), engine.skippedFrames()});
        engine.serviceLoop();
        if (auto f = engine.pullFrame()) shown.push_back(static_cast<int>(std::lround(f->pts * kFps)));
    });
    bool ended = false;
    engine.setOnEnded([&] { ended = true; });
    const double cpu0 = rusageSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    display.start();
    engine.play(0.0);
    // The loop sleeps between events as the program's event loop does; the
    // display tick wakes it 60 times a second.
    while (!ended && wall.elapsed() < (kLength + 10) * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    display.stop();
    engine.setOnEnded(nullptr);
    const double cpu = rusageSeconds(RUSAGE_SELF) - cpu0;
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    const int expected = static_cast<int>(std::lround(kLength * kFps));
    std::string missing;
    std::vector<int> missed;
    int reached = 0;
    for (int k = 0; k < expected; ++k) {
        if (std::binary_search(shown.begin(), shown.end(), k)) {
            ++reached;
        } else {
            missing += " " + std::to_string(k);
            missed.push_back(k);
        }
    }
    if (!missing.empty())
        std::fprintf(stderr, "BENCH NOTE %s missing frames:%s%s\n", name.c_str(), missing.c_str(),
                     dropCauses(missed, ticks).c_str());
    Play p;
    p.dropped = expected - reached;
    p.cpuPercent = cpu / (wall.elapsed() / 1000.0) * 100;
    p.cpuPerPlayedSecond = cpu / kLength;
    return p;
}

bool measure(Edit& e, const bench::Phase& phase) {
    const std::string name = std::string("playback_") + e.sizes.name;
    PlaybackEngine engine(std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr), nullptr);
    engine.rebuild(e.project, {*e.store, e.store->renderContext(), {}, nullptr}, 0, true);
    if (!engine.hasCurrentItem()) return false;
    spin(500);

    // With the peer, each of our plays is followed by ffplay's of the same
    // edit, so both meet the machine as it is in that round.
    std::vector<double> dropped, cpu, cpuPerSecond, peerDropped, oursBesidePeer;
    const std::string droppedKey = std::string("playback_") + e.sizes.key + "_dropped";
    for (int i = 0; i < plays(); ++i) {
        const bench::CpuTimes roundStart = bench::cpuTimes();
        const Play p = playOnce(engine, name + " [" + phase.name() + "]");
        dropped.push_back(p.dropped);
        cpu.push_back(p.cpuPercent);
        cpuPerSecond.push_back(p.cpuPerPlayedSecond);
        if (!e.sizes.peer) continue;
        const PeerPlay peer = peerPlay(e);
        if (!peer.ok) {
            std::fprintf(stderr, "BENCH NOTE %s [%s] round %d: no peer figure: %s\n", droppedKey.c_str(),
                         phase.name().c_str(), i + 1, peer.error.c_str());
            continue;
        }
        std::string near;
        for (int f : peer.droppedNear) near += " " + std::to_string(f);
        std::fprintf(stderr, "BENCH NOTE %s [%s] round %d: ffplay played to %.2f s in %.1f s (start-up included), "
                     "lost %.0f frames: %.0f it dropped, %.0f it ended behind%s%s\n",
                     droppedKey.c_str(), phase.name().c_str(), i + 1, peer.reached, peer.wall, peer.lost(),
                     peer.dropped, peer.late, near.empty() ? "" : "; its count rising near frames:", near.c_str());
        peerDropped.push_back(peer.lost());
        oursBesidePeer.push_back(p.dropped);
        phase.round(droppedKey, i + 1, p.dropped, peer.lost(), "frames", roundStart);
    }

    // Seeks while paused: from a click to the first frame of the new time on screen.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0, kLength - 1);
    std::vector<double> latencies;
    for (int i = 0; i < kSeeks; ++i) {
        const double target = std::round(anywhere(random) * kFps) / kFps;
        QElapsedTimer t;
        t.start();
        engine.seek(target, false);
        bool got = false;
        while (!got && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (auto f = engine.pullFrame()) got = std::fabs(f->pts - target) < 1.5 / kFps;
        }
        latencies.push_back(got ? t.nsecsElapsed() / 1e6 : 10000);
        spin(50);
    }

    // Starts from a paused, settled picture: from play to the first new
    // picture on screen (the frame after the paused one).
    std::vector<double> starts;
    for (int i = 0; i < kStarts; ++i) {
        const double target = std::round(anywhere(random) * kFps) / kFps;
        settleAt(engine, target);
        spin(400);
        QElapsedTimer t;
        t.start();
        engine.play(std::nullopt);
        bool moved = false;
        while (!moved && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            engine.serviceLoop();
            if (auto f = engine.pullFrame()) moved = f->pts > target + 0.5 / kFps;
        }
        starts.push_back(moved ? t.nsecsElapsed() / 1e6 : 10000);
        engine.pause();
        spin(100);
    }

    phase.figure(name + "_dropped_frames", dropped, "frames", 0);
    if (!peerDropped.empty()) phase.sideBySide(droppedKey, oursBesidePeer, peerDropped, "frames");
    phase.figure(name + "_cpu", cpu, "%");
    phase.figure(name + "_seek_first_frame", latencies, "ms");
    phase.figure(name + "_start_first_new_frame", starts, "ms");
    if (e.sizes.peer) {
        std::vector<double> peer;
        for (int i = 0; i < kPeerRounds; ++i) peer.push_back(peerCpuPerPlayedSecond(e));
        phase.ratio(name + "_cpu_per_played_second", cpuPerSecond, peer, "s", 1.0);
    }
    return true;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QStringList only = qEnvironmentVariable("QF_BENCH_EDITS").split(',', Qt::SkipEmptyParts);
    const auto taken = [&](const char* name) {
        return only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString& o) {
                   return QString::fromLatin1(name).startsWith(o.trimmed());
               });
    };
    std::vector<qf::Edit> edits;
    for (const qf::Sizes& s : {qf::Sizes{"1080p", "1080p", 1920, 1080, false},
                               qf::Sizes{"2160p_sources_1920_preview", "4k", 3840, 2160, true}}) {
        if (!taken(s.name)) continue;
        auto e = qf::makeEdit(s, folder.path());
        if (!e) {
            std::fprintf(stderr, "BENCH FAIL could not make the %s edit\n", s.name);
            return 1;
        }
        edits.push_back(std::move(*e));
    }
    bool ok = true;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        for (qf::Edit& e : edits) ok = qf::measure(e, p) && ok;
    });
    return ok ? 0 : 1;
}
