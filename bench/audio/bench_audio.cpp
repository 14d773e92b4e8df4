// The sound path of playback: 8 lanes (one per track, each a 48 kHz stereo
// tone) read, pumped and mixed. Two runs: one driven as fast as it goes
// (CPU per second of sound, the pure cost, and the speed over real time, each
// round 10 s of sound), and one in real time on the null output's own clock
// with the stream's own 10 ms timer, each round 60 s of sound (CPU per second
// of sound; underruns and blocks the output left silent, which should be
// none; and blocks the output played from the sound mixed ahead because the
// mixer was busy, no goal). Every figure is taken quiet and then beside a CPU
// hog through the shared harness, each with its median, best and worst over
// the rounds and how busy the machine was. There is no peer program for this
// path, so each figure is printed with its goal.
//
//     bench_audio [seconds of sound per real-time round, default 60] [rounds, default 3]
//
//     BENCH audio_8_lanes_cpu_driven [quiet|loaded] median=… best=… worst=… goal=<=50.00ms
//     BENCH audio_8_lanes_speed_driven [...] median=…x …
//     BENCH audio_8_lanes_cpu_realtime [...] median=…ms … goal=<=50.00ms
//     BENCH audio_8_lanes_underruns_realtime [...] … goal=<=0.00
//     BENCH audio_8_lanes_missed_blocks_realtime [...] … goal=<=0.00
//     BENCH audio_8_lanes_blocks_from_mix_ahead_realtime [...] …

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/audio/audio_output.h"
#include "platform/av/composition.h"
#include "playback/audio_stream.h"
#include "under_load.h"

namespace {

constexpr int kLanes = 8;
constexpr double kCpuGoalMs = 50;  // per second of sound: 5 % of one core
constexpr double kDrivenSeconds = 10;  // of sound, per driven round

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

struct Driven {
    double cpuMs = 0;  // per second of sound
    double speed = 0;  // seconds of sound per second
};

// As fast as it goes: the test harness's stepping, pump then 10 ms of mixing.
Driven driven(const Setup& s, double seconds) {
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
    stream.stop();
    stream.waitUntilIdle();
    return {cpu * 1000 / seconds, seconds / wall};
}

struct RealTime {
    double cpuMs = 0;  // per second of sound
    double underruns = 0, missed = 0, fromAhead = 0;
};

// In real time: the null output pulls 10 ms blocks on the steady clock and
// never waits for the mixer; the stream's timer pumps every 10 ms.
RealTime realTime(const Setup& s, double seconds) {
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
    RealTime r;
    r.underruns = static_cast<double>(stream.synchronizer().underruns());
    r.missed = static_cast<double>(stream.synchronizer().missedBlocks());
    r.fromAhead = static_cast<double>(stream.synchronizer().blocksFromMixAhead());
    stream.stop();
    stream.waitUntilIdle();
    r.cpuMs = cpu * 1000 / played;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const auto setup = makeSetup(dir, std::max(seconds, kDrivenSeconds));
    if (!setup) {
        std::fprintf(stderr, "bench_audio: ffmpeg could not make the tones\n");
        return 1;
    }
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        std::vector<double> cpu, speed;
        for (int i = 0; i < std::max(rounds, 5); ++i) {
            const Driven d = driven(*setup, kDrivenSeconds);
            cpu.push_back(d.cpuMs);
            speed.push_back(d.speed);
        }
        p.figure("audio_8_lanes_cpu_driven", cpu, "ms", kCpuGoalMs);
        p.figure("audio_8_lanes_speed_driven", speed, "x", std::nullopt, false);

        std::vector<double> rtCpu, underruns, missed, fromAhead;
        for (int i = 0; i < rounds; ++i) {
            const RealTime r = realTime(*setup, seconds);
            rtCpu.push_back(r.cpuMs);
            underruns.push_back(r.underruns);
            missed.push_back(r.missed);
            fromAhead.push_back(r.fromAhead);
        }
        p.figure("audio_8_lanes_cpu_realtime", rtCpu, "ms", kCpuGoalMs);
        p.figure("audio_8_lanes_underruns_realtime", underruns, "", 0);
        p.figure("audio_8_lanes_missed_blocks_realtime", missed, "", 0);
        p.figure("audio_8_lanes_blocks_from_mix_ahead_realtime", fromAhead, "");
    });
    return 0;
}
