// Clip analysis of 60 s of 1080p video and music analysis of a 4-minute
// song, as multiples of real time, beside the ffmpeg program decoding the
// same files the same way (sampling the frames, or resampling the sound to
// one channel at the analysis rate) and doing nothing else.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "ffmpeg_peer.h"
#include "platform/core/app_paths.h"

namespace {

using qf::bench::best;
using qf::bench::Clock;
using qf::bench::runFfmpeg;
using qf::bench::secondsSince;

// All three figures are in seconds. Each speed is media length over time taken, so the ratio
// equals peer time over our time and above 1 means ours was faster: 60 s of media in 2 s against 3
// s prints 30.0x, 20.0x and 1.50.
void report(const char* name, double media, double ours, double peer) {
    const double o = media / ours, p = media / peer;
    std::printf("BENCH %s ours=%.1fx peer=%.1fx ratio=%.2f\n", name, o, p, o / p);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qf::setAppDataDirForTesting(dir.filePath("data"));  // caches go to the temporary folder

    const QString video = dir.filePath("camera.mp4");
    // 60 s at 30 frames a second is 1800 frames, with a keyframe at least every 30, so a seek
    // never lands more than about a second past one.
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=60", "-c:v", "libx264", "-preset", "veryfast", "-crf", "20",
                    "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", video})) {
        std::fprintf(stderr, "bench_analysis: ffmpeg could not make the video\n");
        return 1;
    }
    const QString song = dir.filePath("song.m4a");
    // The noise plays at full volume for the first 0.06 s of every 0.5 s and at a tenth otherwise,
    // a pulse of 120 beats a minute over the steady tone. Without eval=frame the volume would not
    // follow t.
    if (!runFfmpeg({"-f", "lavfi", "-i", "sine=f=220:d=240", "-f", "lavfi", "-i", "anoisesrc=d=240:a=0.2:c=pink", "-filter_complex",
                    "[1]volume='if(lt(mod(t,0.5),0.06),1,0.1)':eval=frame[n];[0][n]amix=inputs=2[a]", "-map", "[a]", "-c:a", "aac",
                    "-b:a", "160k", song})) {
        std::fprintf(stderr, "bench_analysis: ffmpeg could not make the song\n");
        return 1;
    }

    const double clipPeer = best(2, [&] {
        auto t = Clock::now();
        runFfmpeg({"-i", video, "-vf", "fps=1,scale=320:180", "-f", "null", "-"});
        return secondsSince(t);
    });
    const double clipOurs = best(2, [&] {
        // Removed before the clock starts, so a later round cannot reuse the result an earlier one
        // cached.
        QFile::remove(qf::MediaAnalyzer::cacheURL(video, "clip"));
        auto t = Clock::now();
        auto a = qf::MediaAnalyzer::clip(video, qf::MediaKind::video);
        const double s = secondsSince(t);
        // One sample per second of the 60 s video is expected. An empty result counts as 0, and a
        // mismatch is only printed: the round's time still stands.
        if (!a || a->samples.size() != 60) std::fprintf(stderr, "bench_analysis: clip analysis gave %zu samples\n", a ? a->samples.size() : 0);
        return s;
    });
    report("clip_analysis_1080p_60s", 60, clipOurs, clipPeer);

    const double musicPeer = best(3, [&] {
        auto t = Clock::now();
        runFfmpeg({"-i", song, "-ac", "1", "-ar", "22050", "-f", "null", "-"});
        return secondsSince(t);
    });
    const double musicOurs = best(3, [&] {
        QFile::remove(qf::music::cacheURL(song));
        auto t = Clock::now();
        auto m = qf::MediaAnalyzer::music(song);
        const double s = secondsSince(t);
        if (!m) std::fprintf(stderr, "bench_analysis: music analysis gave nothing\n");
        return s;
    });
    // 240 is the song's length in seconds and must follow the d=240 it is made with.
    report("music_analysis_4min", 240, musicOurs, musicPeer);
    return 0;
}
