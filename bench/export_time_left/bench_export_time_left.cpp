// How true the export's time-left reading is, from its first figure on, on
// an edit like a user's: four 1080p30 movie clips with their sound (grain,
// motion, graphics: pictures of different cost to render and to encode) cut
// together with dissolves, two titles over them and a General-MIDI song
// played by fluidsynth as the music bed, all made at run time. The media are
// imported through the tab's library, as a drop on it does, with the app's
// background work (film strips, scrub frames, waveforms, analyses) behind
// them; the edit is then exported from the export page: a fresh ExportSheet
// on the tab, a preset picked, the Export button pressed, so the tab's
// ExportQueue runs it through the Exporter and an ExportJob as the app does.
//
// While it runs, every figure the progress pill would show is recorded with
// the moment it was shown: on each of the queue's progress signals (what
// the pill redraws on), the time left in the pill's whole seconds. When the
// item is done, each figure is set beside the truth, the time then actually
// left until the item was done. A figure's ratio is shown / truth; it is
// judged while at least kJudgedFrom seconds are left (below that the pill's
// whole seconds alone are a tenth off). Per export, four ratios:
//   first        the first figure's
//   worst        the farthest from 1 over the whole export
//   median       the middle one of all its figures, ranked by how far from 1
//   first_minute the farthest from 1 among those shown in the first minute
//                after the Export button
// and, over the rounds of a phase, their median, best and worst (ranked by
// how far they are from 1), against the goal of 20 %, beside how long the
// export took and how long after the button its first figure came:
//   BENCH export_time_left_<edit>_<preset>_first [quiet] median=1.04 best=1.01 worst=1.12 rounds=3
//         goal=within 20% met | export 97 s (96–101), first figure after 9 s | machine busy …
// Each export's figures are also listed on standard error, one every five
// seconds: when, the figure, the truth and their ratio; the cost of each
// stretch as the queue measured it beside the seconds the export took to
// write it, with what measuring took of the processor beside the export;
// the processor seconds each stretch took, by the name of the threads that
// spent them (the encoder's threads carry the name of the thread that
// opened it); and the longest the main loop was held, beside what the
// Export button's own call took, with every hold of 150 ms or more as a
// watchdog thread saw it (main_loop_watch.h): the main thread's processor
// time over it, its time waiting for a processor, its state and its stack.
//
// Two edits: "shots" (the four pictures above, of very different cost to
// encode: a grainy shot takes the encoder about three times as long as the
// flat moving graphics) and "camera" (four shots as one camera brings them:
// the same grain over slow gradients, each with its own seed and speed).
// Two presets by default: "master" (H.264 Master: written and done) and
// "youtube" (YouTube 1080p: the mix measured and levelled to −14 LUFS before
// writing, the written file measured after it); "hevc" (H.265 Master) and
// "prores" (ProRes 422 HQ) when asked for, whose encoders spend their
// processor time otherwise.
//
// Each phase is taken quiet and beside `stress-ng --cpu N` (under_load.h; N
// every processor unless QF_BENCH_STRESS names another number).
// QF_BENCH_ROUNDS sets the rounds per phase (3), QF_BENCH_PRESETS the
// presets ("master,youtube"), QF_BENCH_EDIT the edit ("shots" or "camera";
// "shots"), QF_BENCH_LENGTH the edit's length in seconds in the quiet phase
// (200: an export of about 70 s on 15 processors with a load of 15 to 25
// from other work) and QF_BENCH_LOADED_LENGTH beside the hog (100: 90 to
// 150 s under a load of 40 to 50; the figures are meant for exports of 60
// to 120 s), QF_BENCH_PHASES the phases; QF_BENCH_TRACE names a folder that gets
// one CSV per export (seconds after the button, progress, the raw estimate,
// the figure shown, the truth, the processor seconds this process had used:
// what the export got of a busy machine, how far the encoder had been
// handed the pictures, and how far they had been rendered for it), with
// the costs the queue measured beside it; replay_export_time_left replays
// them through the estimate offline. QF_BENCH_ALONE also lists the
// costs measured before the exports, with nothing else running in the
// process (twice, then beside a hog on every processor), to set beside
// those measured beside each export.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "analysis/analysis_warmer.h"
#include "analysis/scene_tag_store.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/render_inputs.h"
#include "export/export_cost.h"
#include "export/export_job.h"
#include "export/prores_sample.h"
#include "export/export_queue.h"
#include "media/media_store.h"
#include "midi_songs.h"
#include "model/time_text.h"
#include "platform/core/allocator.h"
#include "platform/core/stage_threads.h"
#include "playback/film_strip_cache.h"
#include "playback/scrub_frame_cache.h"
#include "main_loop_watch.h"
#include "ui/export/export_sheet.h"
#include "under_load.h"

namespace qf {
namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kFps = 30;
// Figures are judged while at least this many seconds are left.
constexpr double kJudgedFrom = 10;
constexpr double kGoal = 0.2;
// The first minute after the Export button.
constexpr double kFirstMinute = 60;
// One export is given up (and cancelled) after this long.
constexpr double kLongestExport = 1200;

double envNumber(const char* name, double fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && n > 0 ? n : fallback;
}

// ---- the media, made at run time ----------------------------------------------------------

bool runQuietly(const QString& program, const QStringList& args, int seconds, QString* why) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + " failed: " + QString::fromLocal8Bit(p.readAll().right(400)) + p.errorString();
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

struct Source {
    QString name;     // the file's name
    QString picture;  // a lavfi graph of 1080p30 pictures
    double hz;        // the tone in its ambience
};

// Four movies as a phone brings them: 16 Mbit/s, a second between key
// frames, each with its own room sound. Their pictures differ in what they
// cost to render and to encode, as shots do: slow gradients under a camera's
// grain, sharp moving graphics, a scaled-up cellular pattern, a zooming
// fractal.
const std::vector<Source>& sources(bool camera) {
    static const std::vector<Source> shots{
        {"Harbour.mp4", "gradients=s=1920x1080:r=30:n=5:speed=0.015,noise=alls=5:allf=t", 220},
        {"Market.mp4", "testsrc2=s=1920x1080:r=30", 330},
        {"Garden.mp4", "life=s=480x270:r=30:mold=10:ratio=0.3,scale=1920:1080:flags=bicubic", 262},
        {"Hills.mp4", "mandelbrot=s=640x360:r=30,scale=1920:1080:flags=bicubic", 196},
    };
    // One camera's grain over scenes that change slowly, each its own.
    static const std::vector<Source> oneCamera{
        {"Harbour.mp4", "gradients=s=1920x1080:r=30:n=5:speed=0.015:seed=11,noise=alls=5:allf=t", 220},
        {"Market.mp4", "gradients=s=1920x1080:r=30:n=7:speed=0.02:seed=23,noise=alls=5:allf=t", 330},
        {"Garden.mp4", "gradients=s=1920x1080:r=30:n=4:speed=0.01:seed=37,noise=alls=5:allf=t", 262},
        {"Hills.mp4", "gradients=s=1920x1080:r=30:n=6:speed=0.025:seed=41,noise=alls=5:allf=t", 196},
    };
    return camera ? oneCamera : shots;
}

// Makes the four movies side by side, and the song.
bool makeMedia(const QString& folder, bool camera, double clipLength, double songLength, QStringList* paths,
               QString* why) {
    std::vector<std::unique_ptr<QProcess>> making;
    for (const Source& s : sources(camera)) {
        const QString path = folder + "/" + s.name;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        const QString sound = QString("anoisesrc=c=brown:a=0.06:r=48000:d=%1[n];sine=f=%2:r=48000:d=%1,volume=0.2[t];"
                                      "[n][t]amix=inputs=2,pan=stereo|c0=c0|c1=c0")
                                  .arg(clipLength)
                                  .arg(s.hz);
        p->start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            s.picture + QString(",trim=duration=%1").arg(clipLength), "-f", "lavfi", "-i", sound,
                            "-shortest", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "16M", "-maxrate", "20M",
                            "-bufsize", "32M", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", path});
        making.push_back(std::move(p));
        paths->push_back(path);
    }
    // The music bed: a pop song, played by fluidsynth from a General-MIDI file.
    midisongs::Song song;
    song.name = "bed";
    song.style = midisongs::Style::pop;
    song.bpm = 112;
    song.bars = static_cast<int>(std::ceil(songLength / (60.0 / song.bpm * 4)));
    song.seed = 7;
    const QString wav = folder + "/Song.wav";
    const auto score = midisongs::render(song, wav, 48000, why);
    bool made = score.has_value();
    for (auto& p : making) {
        if (!p->waitForFinished(900'000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            if (made) *why = "ffmpeg failed to make a movie: " + QString::fromLocal8Bit(p->readAll().right(400));
            made = false;
        }
    }
    if (!made) return false;
    // As music comes: compressed.
    const QString song4 = folder + "/Song.m4a";
    if (!runQuietly("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", wav, "-c:a", "aac", "-b:a",
                               "256k", song4},
                    300, why))
        return false;
    QFile::remove(wav);
    QFile::remove(wav + ".mid");
    paths->push_back(song4);
    return true;
}

// ---- the tab and its edit -------------------------------------------------------------------

// Runs the main loop until `ready` or the time is up.
bool runUntil(const std::function<bool()>& ready, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return ready();
}

// Each of this process's threads, by id: its name (the main thread's
// "(main)") and the processor seconds it has used. A pool's threads take the
// name of the queue they serve, so a thread is named as it was last seen.
struct ThreadUse {
    std::string name;
    double seconds = 0;
};
std::map<int, ThreadUse> threadUse() {
    std::map<int, ThreadUse> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const int self = getpid();
    for (const QString& entry : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f("/proc/self/task/" + entry + "/stat");
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = f.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const int tid = entry.toInt();
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // utime and stime: the 14th and 15th fields of the line, the 12th and 13th after the name.
        if (fields.size() < 13) continue;
        out[tid] = {tid == self ? std::string("(main)") : line.mid(open + 1, close - open - 1).toStdString(),
                    (fields[11].toDouble() + fields[12].toDouble()) / tick};
    }
    return out;
}

double cpuSecondsOfProcess() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(use.ru_utime) + s(use.ru_stime);
}

// A user imports, then cuts for a while before exporting: the background
// work on the new media (film strips, scrub frames, waveforms, analyses) is
// mostly done by then. Waits, with the main loop running, until this
// process has used less than a quarter of a processor for three seconds in
// a row (or three minutes have passed); gives the seconds waited.
double settle() {
    const auto began = Clock::now();
    int quiet = 0;
    double before = cpuSecondsOfProcess();
    while (quiet < 3 && secondsSince(began) < 180) {
        runUntil([] { return false; }, 1.0);
        const double now = cpuSecondsOfProcess();
        quiet = now - before < 0.25 ? quiet + 1 : 0;
        before = now;
    }
    return secondsSince(began);
}

// Lays the edit out: four clips of `clip` seconds on V1 with their sound on
// A1, each after the first coming in with a dissolve; a title at the start
// and one over the third clip on V2; the song on A2 under everything,
// lowered and faded out.
void buildEdit(EditorModel& model, const std::vector<MediaAsset>& assets, double length) {
    model.mutate([&](Project& p) {
        p.width = kWidth;
        p.height = kHeight;
        p.fps = kFps;
        const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
        const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
        std::vector<Clip> clips;
        const double each = length / 4;
        const double dissolves[] = {0, 1, 1, 1.5};
        for (int i = 0; i < 4; ++i) {
            const MediaAsset& a = assets[static_cast<std::size_t>(i)];
            Clip picture{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = i * each, .duration = each,
                         .sourceStart = i == 0 ? 0.0 : 2.0};
            if (dissolves[i] > 0) picture.transitionIn = Transition{TransitionKind::dissolve, dissolves[i]};
            picture.linkID = Uuid::random();
            Clip sound = picture;
            sound.id = Uuid::random();
            sound.trackID = a1;
            sound.kind = ClipKind::audio;
            sound.transitionIn.reset();
            clips.push_back(picture);
            clips.push_back(sound);
        }
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 1, .duration = 6};
        title.text.string = "Harbour Days";
        title.text.size = 120;
        title.fadeIn = title.fadeOut = 0.5;
        Clip lower{.trackID = v2, .kind = ClipKind::text, .start = 2 * each + 3, .duration = 5};
        lower.text.string = "The garden, in June";
        lower.text.size = 64;
        lower.fadeIn = lower.fadeOut = 0.4;
        clips.push_back(title);
        clips.push_back(lower);
        Clip music{.trackID = a2, .kind = ClipKind::audio, .assetID = assets[4].id, .start = 0, .duration = length};
        music.gainDB = -9;
        music.fadeOut = 3;
        clips.push_back(music);
        p.clips = std::move(clips);
    });
}

// ---- one export and its readings ----------------------------------------------------------------

struct Figure {
    double at = 0;        // seconds after the Export button
    double progress = 0;
    double estimate = 0;  // the reading, unrounded
    double shown = 0;     // as the pill shows it, whole seconds
};

struct Outcome {
    bool done = false;
    std::string why;
    double length = 0;  // seconds from the button to done
    std::vector<Figure> figures;
    struct Progress {
        double at;        // seconds after the button
        double progress;
        double cpu;       // processor seconds this process had used by then
        double handedOver;  // how far the encoder had been handed the pictures
        double rendered;    // and how far they had been rendered for it
    };
    std::vector<Progress> progress;
    std::optional<ExportCost> cost;  // what the queue measured of the stretches' cost
    std::optional<double> costAt;    // seconds after the button when the queue had it
    double cpu = 0;                  // processor seconds this process used from the button to done
    // Processor seconds by thread name when the progress first reached each
    // boundary of the measured parts (the first at the first progress).
    std::vector<std::map<int, ThreadUse>> threads;
    // The longest the main loop was held from the button to done: a timer
    // asked for every 5 ms, the longest gap between its turns.
    double longestHeld = 0;
    // What the Export button's own call took on the main loop (the queue
    // starting the item: for an export without levelling, the composition
    // built and the job made).
    double buttonHeld = 0;
    // Each hold of the main loop of kHeld or more, with what held it.
    std::vector<std::string> holds;
};

// The seconds the pill's short form shows ("1:05" is 65).
double shownSeconds(double estimate) {
    const std::string text = Timecode::shortForm(estimate);
    double total = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t colon = text.find(':', from);
        total = total * 60 + std::stod(text.substr(from, colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return total;
}

Outcome exportOnce(EditorModel& model, ExportPreset preset, const QString& folder, const QString& name, int parts) {
    Outcome out;
    ExportQueue& queue = model.exports();
    // The export page, entered afresh, as the page bar does.
    auto sheet = std::make_unique<ExportSheet>(model);
    sheet->arguments = {"bench"};
    sheet->resize(1300, 800);
    sheet->show();
    runUntil([] { return false; }, 0.3);
    sheet->apply(preset);
    sheet->setFolder(folder);
    sheet->setName(name);

    QEventLoop loop;
    Clock::time_point pressed;
    double cpuAtButton = 0;
    bool ended = false;
    const QMetaObject::Connection watch = QObject::connect(&queue, &ExportProgressSource::progressChanged, &loop, [&] {
        const double at = secondsSince(pressed);
        const ExportProgress p = queue.exportProgress();
        if (p.running) {
            if (!out.costAt && queue.measuredCost()) out.costAt = at;
            if (out.progress.empty() || out.progress.back().progress != *p.running)
                out.progress.push_back({at, *p.running, cpuSecondsOfProcess(), queue.exporter().handedOver(),
                                        queue.exporter().rendered()});
            while (*p.running > 0 && static_cast<int>(out.threads.size()) <= parts &&
                   *p.running * parts >= static_cast<double>(out.threads.size()) - 1e-9)
                out.threads.push_back(threadUse());
            if (p.timeLeft) out.figures.push_back({at, *p.running, *p.timeLeft, shownSeconds(*p.timeLeft)});
            return;
        }
        if (ended || queue.items().empty()) return;
        const ExportQueue::Status& status = queue.items().back().status;
        if (!status.isFinished()) return;
        ended = true;
        out.length = at;
        out.cpu = cpuSecondsOfProcess() - cpuAtButton;
        out.cost = queue.measuredCost();
        out.done = status.kind == ExportQueue::Status::Kind::done;
        if (!out.done) out.why = status.kind == ExportQueue::Status::Kind::failed ? status.message : "cancelled";
        loop.quit();
    });
    QTimer beat;
    beat.setInterval(5);
    QElapsedTimer sinceBeat;
    static bench::MainLoopWatch loopWatch;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        loopWatch.beat();
        if (sinceBeat.isValid()) out.longestHeld = std::max(out.longestHeld, sinceBeat.nsecsElapsed() / 1e9);
        sinceBeat.restart();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        if (const ExportQueue::Item* item = queue.current()) queue.cancel(item->id);
    });
    pressed = Clock::now();
    cpuAtButton = cpuSecondsOfProcess();
    beat.start();
    sinceBeat.start();
    loopWatch.start();
    sheet->start();
    out.buttonHeld = secondsSince(pressed);
    if (sheet->failure()) {
        loopWatch.stop();
        out.why = "the page refused: " + sheet->failure()->toStdString();
        QObject::disconnect(watch);
        return out;
    }
    limit.start(static_cast<int>(kLongestExport * 1000));
    if (!ended) loop.exec();
    loopWatch.stop();
    out.holds = loopWatch.describe();
    QObject::disconnect(watch);
    if (!out.done && out.why == "cancelled") out.why = "not done within " + std::to_string(int(kLongestExport)) + " s";
    sheet.reset();
    queue.clearFinished();
    return out;
}

// A figure's ratio to the truth, and how far that is from 1.
double ratioOf(const Figure& f, double length) { return f.shown / (length - f.at); }
double offBy(double ratio) { return std::abs(ratio - 1); }

struct Judged {
    std::optional<double> first, worst, median, firstMinute;
    std::optional<double> firstAt;  // seconds after the button
    std::optional<double> worstAt;
};

Judged judge(const Outcome& o) {
    Judged j;
    std::vector<double> all;
    for (const Figure& f : o.figures) {
        if (o.length - f.at < kJudgedFrom) continue;
        const double r = ratioOf(f, o.length);
        all.push_back(r);
        if (!j.first) {
            j.first = r;
            j.firstAt = f.at;
        }
        if (!j.worst || offBy(r) > offBy(*j.worst)) {
            j.worst = r;
            j.worstAt = f.at;
        }
        if (f.at <= kFirstMinute && (!j.firstMinute || offBy(r) > offBy(*j.firstMinute))) j.firstMinute = r;
    }
    if (!all.empty()) {
        std::sort(all.begin(), all.end(), [](double a, double b) { return offBy(a) < offBy(b); });
        j.median = all[all.size() / 2];
    }
    return j;
}

// The export's figures, one every five seconds, on standard error.
void listFigures(const Outcome& o) {
    double next = 0;
    std::string line = "BENCH NOTE   figures (s after the button: shown for truth, ratio):";
    for (const Figure& f : o.figures) {
        if (f.at < next || o.length - f.at < kJudgedFrom) continue;
        next = f.at + 5;
        char text[80];
        std::snprintf(text, sizeof text, " %.0f: %.0f for %.0f (%.2f);", f.at, f.shown, o.length - f.at,
                      ratioOf(f, o.length));
        line += text;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// What the stretches were measured to cost beside what writing them took:
// per part of the timeline, the measured cost (processor seconds per second
// of timeline) and the seconds the export spent on the part, with their
// ratio; and what measuring took beside what the export used.
void listCosts(const Outcome& o) {
    if (!o.cost) {
        std::fprintf(stderr, "BENCH NOTE   costs: none measured\n");
        return;
    }
    const ExportCost& c = *o.cost;
    // When the progress crossed `share` of the timeline, by linear interpolation.
    auto crossed = [&](double share) -> std::optional<double> {
        for (std::size_t i = 1; i < o.progress.size(); ++i) {
            const auto& a = o.progress[i - 1];
            const auto& b = o.progress[i];
            if (b.progress >= share && b.progress > a.progress)
                return a.at + (b.at - a.at) * (share - a.progress) / (b.progress - a.progress);
        }
        return std::nullopt;
    };
    std::string line = "BENCH NOTE   costs (part: measured, of it decoding, seconds written in, ratio):";
    {
        char text[96];
        std::snprintf(text, sizeof text, " [rate factor %.1f, %.0f bytes a picture]", c.rateFactor.value_or(-1),
                      c.codedBytes.value_or(-1));
        line += text;
    }
    const std::size_t n = c.parts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto from = crossed(static_cast<double>(i) / n), to = crossed(static_cast<double>(i + 1) / n);
        char text[96];
        if (from && to)
            std::snprintf(text, sizeof text, " %zu: %.2f %.2f %.1f (%.2f);", i, c.parts[i],
                          i < c.decoding.size() ? c.decoding[i] : 0.0, *to - *from,
                          (*to - *from) / (c.parts[i] * c.duration / n));
        else
            std::snprintf(text, sizeof text, " %zu: %.2f;", i, c.parts[i]);
        line += text;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    // Where the processor time of each part went, by thread name.
    for (std::size_t i = 0; i + 1 < o.threads.size(); ++i) {
        std::map<std::string, double> byName;
        double sum = 0;
        for (const auto& [tid, use] : o.threads[i + 1]) {
            const auto before = o.threads[i].find(tid);
            const double took = use.seconds - (before == o.threads[i].end() ? 0.0 : before->second.seconds);
            if (took <= 0) continue;
            byName[use.name] += took;
            sum += took;
        }
        std::vector<std::pair<double, std::string>> used;
        for (const auto& [name, took] : byName) used.emplace_back(took, name);
        std::sort(used.rbegin(), used.rend());
        std::string threads = "BENCH NOTE   part " + std::to_string(i) + " processor seconds by thread: " +
                              std::to_string(static_cast<int>(std::lround(sum * 10))) + "/10 in all;";
        for (std::size_t k = 0; k < used.size() && k < 6; ++k) {
            char text[96];
            std::snprintf(text, sizeof text, " %s %.1f;", used[k].second.c_str(), used[k].first);
            threads += text;
        }
        std::fprintf(stderr, "%s\n", threads.c_str());
    }
    std::fprintf(stderr,
                 "BENCH NOTE   measuring the costs took %.1f s (they came %.1f s after the button), %.1f processor "
                 "seconds: %.1f%% of the %.0f processor seconds this process used in the export\n",
                 c.measuredIn, o.costAt.value_or(-1), c.processorSeconds, 100 * c.processorSeconds / std::max(o.cpu, 1e-3), o.cpu);
}

void writeTrace(const QString& folder, const QString& name, const Outcome& o) {
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QFile f(folder + "/" + name + ".csv");
    if (!f.open(QIODevice::WriteOnly)) return;
    QByteArray text = "seconds,progress,estimate,shown,truth,cpu,handed,rendered\n";
    std::size_t next = 0;
    for (const auto& [at, progress, cpu, handed, rendered] : o.progress) {
        // The progress rows, with the figure shown at that moment when there was one.
        while (next < o.figures.size() && o.figures[next].at < at) ++next;
        const bool figure = next < o.figures.size() && o.figures[next].at == at;
        text += QByteArray::number(at, 'f', 3) + "," + QByteArray::number(progress, 'f', 4) + ",";
        if (figure) {
            text += QByteArray::number(o.figures[next].estimate, 'f', 2) + "," +
                    QByteArray::number(o.figures[next].shown, 'f', 0) + ",";
        } else {
            text += ",,";
        }
        text += QByteArray::number(o.length - at, 'f', 2) + "," + QByteArray::number(cpu, 'f', 2) + "," +
                QByteArray::number(handed, 'f', 4) + "," + QByteArray::number(rendered, 'f', 4) + "\n";
    }
    f.write(text);
    // The measured costs beside it: when the queue had them, the timeline's
    // length, then each part's cost; on a second line the decoders' share, on
    // a third what measuring took (replay_export_time_left reads these), and
    // for H.264 and HEVC on a fourth the rate factor the runs came to and the
    // bytes a picture they were coded in, then the encoder, how far the
    // spread between the parts is believed, where the shots meet, and last
    // each run measured.
    if (!o.cost) return;
    QFile costs(folder + "/" + name + ".costs");
    if (!costs.open(QIODevice::WriteOnly)) return;
    QByteArray line = QByteArray::number(o.costAt.value_or(-1), 'f', 3) + "," + QByteArray::number(o.cost->duration, 'f', 3);
    for (double part : o.cost->parts) line += "," + QByteArray::number(part, 'f', 5);
    // And the decoders' share of each.
    line += "\ndecoding";
    for (double part : o.cost->decoding) line += "," + QByteArray::number(part, 'f', 5);
    // What measuring took beside the export: seconds on the clock, processor seconds.
    line += "\nmeasured," + QByteArray::number(o.cost->measuredIn, 'f', 3) + "," +
            QByteArray::number(o.cost->processorSeconds, 'f', 3);
    if (o.cost->rateFactor && o.cost->codedBytes)
        line += "\ncoded," + QByteArray::number(*o.cost->rateFactor, 'f', 2) + "," +
                QByteArray::number(*o.cost->codedBytes, 'f', 0);
    line += o.cost->codec == av::VideoEncoding::Codec::proRes ? "\ncodec,prores"
            : o.cost->codec == av::VideoEncoding::Codec::hevc ? "\ncodec,hevc"
                                                              : "\ncodec,h264";
    // How far the measured spread between the parts is taken at its word.
    line += "\nbelieved," + QByteArray::number(o.cost->believed, 'f', 3);
    // The processors the process could run on (the estimate reads what
    // the export got beside the measure by them).
    line += "\nprocessors," + QByteArray::number(allowedCores());
    line += "\nshots";
    for (double edge : o.cost->shots) line += "," + QByteArray::number(edge, 'f', 3);
    // Each run: the part it counts for, its first picture's time, the
    // encoder's cost it read (empty where it could not be coded) and, for
    // H.264 and HEVC, the rate factor it was coded at.
    line += "\nruns";
    for (const ExportCost::Measured& run : o.cost->runs) {
        line += "," + QByteArray::number(run.part) + ":" + QByteArray::number(run.from, 'f', 3) + ":" +
                (run.cost ? QByteArray::number(*run.cost, 'f', 5) : QByteArray());
        if (run.rateFactor) line += ":" + QByteArray::number(*run.rateFactor, 'f', 2);
    }
    costs.write(line + "\n");
}

// ---- the figures ----------------------------------------------------------------------------------

// Median, best and worst of ratios, ranked by how far each is from 1.
struct RatioSummary {
    double median = 0, best = 0, worst = 0;
    std::size_t rounds = 0;
};
RatioSummary summarizeRatios(std::vector<double> ratios) {
    RatioSummary s;
    if (ratios.empty()) return s;
    std::sort(ratios.begin(), ratios.end(), [](double a, double b) { return offBy(a) < offBy(b); });
    s.rounds = ratios.size();
    s.best = ratios.front();
    s.worst = ratios.back();
    // The middle round; with an even count, the farther from 1 of the middle two.
    s.median = ratios[ratios.size() / 2];
    return s;
}

std::string secondsSpan(std::vector<double> values) {
    if (values.empty()) return "none";
    std::sort(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.0f s (%.0f–%.0f)", bench::quantile(values, 0.5), values.front(), values.back());
    return text;
}

struct PhaseClock {
    bench::CpuTimes from = bench::cpuTimes();
    double busy() const { return bench::busyProcessors(from, bench::cpuTimes()); }
};

void printRatio(const std::string& key, const std::string& phase, const std::vector<double>& ratios,
                const std::string& context, const PhaseClock& clock) {
    if (ratios.empty()) {
        std::printf("BENCH %s [%s] not measured: no figure while %.0f s or more were left | %s\n", key.c_str(),
                    phase.c_str(), kJudgedFrom, context.c_str());
        std::fflush(stdout);
        return;
    }
    const RatioSummary s = summarizeRatios(ratios);
    std::printf("BENCH %s [%s] median=%.2f best=%.2f worst=%.2f rounds=%zu goal=within %.0f%% %s | %s | machine busy "
                "%.1f of %d processors, load %s\n",
                key.c_str(), phase.c_str(), s.median, s.best, s.worst, s.rounds, kGoal * 100,
                offBy(s.median) <= kGoal ? "met" : "NOT MET", context.c_str(), clock.busy(), bench::processors(),
                bench::loadAverages().c_str());
    std::fflush(stdout);
}

struct PresetRun {
    const char* key;
    ExportPreset preset;
};

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    using namespace qf;
    tuneAllocator();  // as the program does, so the figures are the program's
    QTemporaryDir root;
    if (!root.isValid()) return 1;
    // The bench's own home, settings and caches: nothing of the user's is read or written.
    for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = root.filePath(QString(key).toLower());
        QDir().mkpath(folder);
        qputenv(key, folder.toLocal8Bit());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The edit's length in each phase: what makes an export of 60 to 120 s
    // here, quiet and beside the hog.
    const double quietLength = std::clamp(envNumber("QF_BENCH_LENGTH", 200), 20.0, 600.0);
    const double loadedLength = std::clamp(envNumber("QF_BENCH_LOADED_LENGTH", 100), 20.0, 600.0);
    const double longest = std::max(quietLength, loadedLength);
    double length = quietLength;
    const bool camera = qEnvironmentVariable("QF_BENCH_EDIT") == "camera";
    const char* editName = camera ? "camera" : "shots";
    const int rounds = static_cast<int>(envNumber("QF_BENCH_ROUNDS", 3));
    const int stressWorkers = static_cast<int>(envNumber("QF_BENCH_STRESS", bench::processors()));
    const QString trace = qEnvironmentVariable("QF_BENCH_TRACE");
    std::vector<PresetRun> presets;
    {
        const QString wanted = qEnvironmentVariableIsSet("QF_BENCH_PRESETS") ? qEnvironmentVariable("QF_BENCH_PRESETS")
                                                                             : QString("master,youtube");
        for (const QString& w : wanted.split(',', Qt::SkipEmptyParts)) {
            if (w == "master") presets.push_back({"master", ExportPreset::h264Master});
            if (w == "youtube") presets.push_back({"youtube", ExportPreset::youtube1080});
            if (w == "hevc") presets.push_back({"hevc", ExportPreset::h265Master});
            if (w == "prores") presets.push_back({"prores", ExportPreset::proRes});
        }
        if (presets.empty()) presets = {{"master", ExportPreset::h264Master}, {"youtube", ExportPreset::youtube1080}};
    }

    const auto began = Clock::now();
    const QString media = root.filePath("media"), exports = root.filePath("Exports");
    QDir().mkpath(media);
    QDir().mkpath(exports);
    QStringList paths;
    QString why;
    // Each clip covers its quarter and the two seconds before it a dissolve reaches back into.
    if (!makeMedia(media, camera, longest / 4 + 3, longest + 2, &paths, &why)) {
        std::printf("BENCH export_time_left not measured: %s\n", qPrintable(why));
        return 1;
    }
    std::fprintf(stderr, "BENCH NOTE making the media took %.0f s\n", secondsSince(began));

    // The tab as the app makes it: the process-wide analyses behind its
    // imports, film strips and scrub frames kept on disk, no session restored.
    EditorEnvironment& env = EditorEnvironment::standard();
    env.arguments = {"bench"};
    env.sceneTags = &SceneTagStore::shared();
    env.analysisWarmer = &AnalysisWarmer::shared();
    env.makeMediaStore = [] {
        auto store = std::make_unique<MediaStore>();
        store->setScrubCaches(std::make_unique<FilmStripCache>(), std::make_unique<ScrubFrameCache>());
        return store;
    };
    env.launchTask = [](EditorModel&) {};
    auto model = std::make_unique<EditorModel>(QString(), false, env);
    std::vector<MediaAsset> imported;
    bool importDone = false;
    model->library().importFiles(paths, false, [&](std::vector<MediaAsset> a) {
        imported = std::move(a);
        importDone = true;
    });
    if (!runUntil([&] { return importDone; }, 300) || imported.size() != 5) {
        std::printf("BENCH export_time_left not measured: the import brought %zu of 5 files\n", imported.size());
        return 1;
    }
    // In the order the files were given.
    std::vector<MediaAsset> ordered;
    for (const QString& path : paths)
        for (const MediaAsset& a : imported)
            if (QString::fromStdString(a.path) == path) ordered.push_back(a);
    if (ordered.size() != 5) {
        std::printf("BENCH export_time_left not measured: the imported items do not name the files made\n");
        return 1;
    }
    buildEdit(*model, ordered, length);
    std::fprintf(stderr, "BENCH NOTE the background work on the imports settled after %.0f s\n", settle());

    // The costs as measured with no export beside them, for comparison with
    // those the queue measures at the start of each export.
    if (qEnvironmentVariableIsSet("QF_BENCH_ALONE")) {
        const ExportSettings settings = ExportPreset(ExportPreset::h264Master).settings(model->project());
        const auto built = ProResSample::build(model->project(), settings, detachedRenderInputs(*model, model->project()));
        if (built && built->videoComposition) {
            const QSize size = settings.renderSize(settings.output(model->project()));
            // Twice alone, then beside a hog on every processor: what the
            // machine's other work does to the costs measured.
            for (const char* when : {"alone", "alone again", "beside a hog on every processor"}) {
                std::optional<bench::Stress> hog;
                if (std::string(when).starts_with("beside")) {
                    hog.emplace(bench::processors());
                    runUntil([] { return false; }, 2);
                }
                const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(settings, size, kFps, *built->videoComposition));
                std::string line = std::string("BENCH NOTE costs measured ") + when + ":";
                if (cost) {
                    for (std::size_t i = 0; i < cost->parts.size(); ++i) {
                        char text[64];
                        std::snprintf(text, sizeof text, " %zu: %.2f %.2f;", i, cost->parts[i], cost->decoding[i]);
                        line += text;
                    }
                    char text[96];
                    std::snprintf(text, sizeof text, " rate factor %.1f, %.0f bytes a picture, in %.1f s",
                                  cost->rateFactor.value_or(-1), cost->codedBytes.value_or(-1), cost->measuredIn);
                    line += text;
                }
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
    }
    bench::Phases phases(stressWorkers);
    phases.each([&](const bench::Phase& phase) {
        if (const double wanted = phase.loaded() ? loadedLength : quietLength; wanted != length) {
            length = wanted;
            buildEdit(*model, ordered, length);
            std::fprintf(stderr, "BENCH NOTE the edit made %.0f s long; settled after %.0f s\n", length, settle());
        }
        PhaseClock clock;
        for (const PresetRun& run : presets) {
            std::vector<double> first, worst, median, minute, lengths, firstAt;
            std::string failure;
            for (int round = 1; round <= rounds; ++round) {
                const QString name = QString("%1 %2 %3").arg(QString::fromStdString(phase.name()), run.key).arg(round);
                const Outcome o = exportOnce(*model, run.preset, exports, name, ExportCost::partsFor(length));
                QFile::remove(exports + "/" + name + ".mp4");
                writeTrace(trace, QString(name).replace(' ', '-'), o);
                if (!o.done) {
                    failure = o.why;
                    std::fprintf(stderr, "BENCH NOTE [%s] %s round %d: %s\n", phase.name().c_str(), run.key, round,
                                 o.why.c_str());
                    continue;
                }
                const Judged j = judge(o);
                lengths.push_back(o.length);
                if (j.first) first.push_back(*j.first), firstAt.push_back(*j.firstAt);
                if (j.worst) worst.push_back(*j.worst);
                if (j.median) median.push_back(*j.median);
                if (j.firstMinute) minute.push_back(*j.firstMinute);
                std::fprintf(stderr,
                             "BENCH NOTE [%s] %s round %d: export %.1f s, %zu figures, the first %.1f s after the "
                             "button (ratio %.2f), worst %.2f at %.1f s, median %.2f, first minute's worst %.2f, the main loop "
                             "held at most %.0f ms (the button's call %.0f ms), load %s\n",
                             phase.name().c_str(), run.key, round, o.length, o.figures.size(), j.firstAt.value_or(-1),
                             j.first.value_or(0), j.worst.value_or(0), j.worstAt.value_or(-1), j.median.value_or(0),
                             j.firstMinute.value_or(0), o.longestHeld * 1000, o.buttonHeld * 1000, bench::loadAverages().c_str());
                listFigures(o);
                listCosts(o);
                for (const std::string& hold : o.holds) std::fprintf(stderr, "BENCH NOTE   %s\n", hold.c_str());
            }
            if (lengths.empty()) {
                std::printf("BENCH export_time_left_%s_%s [%s] not measured: %s\n", editName, run.key, phase.name().c_str(),
                            failure.c_str());
                continue;
            }
            const std::string context = "export " + secondsSpan(lengths) + " of a " +
                                        std::to_string(static_cast<int>(length)) + " s 1080p30 edit of " + editName +
                                        ", first figure after " +
                                        secondsSpan(firstAt);
            const std::string key = std::string("export_time_left_") + editName + "_" + run.key;
            printRatio(key + "_first", phase.name(), first, context, clock);
            printRatio(key + "_worst", phase.name(), worst, context, clock);
            printRatio(key + "_median", phase.name(), median, context, clock);
            printRatio(key + "_first_minute", phase.name(), minute, context, clock);
        }
    });
    std::fprintf(stderr, "BENCH NOTE the run took %.0f s\n", secondsSince(began));
    std::fflush(nullptr);
    root.remove();
    // Workers of the shared pool may still be in an analysis nothing waits
    // for; end here, as the program does, rather than tear them down.
    std::_Exit(0);
}
