// Renders a two-track edit through the timeline's frame pipeline: two H.264
// sources with a one-second dissolve between them, a look on both clips and a
// title over everything. The peer is the ffmpeg program doing the same work
// in one filter graph (decode, xfade, lut3d with the same baked look,
// drawtext) into BGRA frames it throws away. 300 frames at 1920×1080; 60
// frames at 3840×2160 to keep the run short.

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "edit_sources.h"
#include "ffmpeg_peer.h"
#include "two_clip_edit.h"
#include "media/media_store.h"
#include "platform/core/allocator.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"
#include "render/compositor/frame_pipeline.h"
#include "render/grade_baking.h"
#include "render/looks.h"

namespace qf {
namespace {

constexpr double kFps = 30;

struct Sizes {
    const char* name;
    int width, height, frames;
};

bool run(const Sizes& s, const QString& folder) {
    const double length = s.frames / kFps;
    const double cut = length / 2;
    const auto sources = bench::makeSources(folder, s.width, s.height, length + 2);
    if (!sources) return false;
    const auto& [a, b] = *sources;

    MediaStore store;
    Project project;
    project.width = s.width;
    project.height = s.height;
    project.fps = kFps;
    const auto first = bench::openSource(store, project, a), second = bench::openSource(store, project, b);
    if (!first || !second) return false;
    const ColorGrade grade = bench::firstLook();
    std::vector<Clip> clips = bench::gradedDissolve(project, *first, *second, cut, length, grade);
    Clip title{.trackID = project.videoTracks.get()[1].id, .kind = ClipKind::text, .start = 0, .duration = length};
    title.text.string = "Quillframe";
    clips.push_back(title);
    project.clips = clips;

    // Ours: the frame pipeline kept full, as a player or an export keeps it.
    const CompositionInputs inputs{store, store.renderContext(), {}, nullptr};  // no captions, no subject masks
    auto built = CompositionBuilder::build(project, inputs, QSizeF(s.width, s.height), true, false, std::nullopt, false, false);
    if (!built) return false;
    FramePipeline pipeline(built->composition, built->videoComposition);
    std::mutex lock;
    std::condition_variable done;
    int answered = 0, failed = 0;
    const long faultsBefore = bench::pageFaults(RUSAGE_SELF);
    const auto start = bench::Clock::now();
    for (int i = 0; i < s.frames;) {
        const bool taken = pipeline.request(i / kFps, [&](std::optional<ComposedFrame> f) {
            std::lock_guard guard(lock);
            ++answered;
            if (!f) ++failed;
            done.notify_all();
        });
        if (taken) {
            ++i;
            continue;
        }
        // Full: the next answer makes room (just after it returns).
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return answered + pipeline.capacity() > i; });
        guard.unlock();
        std::this_thread::yield();
    }
    {
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return answered == s.frames; });
    }
    const double ours = bench::msSince(start) / s.frames;
    if (qEnvironmentVariableIsSet("QF_BENCH_DETAIL"))
        std::fprintf(stderr, "DETAIL %dp: %ld page faults in our %d frames\n", s.height,
                     bench::pageFaults(RUSAGE_SELF) - faultsBefore, s.frames);
    if (failed) std::fprintf(stderr, "BENCH FAIL %d frames not rendered\n", failed);

    // The peer: the same edit as one ffmpeg filter graph.
    const auto cube = GradeBaker::cube(store.renderContext(), grade);
    const QString cubePath = folder + "/look.cube";
    if (!cube || !bench::writeCube(*cube, cubePath)) return false;
    const double half = 0.5;  // the dissolve is centred on the cut
    const QString graph =
        QString("[0:v]trim=0:%1,setpts=PTS-STARTPTS[a];[1:v]trim=start=%2:duration=%3,setpts=PTS-STARTPTS[b];"
                "[a][b]xfade=transition=fade:duration=1:offset=%4,lut3d=file=%5,"
                "drawtext=text=Quillframe:fontsize=%6:fontcolor=white:x=(w-tw)/2:y=(h-th)/2,format=bgra[out]")
            .arg(cut + half)
            .arg(1 - half)
            .arg(length - cut + half)
            .arg(cut - half)
            .arg(cubePath)
            .arg(110.0 * s.height / 1080);
    const auto peerStart = bench::Clock::now();
    if (!bench::runFfmpeg({"-i", a, "-i", b, "-filter_complex", graph, "-map", "[out]", "-frames:v",
                           QString::number(s.frames), "-f", "null", "-"}))
        return false;
    const double peer = bench::msSince(peerStart) / s.frames;
    bench::report(s.name, ours, peer);
    return true;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    bool ok = true;
    for (const qf::Sizes& s : {qf::Sizes{"compositor_1080p_per_frame", 1920, 1080, 300},
                               qf::Sizes{"compositor_2160p_per_frame", 3840, 2160, 60}})
        ok = qf::run(s, folder.path()) && ok;
    return ok ? 0 : 1;
}
