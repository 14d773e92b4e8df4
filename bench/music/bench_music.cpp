// Beat tracking on a set of generated songs whose every beat and bar start
// is known: mean beat F-measure (±70 ms), tempo within 4 %, and bar-start
// F-measure on the four-beat songs with drums, beside aubio's beat tracker
// (`aubiotrack`, the command-line form of `aubio beat`) on the same files;
// then the time each takes per minute of music, quiet and under load. Also
// how many songs keep the same beats and bar starts when played 20 dB
// quieter or dithered with another seed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "platform/core/app_paths.h"
#include "song_synth.h"
#include "under_load.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Processor time this thread has used, in seconds: the analysis's own cost
// on one core, whatever else the machine is doing.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr double kFileRate = 44100;

// 16-bit stereo WAV of the mono samples.
bool writeWav(const QString& path, const std::vector<float>& mono, int rate) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::uint32_t data = static_cast<std::uint32_t>(mono.size() * 4);
    QByteArray b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff)); };
    b.append("RIFF");
    u32(36 + data);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 4));
    u16(4);
    u16(16);
    b.append("data");
    u32(data);
    b.reserve(b.size() + static_cast<qsizetype>(data));
    for (float v : mono) {
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        for (int ch = 0; ch < 2; ++ch) u16(static_cast<std::uint16_t>(s));
    }
    return file.write(b) == b.size();
}

// aubio's beat times for the file, or none when it cannot run.
std::optional<std::vector<double>> aubioBeats(const QString& path) {
    QProcess p;
    p.start("aubiotrack", {"-i", path});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    std::vector<double> beats;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok) beats.push_back(t);
    }
    return beats;
}

// Tempo from the median spacing of beats.
double tempoOf(const std::vector<double>& beats) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
    if (gaps.empty()) return 0;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return 60.0 / gaps[gaps.size() / 2];
}

std::vector<double> barStarts(const qf::MusicAnalysis& m) {
    std::vector<double> out;
    for (std::size_t k = static_cast<std::size_t>(m.barPhase); k < m.beats.size(); k += 4) out.push_back(m.beats[k]);
    return out;
}

// The same beats (within a frame) and the same bar starts.
bool sameResult(const qf::MusicAnalysis& a, const qf::MusicAnalysis& b) {
    const double frame = 512.0 / qf::music::kRate;
    if (a.beats.size() != b.beats.size()) return false;
    for (std::size_t i = 0; i < a.beats.size(); ++i)
        if (std::abs(a.beats[i] - b.beats[i]) > frame) return false;
    return a.barPhase == b.barPhase;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    // --scores [part of a name]: the accuracy figures alone, of the songs
    // whose names hold that text.
    const bool scoresOnly = argc > 1 && std::string(argv[1]) == "--scores";
    const std::string only = scoresOnly && argc > 2 ? argv[2] : "";

    struct Entry {
        qf::songs::Song song;
        qf::songs::Rendered truth;
        QString path;
        double seconds = 0;
    };
    std::vector<Entry> set;
    double minutes = 0;
    for (const auto& song : qf::songs::benchSet()) {
        if (song.name.find(only) == std::string::npos) continue;
        Entry e{song, qf::songs::render(song, kFileRate), dir.filePath(QString("song%1.wav").arg(set.size())), 0};
        e.seconds = e.truth.samples.size() / kFileRate;
        minutes += e.seconds / 60;
        if (!writeWav(e.path, e.truth.samples, static_cast<int>(kFileRate))) {
            std::fprintf(stderr, "bench_music: could not write %s\n", qPrintable(e.path));
            return 1;
        }
        set.push_back(std::move(e));
    }
    std::printf("BENCH music set: %zu songs, %.1f minutes, written as 16-bit 44.1 kHz WAV\n", set.size(), minutes);

    // Accuracy, once: both are deterministic.
    std::printf("%-34s %6s | %6s %6s %6s | %6s %6s %6s\n", "song", "bpm", "ours", "beatF", "barF", "aubio", "beatF",
                "barF");
    double oursBeatF = 0, aubioBeatF = 0, oursBarF = 0, aubioBarF = 0;
    int barSongs = 0, steady = 0, oursTempo = 0, aubioTempo = 0;
    bool aubioRan = true;
    for (const Entry& e : set) {
        QFile::remove(qf::music::cacheURL(e.path));
        const auto ours = qf::MediaAnalyzer::music(e.path);
        if (!ours) {
            std::fprintf(stderr, "bench_music: no analysis of %s\n", e.song.name.c_str());
            return 1;
        }
        const double bF = qf::songs::fMeasure(ours->beats, e.truth.beats);
        const bool fourWithDrums = e.song.beatsPerBar == 4 && e.song.style != qf::songs::Style::ballad;
        const double dF = qf::songs::fMeasure(barStarts(*ours), e.truth.downbeats);
        std::optional<std::vector<double>> peer = scoresOnly ? std::nullopt : aubioBeats(e.path);
        aubioRan = aubioRan && peer.has_value();
        const double pF = peer ? qf::songs::fMeasure(*peer, e.truth.beats) : 0;
        const double pTempo = peer ? tempoOf(*peer) : 0;
        oursBeatF += bF;
        aubioBeatF += pF;
        if (fourWithDrums) {
            ++barSongs;
            oursBarF += dF;
        }
        if (e.song.jumpBar == 0) {
            ++steady;
            oursTempo += std::abs(ours->bpm - e.song.bpm) <= 0.04 * e.song.bpm;
            aubioTempo += std::abs(pTempo - e.song.bpm) <= 0.04 * e.song.bpm;
        }
        std::printf("%-34s %6.1f | %6.1f %6.3f %6s | %6.1f %6.3f %6s\n", e.song.name.c_str(), e.song.bpm, ours->bpm, bF,
                    fourWithDrums ? QByteArray::number(dF, 'f', 3).constData() : "-", pTempo, pF, "n/a");
    }
    (void)aubioBarF;
    const double n = static_cast<double>(set.size());
    std::printf("BENCH music_beat_f_measure ours=%.3f aubio=%.3f (mean over %zu songs, ±70 ms) goal>=0.90 and ahead of aubio %s\n",
                oursBeatF / n, aubioRan ? aubioBeatF / n : 0.0, set.size(),
                oursBeatF / n >= 0.9 && oursBeatF > aubioBeatF ? "met" : "NOT MET");
    std::printf("BENCH music_tempo_within_4pct ours=%d/%d aubio=%d/%d (steady songs; aubio's from its median beat spacing)\n",
                oursTempo, steady, aubioTempo, steady);
    std::printf("BENCH music_bar_start_f_measure ours=%.3f (mean over %d four-beat songs with drums; aubio's beat "
                "tracker gives no bar starts) goal>=0.80 %s\n",
                oursBarF / barSongs, barSongs, oursBarF / barSongs >= 0.8 ? "met" : "NOT MET");

    // Stability: the same songs 20 dB quieter, and dithered with another seed.
    {
        int sameQuiet = 0, sameDither = 0;
        for (const Entry& e : set) {
            const auto a = qf::songs::render(e.song, qf::music::kRate);
            auto quiet = e.song;
            quiet.gainDb -= 20;
            auto reseeded = e.song;
            reseeded.dither = true;
            reseeded.ditherSeed = e.song.ditherSeed + 1000;
            const auto ra = qf::MediaAnalyzer::beats(a.samples, qf::music::kRate);
            const auto rq = qf::MediaAnalyzer::beats(qf::songs::render(quiet, qf::music::kRate).samples, qf::music::kRate);
            const auto rd = qf::MediaAnalyzer::beats(qf::songs::render(reseeded, qf::music::kRate).samples, qf::music::kRate);
            const bool q = ra && rq && sameResult(*ra, *rq), d = ra && rd && sameResult(*ra, *rd);
            sameQuiet += q;
            sameDither += d;
            if (!q || !d)
                std::printf("  changes: %s%s%s\n", e.song.name.c_str(), q ? "" : " (20 dB quieter)", d ? "" : " (other dither)");
        }
        std::printf("BENCH music_stability same beats and bar starts: 20 dB quieter %d/%zu, other dither %d/%zu\n", sameQuiet,
                    set.size(), sameDither, set.size());
    }
    if (scoresOnly) return 0;

    // Speed: seconds per minute of music for the whole file (decoding
    // included) beside aubio on the same files, and the analysis alone.
    std::vector<std::vector<float>> mono;
    for (const Entry& e : set) {
        auto m = qf::MediaAnalyzer::readMono(e.path, qf::music::kRate);
        mono.push_back(m ? *m : std::vector<float>{});
    }
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        std::vector<double> ours, peer, analysis, analysisCpu;
        for (int round = 0; round < 3; ++round) {
            auto t = Clock::now();
            for (const Entry& e : set) {
                QFile::remove(qf::music::cacheURL(e.path));
                (void)qf::MediaAnalyzer::music(e.path);
            }
            ours.push_back(secondsSince(t) / minutes);
            t = Clock::now();
            const double cpu = threadSeconds();
            for (const auto& m : mono) (void)qf::MediaAnalyzer::beats(m, qf::music::kRate);
            analysis.push_back(secondsSince(t) / minutes);
            analysisCpu.push_back((threadSeconds() - cpu) / minutes);
            t = Clock::now();
            for (const Entry& e : set) (void)aubioBeats(e.path);
            peer.push_back(secondsSince(t) / minutes);
        }
        p.ratio("music_file_seconds_per_minute_vs_aubio", ours, peer, "s");
        p.figure("music_analysis_seconds_per_minute", analysis, "s", 0.2);
        p.figure("music_analysis_cpu_seconds_per_minute", analysisCpu, "s", 0.2);
    });
    return 0;
}
