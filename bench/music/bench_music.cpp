// Beat tracking on songs whose every beat and bar start is known, beside
// aubio on the same files in the same run:
//  - General-MIDI songs written here and played by fluidsynth (styles, kits,
//    mixes and tempos of midi_songs.h): mean beat F-measure (±70 ms), tempo
//    within 4 % (`aubio tempo` for the peer), and bar-start F-measure on the
//    four-beat songs with drums (aubio's beat tracker gives no bar starts);
//  - the songs of our own synthesiser (song_synth.h), the same figures;
//  - whether the same sound 20 dB quieter, or dithered afresh, keeps its
//    beats and bar starts;
//  - the time per minute of music, the file read included and the analysis
//    alone (wall clock and this thread's processor time), quiet and under
//    load, beside `aubiotrack` on the same files.
//
//  - two sets of General-MIDI songs kept apart from the first (other
//    grooves, kits, instruments, tempos and mixes), scored the same way, so
//    that a rule fitted to the first set shows itself there;
//
//   bench_music [--scores [part of a name]] [--heldout] [--songs DIR]
// --scores gives the accuracy figures alone, of the songs whose names hold
// that text; --songs keeps the played MIDI songs in DIR and plays again only
// those missing; --heldout plays and scores the sets kept apart alone.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "midi_songs.h"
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

constexpr int kFileRate = 44100;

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

std::optional<QByteArray> run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

// aubio's beat times for the file, or none when it cannot run.
std::optional<std::vector<double>> aubioBeats(const QString& path) {
    const auto out = run("aubiotrack", {"-i", path});
    if (!out) return std::nullopt;
    std::vector<double> beats;
    for (const QByteArray& line : out->split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok) beats.push_back(t);
    }
    return beats;
}

// aubio's tempo of the file ("120.00 bpm"), or 0.
double aubioTempo(const QString& path) {
    const auto out = run("aubio", {"tempo", "-i", path});
    if (!out) return 0;
    bool ok = false;
    const double bpm = out->trimmed().split(' ').value(0).toDouble(&ok);
    return ok ? bpm : 0;
}

std::vector<double> barStarts(const qf::MusicAnalysis& m) {
    std::vector<double> out;
    for (std::size_t k = static_cast<std::size_t>(m.barPhase); k < m.beats.size(); k += 4) out.push_back(m.beats[k]);
    return out;
}

// Which beat of the bar the chosen bar starts fall on, most often (0 is the
// first beat; -1 when they meet no played beat).
int barOffset(const qf::MusicAnalysis& m, const std::vector<double>& beats, int pickup, int beatsPerBar) {
    std::map<int, int> votes;
    for (double b : barStarts(m)) {
        const auto it = std::min_element(beats.begin(), beats.end(),
                                         [&](double x, double y) { return std::abs(x - b) < std::abs(y - b); });
        if (it == beats.end() || std::abs(*it - b) > 0.07) continue;
        const int k = static_cast<int>(it - beats.begin());
        ++votes[((k - pickup) % beatsPerBar + beatsPerBar) % beatsPerBar];
    }
    int best = -1, most = 0;
    for (auto [offset, n] : votes)
        if (n > most) {
            most = n;
            best = offset;
        }
    return best;
}

// The same beats (within a frame) and the same bar starts.
bool sameResult(const qf::MusicAnalysis& a, const qf::MusicAnalysis& b) {
    const double frame = 512.0 / qf::music::kRate;
    if (a.beats.size() != b.beats.size()) return false;
    for (std::size_t i = 0; i < a.beats.size(); ++i)
        if (std::abs(a.beats[i] - b.beats[i]) > frame) return false;
    return a.barPhase == b.barPhase;
}

struct Entry {
    std::string name;
    double bpm = 0;
    bool steady = true;        // one tempo all through
    bool fourWithDrums = false;
    int pickup = 0, beatsPerBar = 4;
    std::vector<double> beats, downbeats;
    QString path;
    double seconds = 0;
};

struct Totals {
    double beatF = 0, peerBeatF = 0, barF = 0;
    int songs = 0, barSongs = 0, steady = 0, tempo = 0, peerTempo = 0, barsRight = 0;
    bool peerRan = true;
};

// Scores the set and prints a line per song and the set's BENCH lines.
Totals score(const std::vector<Entry>& set, const char* title, const char* key, bool withPeer) {
    std::printf("\n%s\n%-40s %6s | %6s %6s %6s %3s | %6s %6s\n", title, "song", "bpm", "ours", "beatF", "barF", "bar",
                "aubio", "beatF");
    Totals t;
    for (const Entry& e : set) {
        QFile::remove(qf::music::cacheURL(e.path));
        const auto ours = qf::MediaAnalyzer::music(e.path);
        if (!ours) {
            std::fprintf(stderr, "bench_music: no analysis of %s\n", e.name.c_str());
            std::exit(1);
        }
        const double bF = qf::songs::fMeasure(ours->beats, e.beats);
        const double dF = qf::songs::fMeasure(barStarts(*ours), e.downbeats);
        std::optional<std::vector<double>> peer = withPeer ? aubioBeats(e.path) : std::nullopt;
        const double peerBpm = withPeer ? aubioTempo(e.path) : 0;
        t.peerRan = t.peerRan && (!withPeer || peer.has_value());
        const double pF = peer ? qf::songs::fMeasure(*peer, e.beats) : 0;
        ++t.songs;
        t.beatF += bF;
        t.peerBeatF += pF;
        const int offset = e.fourWithDrums ? barOffset(*ours, e.beats, e.pickup, e.beatsPerBar) : -1;
        if (e.fourWithDrums) {
            ++t.barSongs;
            t.barF += dF;
            t.barsRight += offset == 0;
        }
        if (e.steady) {
            ++t.steady;
            t.tempo += std::abs(ours->bpm - e.bpm) <= 0.04 * e.bpm;
            t.peerTempo += std::abs(peerBpm - e.bpm) <= 0.04 * e.bpm;
        }
        std::printf("%-40s %6.1f | %6.1f %6.3f %6s %3s | %6.1f %6.3f\n", e.name.c_str(), e.bpm, ours->bpm, bF,
                    e.fourWithDrums ? QByteArray::number(dF, 'f', 3).constData() : "-",
                    e.fourWithDrums ? QByteArray::number(offset).constData() : "-", peerBpm, pF);
    }
    const double n = std::max(t.songs, 1);
    const bool peer = withPeer && t.peerRan;
    std::printf("BENCH %s_beat_f_measure ours=%.3f aubio=%s (mean over %d songs, ±70 ms) goal>=0.90 and ahead of aubio %s\n",
                key, t.beatF / n, peer ? QByteArray::number(t.peerBeatF / n, 'f', 3).constData() : "n/a", t.songs,
                t.beatF / n >= 0.9 && (!peer || t.beatF > t.peerBeatF) ? "met" : "NOT MET");
    std::printf("BENCH %s_tempo_within_4pct ours=%d/%d aubio=%s (steady songs; aubio's from `aubio tempo`)\n", key,
                t.tempo, t.steady, peer ? (QByteArray::number(t.peerTempo) + "/" + QByteArray::number(t.steady)).constData() : "n/a");
    std::printf("BENCH %s_downbeat_f_measure ours=%.3f aubio=n/a (mean over %d four-beat songs with drums, bar start on "
                "the first beat in %d; aubio's beat tracker gives no bar starts) goal>=0.80 %s\n",
                key, t.barF / std::max(t.barSongs, 1), t.barSongs, t.barsRight,
                t.barF / std::max(t.barSongs, 1) >= 0.8 ? "met" : "NOT MET");
    std::fflush(stdout);
    return t;
}

// The General-MIDI songs whose names hold `only`, played by fluidsynth four
// at a time into DIR (a song already played there from the same MIDI is kept).
bool playAll(const std::vector<qf::midisongs::Song>& all, const std::string& only, const QString& songsDir,
             const char* prefix, std::vector<Entry>& midi) {
    std::vector<qf::midisongs::Song> songs;
    for (const auto& s : all)
        if (s.name.find(only) != std::string::npos) songs.push_back(s);
    midi.resize(songs.size());
    std::mutex lock;
    std::size_t next = 0;
    bool failed = false;
    auto lane = [&] {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard<std::mutex> g(lock);
                if (next >= songs.size()) return;
                i = next++;
            }
            const auto& s = songs[i];
            Entry& e = midi[i];
            e.path = QDir(songsDir).filePath(QString("%1%2.wav").arg(prefix).arg(i, 2, 10, QChar('0')));
            qf::midisongs::Score score;
            QString error;
            if (QFile::exists(e.path) && QFile::exists(e.path + ".mid")) {
                score = qf::midisongs::compose(s);
                QFile f(e.path + ".mid");
                if (!f.open(QIODevice::ReadOnly) || f.readAll() != score.midi) QFile::remove(e.path);
            }
            if (!QFile::exists(e.path)) {
                auto played = qf::midisongs::render(s, e.path, kFileRate, &error);
                if (!played) {
                    std::lock_guard<std::mutex> g(lock);
                    std::fprintf(stderr, "bench_music: %s: %s\n", s.name.c_str(), qPrintable(error));
                    failed = true;
                    return;
                }
                score = *played;
            }
            e.name = s.name;
            e.bpm = s.bpm;
            e.steady = s.endBpm <= 0;
            e.beatsPerBar = score.beatsPerBar;
            e.fourWithDrums = score.beatsPerBar == 4 && qf::midisongs::hasDrums(s.style);
            e.pickup = s.pickup;
            e.beats = score.beats;
            e.downbeats = score.downbeats;
            e.seconds = score.beats.back() + 2 * 60.0 / s.bpm;
        }
    };
    std::vector<std::thread> lanes;
    for (int k = 0; k < 4; ++k) lanes.emplace_back(lane);
    for (auto& t : lanes) t.join();
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));
    bool scoresOnly = false, heldOutOnly = false;
    std::string only;
    QString songsDir = dir.filePath("midi");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scores") {
            scoresOnly = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') only = argv[++i];
        } else if (a == "--heldout") {
            heldOutOnly = true;
        } else if (a == "--songs" && i + 1 < argc) {
            songsDir = argv[++i];
        }
    }
    QDir().mkpath(songsDir);

    std::vector<Entry> midi, heldOut, secondHeldOut;
    if (!heldOutOnly && !playAll(qf::midisongs::benchSet(), only, songsDir, "midi", midi)) return 1;
    if (!playAll(qf::midisongs::heldOutSet(), only, songsDir, "held", heldOut)) return 1;
    if (!playAll(qf::midisongs::secondHeldOutSet(), only, songsDir, "apart", secondHeldOut)) return 1;

    // Our own synthesiser's songs.
    std::vector<Entry> synth;
    std::vector<qf::songs::Song> synthSongs;
    for (const auto& song : qf::songs::benchSet()) {
        if (heldOutOnly || song.name.find(only) == std::string::npos) continue;
        const auto r = qf::songs::render(song, kFileRate);
        Entry e;
        e.name = song.name;
        e.bpm = song.bpm;
        e.steady = song.jumpBar == 0;
        e.beatsPerBar = song.beatsPerBar;
        e.fourWithDrums = song.beatsPerBar == 4 && song.style != qf::songs::Style::ballad;
        e.pickup = song.pickup;
        e.beats = r.beats;
        e.downbeats = r.downbeats;
        e.path = dir.filePath(QString("synth%1.wav").arg(synth.size()));
        e.seconds = r.samples.size() / double(kFileRate);
        if (!writeWav(e.path, r.samples, kFileRate)) {
            std::fprintf(stderr, "bench_music: could not write %s\n", qPrintable(e.path));
            return 1;
        }
        synth.push_back(std::move(e));
        synthSongs.push_back(song);
    }
    double midiMinutes = 0;
    for (const Entry& e : midi) midiMinutes += e.seconds / 60;
    std::printf("BENCH music set: %zu General-MIDI songs played by fluidsynth (%s), %.1f minutes; %zu songs of our "
                "own synthesiser; %zu and %zu General-MIDI songs held apart; 16-bit 44.1 kHz WAV\n",
                midi.size(), qPrintable(qf::midisongs::soundFont()), midiMinutes, synth.size(), heldOut.size(),
                secondHeldOut.size());

    // Accuracy, once: both are deterministic.
    if (!midi.empty()) score(midi, "General-MIDI songs played by fluidsynth", "music_midi", !scoresOnly);
    if (!synth.empty()) score(synth, "Songs of our own synthesiser", "music_synth", !scoresOnly);
    if (!heldOut.empty())
        score(heldOut, "General-MIDI songs kept apart from the set above (other grooves, kits, tempos, mixes)",
              "music_heldout", !scoresOnly);
    if (!secondHeldOut.empty())
        score(secondHeldOut, "A second set of General-MIDI songs kept apart from both (other off-beat basses, kits, tempos)",
              "music_heldout2", !scoresOnly);

    // Stability: the same sound 20 dB quieter; our own songs also dithered afresh.
    {
        int sameQuiet = 0, sameDither = 0, songs = 0;
        auto quieter = [](std::vector<float> x) {
            for (float& v : x) v *= 0.1f;
            return x;
        };
        std::vector<Entry> played = midi;
        played.insert(played.end(), heldOut.begin(), heldOut.end());
        played.insert(played.end(), secondHeldOut.begin(), secondHeldOut.end());
        for (const Entry& e : played) {
            const auto x = qf::MediaAnalyzer::readMono(e.path, qf::music::kRate);
            if (!x) continue;
            const auto a = qf::MediaAnalyzer::beats(*x, qf::music::kRate);
            const auto q = qf::MediaAnalyzer::beats(quieter(*x), qf::music::kRate);
            const bool same = a && q && sameResult(*a, *q);
            sameQuiet += same;
            ++songs;
            if (!same) std::printf("  changes: %s (20 dB quieter)\n", e.name.c_str());
        }
        for (const auto& song : synthSongs) {
            const auto a = qf::songs::render(song, qf::music::kRate);
            auto reseeded = song;
            reseeded.dither = true;
            reseeded.ditherSeed = song.ditherSeed + 1000;
            const auto ra = qf::MediaAnalyzer::beats(a.samples, qf::music::kRate);
            const auto rq = qf::MediaAnalyzer::beats(quieter(a.samples), qf::music::kRate);
            const auto rd = qf::MediaAnalyzer::beats(qf::songs::render(reseeded, qf::music::kRate).samples, qf::music::kRate);
            const bool q = ra && rq && sameResult(*ra, *rq), d = ra && rd && sameResult(*ra, *rd);
            sameQuiet += q;
            sameDither += d;
            ++songs;
            if (!q || !d) std::printf("  changes: %s%s%s\n", song.name.c_str(), q ? "" : " (20 dB quieter)", d ? "" : " (other dither)");
        }
        std::printf("BENCH music_stability same beats and bar starts: 20 dB quieter %d/%d, our own songs dithered afresh "
                    "%d/%zu\n",
                    sameQuiet, songs, sameDither, synthSongs.size());
    }
    if (scoresOnly) return 0;

    // Speed: seconds per minute of music for the whole file (decoding
    // included) beside aubio on the same files, and the analysis alone.
    std::vector<Entry> all = midi;
    all.insert(all.end(), synth.begin(), synth.end());
    all.insert(all.end(), heldOut.begin(), heldOut.end());
    all.insert(all.end(), secondHeldOut.begin(), secondHeldOut.end());
    double minutes = 0;
    std::vector<std::vector<float>> mono;
    for (const Entry& e : all) {
        auto m = qf::MediaAnalyzer::readMono(e.path, qf::music::kRate);
        mono.push_back(m ? *m : std::vector<float>{});
        minutes += double(mono.back().size()) / qf::music::kRate / 60;
    }
    std::printf("BENCH music speed set: %zu files, %.1f minutes\n", all.size(), minutes);
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        std::vector<double> ours, peer, analysis, analysisCpu;
        for (int round = 0; round < 3; ++round) {
            auto t = Clock::now();
            for (const Entry& e : all) {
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
            for (const Entry& e : all) (void)aubioBeats(e.path);
            peer.push_back(secondsSince(t) / minutes);
        }
        p.ratio("music_file_seconds_per_minute_vs_aubio", ours, peer, "s");
        p.figure("music_analysis_seconds_per_minute", analysis, "s", 0.2);
        p.figure("music_analysis_cpu_seconds_per_minute", analysisCpu, "s", 0.2);
    });
    return 0;
}
