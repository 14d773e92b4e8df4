// Voice isolation of two minutes of speech over pink noise and a held tone,
// as a multiple of real time: the spectral isolator alone, and the whole
// render of both stems (decoding, isolation, subtraction, polishing and the
// WAV stems), beside the ffmpeg program's FFT denoiser (afftdn) on the same
// file writing one WAV.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/audio_enhancer.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_isolator.h"
#include "platform/core/app_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// True only for a normal exit with code 0 within 900,000 ms (fifteen minutes). The exit code is
// looked at last because it means nothing after a crash.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(900000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The shared options go ahead of the caller's. -y matters when rounds repeat, as each writes the
// same peer.wav again; -nostdin keeps ffmpeg from waiting on the terminal.
bool ffmpeg(const QStringList& args) {
    return run("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
}

// Takes the smallest of the seconds f returns, the round least disturbed by other work. f does its
// own timing, so it can leave its setup out.
template <class F>
double best(int rounds, F f) {
    double b = 1e300;
    for (int i = 0; i < rounds; ++i) b = std::min(b, f());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    constexpr double kSeconds = 120;

    const QString speech = dir.filePath("speech.wav"), mix = dir.filePath("mix.wav");
    // The speech is looped without end, so the noise and tone, both 120 s long, set the length
    // through duration=shortest. normalize=0 adds the three at their given levels rather than
    // scaling them down by the number of inputs.
    if (!run("espeak-ng", {"-s", "150", "-w", speech,
                           "Voice isolation keeps the words and drops the hiss. The quick brown fox jumps over the lazy "
                           "dog while a steady tone hums beneath the speech."}) ||
        !ffmpeg({"-stream_loop", "-1", "-i", speech, "-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.1:duration=120",
                 "-f", "lavfi", "-i", "sine=frequency=220:duration=120", "-filter_complex",
                 "[0]aresample=48000,volume=1.0[s];[2]volume=0.2[t];[s][1][t]amix=inputs=3:duration=shortest:normalize=0",
                 "-t", "120", "-ar", "48000", "-ac", "2", "-c:a", "pcm_s16le", mix})) {
        std::fprintf(stderr, "bench_voice: could not make the mix\n");
        return 1;
    }

    const double peer = best(2, [&] {
        auto t = Clock::now();
        ffmpeg({"-i", mix, "-af", "afftdn=nr=30:nf=-40", "-c:a", "pcm_s16le", dir.filePath("peer.wav")});
        return secondsSince(t);
    });

    // The isolator alone, over the decoded sound in memory.
    auto file = qf::av::MediaFile::open(mix.toStdString());
    if (!file || !file->firstTrack(qf::av::MediaType::audio)) {
        std::fprintf(stderr, "bench_voice: could not open the mix\n");
        return 1;
    }
    const int track = file->firstTrack(qf::av::MediaType::audio)->index;
    qf::AudioEnhancer::decode(file, track, dir.filePath("original.caf"));
    qf::SoundFileReader in(dir.filePath("original.caf"));
    // r takes its size from l, so l has to be declared first.
    std::vector<float> l(static_cast<std::size_t>(in.length())), r(l.size());
    in.read(l.data(), r.data(), in.length());
    const double isolator = best(3, [&] {
        // process works on writable buffers, so each round starts from fresh copies and a new
        // isolator, both made before the clock starts.
        std::vector<float> a = l, b = r;
        qf::VoiceIsolator iso;
        auto t = Clock::now();
        // Blocks of 4096 samples with a shorter last one: 10,000 samples would go as 4096, 4096
        // and 1808.
        for (std::size_t at = 0; at < a.size(); at += 4096)
            iso.process(a.data() + at, b.data() + at, static_cast<int>(std::min<std::size_t>(4096, a.size() - at)));
        return secondsSince(t);
    });

    // Unlike the isolator figure, this starts from the opened file, so decoding and writing both
    // stems are in the time.
    const double render = best(2, [&] {
        const qf::AudioEnhancer::Stems stems{dir.filePath("voice.wav"), dir.filePath("rest.wav")};
        auto t = Clock::now();
        qf::AudioEnhancer::render(file, track, stems, {});
        return secondsSince(t);
    });

    std::printf("BENCH voice_isolator_120s %.1fx\n", kSeconds / isolator);
    // The ratio of the speeds is the times turned round: 4 s for ours and 2 s for the peer print
    // 30.0x, 60.0x and 0.50.
    std::printf("BENCH voice_stems_render_120s ours=%.1fx peer=%.1fx ratio=%.2f\n", kSeconds / render, kSeconds / peer,
                peer / render);
    return 0;
}
