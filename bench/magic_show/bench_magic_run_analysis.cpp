// The analysis stage of the local Magic run: six 20 s 1080p clips and a song
// analysed by the media analyser three at a time, then one at a time, in the
// same run (the analyser's cache emptied before each), over several rounds,
// quiet and then beside a CPU hog through the shared harness. The ratio is
// the median time three at a time over the median time one at a time.
//
//     bench_magic_run_analysis [rounds, default 3]
//
//   BENCH magic_run_analysis [quiet|loaded] ours median=<three>s best=… peer median=<one>s best=…
//         ratio=<three / one> (best …) goal<=0.45 met|NOT MET | machine busy …
//   BENCH magic_run_analysis_files [quiet|loaded] three=<n> one=<n> of 7 files analysed (every round)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/clip_analysis.h"
#include "magic/show/local_run.h"
#include "platform/core/app_paths.h"
#include "platform/core/worker_pool.h"
#include "under_load.h"

namespace {

using namespace qf;

bool ffmpeg(const QStringList& arguments) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double analyse(const std::vector<MediaAsset>& clips, const MediaAsset& song, int width, int* analysed) {
    QDir(MediaAnalyzer::folder()).removeRecursively();
    WorkQueue queue("bench-analysis", width);
    bool finished = false;
    const auto start = std::chrono::steady_clock::now();
    show::run::analyze(clips, song, {}, [&](show::run::Analysed a) {
        finished = true;
        *analysed = int(a.clips.size()) + (a.music ? 1 : 0);
    }, queue, show::run::Analyzer::media());
    // Sleeps until the results are posted, as the program's main loop does.
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setAppDataDirForTesting(folder.filePath("data"));
    setAppConfigDirForTesting(folder.filePath("config"));

    std::vector<MediaAsset> clips;
    const char* patterns[] = {"testsrc2", "smptehdbars", "rgbtestsrc", "testsrc", "mandelbrot", "life"};
    for (int i = 0; i < 6; ++i) {
        const QString path = folder.filePath(QString("clip%1.mp4").arg(i));
        const QString source = QString("%1=size=1920x1080:rate=30").arg(patterns[i]);
        if (!ffmpeg({"-f", "lavfi", "-i", source, "-f", "lavfi", "-i", "sine=frequency=440", "-t", "20", "-c:v",
                     "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path})) {
            std::fprintf(stderr, "bench_magic_run_analysis: ffmpeg could not make %s\n", qPrintable(path));
            return 1;
        }
        clips.push_back(MediaAsset{.path = path.toStdString(), .name = "Clip " + std::to_string(i),
                                   .kind = MediaKind::video, .duration = 20, .width = 1920, .height = 1080,
                                   .fps = 30, .hasAudio = true});
    }
    const QString songPath = folder.filePath("song.wav");
    if (!ffmpeg({"-f", "lavfi", "-i",
                 "aevalsrc=if(lt(mod(t\\,0.5)\\,0.04)\\,0.8*sin(2*PI*1200*t)\\,0.05*sin(2*PI*110*t)):s=44100:d=30",
                 "-ac", "1", songPath})) {
        std::fprintf(stderr, "bench_magic_run_analysis: ffmpeg could not make the song\n");
        return 1;
    }
    const MediaAsset song{.path = songPath.toStdString(), .name = "Song", .kind = MediaKind::audio, .duration = 30};

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        std::vector<double> atThree, atOne;
        int fewestThree = 7, fewestOne = 7;
        for (int i = 0; i < rounds; ++i) {
            int three = 0, one = 0;
            atThree.push_back(analyse(clips, song, 3, &three));
            atOne.push_back(analyse(clips, song, 1, &one));
            fewestThree = std::min(fewestThree, three);
            fewestOne = std::min(fewestOne, one);
        }
        p.ratio("magic_run_analysis", atThree, atOne, "s", 0.45);
        std::printf("BENCH magic_run_analysis_files [%s] three=%d one=%d of 7 files analysed (every round)\n",
                    p.name().c_str(), fewestThree, fewestOne);
        std::fflush(stdout);
    });
    return 0;
}
