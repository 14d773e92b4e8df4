// Picture-layer speed: a 32-point grade cube on a 1080p frame against the
// ffmpeg program's lut3d filter on the same frame size, one whole graded,
// masked and shadowed layer, and the export's conversion of a 1080p frame to
// 4:2:0 against swscale doing the same.

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/av/yuv_conversion.h"
#include "platform/image/color_cube.h"
#include "platform/image/operations.h"
#include "render/clip_effects.h"
#include "render/grade_baking.h"

using namespace qf;
using Clock = std::chrono::steady_clock;

namespace {

// Times three pieces of picture work on one made 1080p frame and prints a BENCH line of
// milliseconds per frame or layer for each. main bakes the cube and builds the frame first, since
// the cube and layer timings share both and the 4:2:0 timing reads the same frame. Each figure
// goes through best(), which keeps the fastest run. kFrames is both the repeat count of the
// in-process loops and the number of frames ffmpeg is asked for, so both sides are divided by the
// same count.
constexpr int kW = 1920, kH = 1080, kFrames = 200;

// Blue ramps across, green ramps down and red is noise, so neighbouring pixels land far apart in
// the cube. The fixed seed gives every run the same pixels.
image::Picture testFrame() {
    image::Picture p{image::Frame::make(kW, kH, image::PixelFormat::bgra8), 0, 0};
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y) {
        std::uint8_t* row = p.frame.row(y);
        for (int x = 0; x < kW; ++x) {
            // Integer division: column 960 gives 127 and the last column, 1919, gives 254, so the
            // ramp stops short of 255.
            row[4 * x] = static_cast<std::uint8_t>((x * 255) / kW);
            row[4 * x + 1] = static_cast<std::uint8_t>((y * 255) / kH);
            row[4 * x + 2] = static_cast<std::uint8_t>(rng() & 255);
            row[4 * x + 3] = 255;
        }
    }
    return p;
}

// Writes the table as .cube text. Entries are four floats apart in memory and the first three are
// written. They go out in storage order, which ffmpeg reads as red changing fastest. The file is
// closed on return, before ffmpeg is started on it.
bool writeCubeFile(const image::ColorCube& cube, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(cube.size) + "\n";
    const float* v = cube.data();
    char line[96];
    for (std::size_t i = 0; i < cube.entryCount(); ++i) {
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", v[4 * i], v[4 * i + 1], v[4 * i + 2]);
        text += line;
    }
    return f.write(text) == text.size();
}

// Seconds one ffmpeg run takes; negative when it fails.
double timeFfmpeg(const QString& program, const QString& filters) {
    QStringList args{"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                     QString("testsrc2=size=%1x%2:rate=25").arg(kW).arg(kH), "-frames:v", QString::number(kFrames),
                     "-vf", filters, "-f", "null", "-"};
    QProcess p;
    auto t0 = Clock::now();
    p.start(program, args);
    // waitForFinished also returns false when the program could not start or ran past ten minutes,
    // so those cases end in -1 too.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Smallest of the runs, in whatever unit f returns. One negative result ends the series and
// becomes the answer, so a single failed ffmpeg run discards that whole figure.
double best(int runs, const std::function<double()>& f) {
    double b = 1e30;
    for (int i = 0; i < runs; ++i) {
        double v = f();
        if (v < 0) return -1;
        b = std::min(b, v);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    ColorGrade grade;
    grade.look = "Film print";
    grade.contrast = 10;
    grade.saturation = 8;
    grade.shadows = {0.2, -0.1};
    RenderContext context;
    auto cube = GradeBaker::cube(context, grade);
    if (!cube) return 1;

    // Our cube on a 1080p frame.
    image::Picture frame = testFrame();
    image::Frame out = image::Frame::make(kW, kH, image::PixelFormat::bgra8);
    // Untimed passes, so the first touch of out's memory stays outside the figure. The timed loop
    // writes into the same frame and allocates no output of its own.
    for (int i = 0; i < 5; ++i) image::applyCube(frame.frame, out, *cube);
    double ours = best(3, [&] {
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) image::applyCube(frame.frame, out, *cube);
        return std::chrono::duration<double>(Clock::now() - t0).count() / kFrames;
    });

    // The same table through ffmpeg's lut3d, minus the same run without it.
    QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QString cubePath = dir.filePath("grade.cube");
    double peer = -1;
    if (!ffmpeg.isEmpty() && writeCubeFile(*cube, cubePath)) {
        double with = best(3, [&] { return timeFfmpeg(ffmpeg, "format=bgra,lut3d=file=" + cubePath + ":interp=trilinear"); });
        double without = best(3, [&] { return timeFfmpeg(ffmpeg, "format=bgra"); });
        // Subtracting cancels process start-up and frame generation. With 2.4 s against 1.4 s, the
        // filter took 1.0 s over 200 frames, or 5 ms each. The floor keeps peer positive when
        // noise makes the difference zero or less, because a peer of -1 means no comparison and
        // selects the line without a ratio.
        if (with > 0 && without > 0) peer = std::max(with - without, 1e-9) / kFrames;
    }
    if (peer > 0)
        std::printf("BENCH cube_apply_1080p ours=%.3fms peer=%.3fms ratio=%.3f\n", ours * 1e3, peer * 1e3, ours / peer);
    else
        std::printf("BENCH cube_apply_1080p %.3fms\n", ours * 1e3);

    // One layer: grade cube, a feathered rounded mask and a soft drop shadow.
    ClipMask mask;
    mask.width = 0.7, mask.height = 0.6, mask.corners = 30, mask.feather = 20, mask.rotation = 8;
    TextShadow shadow;
    shadow.opacity = 0.6, shadow.blur = 20, shadow.distance = 12;
    const QSizeF canvas(kW, kH);
    auto layer = [&] {
        image::Picture graded = image::applyCube(frame, *cube);
        // The mask comes before the shadow so that the shadow is made from the cut shape; the
        // other way round, the mask would cut the shadow as well.
        image::Picture cut = ClipEffects::mask(context, graded, mask, canvas);
        image::Picture shaded = ClipEffects::shadow(cut, shadow, canvas);
        return shaded.extent().w;
    };
    for (int i = 0; i < 3; ++i) layer();
    const int layers = 50;
    double perLayer = best(3, [&] {
        auto t0 = Clock::now();
        for (int i = 0; i < layers; ++i) layer();
        return std::chrono::duration<double>(Clock::now() - t0).count() / layers;
    });
    std::printf("BENCH grade_mask_shadow_1080p %.3fms\n", perLayer * 1e3);

    // The export's conversion to 4:2:0, against swscale's with the same
    // arithmetic (which also makes its scaler each time, as little as that
    // weighs beside a 1080p picture).
    if (av::bgraToYuv420Takes(kW, kH)) {
        // Full-size luma takes 2,073,600 bytes and each chroma plane, halved both ways to 960×540,
        // takes 518,400. The strides below equal the plane widths, so rows are packed without
        // padding and these sizes are exact.
        std::vector<std::uint8_t> planes[3] = {std::vector<std::uint8_t>(kW * kH),
                                               std::vector<std::uint8_t>(kW * kH / 4),
                                               std::vector<std::uint8_t>(kW * kH / 4)};
        std::uint8_t* data[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        const int strides[3] = {kW, kW / 2, kW / 2};
        const auto* bgra = frame.frame.row(0);
        const auto stride = static_cast<std::ptrdiff_t>(frame.frame.stride());
        // Both converters get the same source, planes and loop, so they must share one signature.
        // The planes are allocated once, outside the timing.
        auto timed = [&](auto convert) {
            return best(3, [&] {
                auto t0 = Clock::now();
                for (int i = 0; i < kFrames; ++i) convert(bgra, stride, kW, kH, data, strides);
                return std::chrono::duration<double>(Clock::now() - t0).count() / kFrames;
            });
        };
        const double fast = timed(av::convertBgraToYuv420);
        const double swscale = timed(av::convertBgraToYuv420Swscale);
        std::printf("BENCH yuv420_from_bgra_1080p ours=%.3fms peer=%.3fms ratio=%.3f\n", fast * 1e3, swscale * 1e3,
                    fast / swscale);
    }
    // A missing ffmpeg or a slow figure still exits with 0; only a cube that could not be baked
    // gives 1.
    return 0;
}
