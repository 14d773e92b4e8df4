// The sound path of playback: 8 lanes (one per track, each a 48 kHz stereo
// tone) read, pumped and mixed for 60 s of sound. Two runs: one driven as
// fast as it goes (CPU per second of sound, the pure cost), and one in real
// time on the null output's own clock with the stream's own 10 ms timer
// (CPU per second of sound and underruns, which should be none). There is
// no peer program for this path, so each figure is printed with its goal.
//
//     bench_audio [seconds of sound, default 60]

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/audio/audio_output.h"
#include "platform/av/composition.h"
#include "playback/audio_stream.h"

namespace {

constexpr int kLanes = 8;
constexpr double kCpuGoalMs = 50;  // per second of sound: 5 % of one core

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Setup {
    std::shared_ptr<qf::av::Composition> composition;
    std::map<qf::Uuid, qf::AudioStream::LaneConfig> lanes;
    double duration = 0;
};

std::optional<Setup> makeSetup(const QTemporaryDir& dir, double seconds) {
    Setup s;
    s.composition = std::make_shared<qf::av::Composition>();
    s.duration = seconds + 2;
    for (int i = 0; i < kLanes; ++i) {
        const QString path = dir.filePath(QString("lane%1.wav").arg(i));
        if (!ffmpeg({"-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(220 + 110 * i).arg(s.duration),
                     "-ac", "2", "-c:a", "pcm_s16le", path}))
            return std::nullopt;
        auto file = qf::av::MediaFile::open(path.toStdString());
        if (!file || !file->firstTrack(qf::av::MediaType::audio)) return std::nullopt;
        auto& track = s.composition->addTrack(qf::av::MediaType::audio);
        if (!track.insertTimeRange(qf::av::TickRange::seconds(0, s.duration), file, file->firstTrack(qf::av::MediaType::audio)->index, 0))
            return std::nullopt;
        s.lanes[qf::Uuid::random()] = {{track.trackID()}, 48000, false, static_cast<std::size_t>(i + 1)};
    }
    return s;
}

void report(const char* name, double value, const char* unit, double goal, const char* goalText) {
    std::printf("BENCH %s ours=%.2f%s goal=%s%.0f%s\n", name, value, unit, goalText, goal, unit);
    std::fflush(stdout);
}

// As fast as it goes: the test harness's stepping, pump then 10 ms of mixing.
void driven(const Setup& s, double seconds) {
    auto o = std::make_unique<qf::audio::NullAudioOutput>(48000, qf::audio::NullAudioOutput::Mode::driven);
    auto* output = o.get();
    qf::AudioStream stream(std::move(o), nullptr);
    stream.load(s.composition, nullptr, s.duration, s.lanes);
    stream.start(0, 0);
    stream.waitUntilIdle();
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (long long i = 0; i < static_cast<long long>(seconds * 100); ++i) {
        stream.pumpNow();
        output->advance(480);
    }
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    report("audio_8_lanes_cpu_driven", cpu * 1000 / seconds, "ms", kCpuGoalMs, "<");
    std::printf("BENCH audio_8_lanes_speed_driven %.1fx\n", seconds / wall);
    stream.stop();
    stream.waitUntilIdle();
}

// In real time: the null output pulls 10 ms blocks on the steady clock and
// never waits for the mixer; the stream's timer pumps every 10 ms.
void realTime(const Setup& s, double seconds) {
    auto o = std::make_unique<qf::audio::NullAudioOutput>(48000, qf::audio::NullAudioOutput::Mode::realTime, 0.01);
    qf::AudioStream stream(std::move(o), nullptr);
    stream.load(s.composition, nullptr, s.duration, s.lanes);
    stream.waitUntilIdle();
    const double cpu0 = cpuSeconds();
    stream.start(0, stream.hostNow() + 0.1);
    stream.waitUntilIdle();
    const double startHost = stream.hostNow();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double played = stream.hostNow() - startHost;
    const double cpu = cpuSeconds() - cpu0;
    const auto underruns = stream.synchronizer().underruns();
    const auto missed = stream.synchronizer().missedBlocks();
    stream.stop();
    stream.waitUntilIdle();
    report("audio_8_lanes_cpu_realtime", cpu * 1000 / played, "ms", kCpuGoalMs, "<");
    report("audio_8_lanes_underruns_realtime", static_cast<double>(underruns), "", 0, "");
    report("audio_8_lanes_missed_blocks_realtime", static_cast<double>(missed), "", 0, "");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    QTemporaryDir dir;
    const auto setup = makeSetup(dir, seconds);
    if (!setup) {
        std::fprintf(stderr, "bench_audio: ffmpeg could not make the tones\n");
        return 1;
    }
    driven(*setup, seconds);
    realTime(*setup, seconds);
    return 0;
}
