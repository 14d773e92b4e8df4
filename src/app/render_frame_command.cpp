#include "app/render_frame_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include "editor/saved_document.h"
#include "media/media_store.h"
#include "render/composition/composition_builder.h"
#include "render/compositor/timeline_renderer.h"
#include "render/compositor/timeline_stills.h"

namespace qf {

namespace {

constexpr const char* kFlag = "--render-frame";
// Opening the project's media (conversions included) may take this long.
constexpr int kOpenTimeoutMs = 120000;

int fail(const QString& why, int code = 1) {
    std::fprintf(stderr, "RENDER-FRAME FAIL %s\n", why.toUtf8().constData());
    return code;
}

// An HLG float frame as a 16-bit picture (values as they are).
QImage wideImage(const image::Frame& f) {
    QImage out(f.width(), f.height(), QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < f.height(); ++y) {
        const float* s = f.rowAs<float>(y);
        auto* d = reinterpret_cast<quint16*>(out.scanLine(y));
        for (int x = 0; x < 4 * f.width(); ++x)
            d[x] = static_cast<quint16>(std::lround(std::clamp(s[x], 0.0f, 1.0f) * 65535));
    }
    return out;
}

// Opens every asset of the project in the store and waits (running the event
// loop) until movies, sounds and stills are in or the time is up.
void openMedia(MediaStore& media, const Project& project) {
    bool restored = false;
    media.restore(project.assets.toVector(), [&restored](std::map<Uuid, std::string>) { restored = true; });
    QElapsedTimer clock;
    clock.start();
    auto ready = [&] {
        if (!restored) return false;
        for (const MediaAsset& a : project.assets)
            if (a.kind == MediaKind::image && !media.still(a.id) && media.isOpening(a.id)) return false;
        return true;
    };
    QEventLoop loop;
    while (!ready() && clock.elapsed() < kOpenTimeoutMs) {
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace

bool wantsRenderFrame(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kFlag) == 0) return true;
    return false;
}

int runRenderFrame(int argc, char** argv) {
    int at = 1;
    while (at < argc && std::strcmp(argv[at], kFlag) != 0) ++at;
    if (at + 3 >= argc) return fail("Usage: quillframe --render-frame PROJECT TIME OUT.png", 2);
    const QString projectPath = QString::fromLocal8Bit(argv[at + 1]);
    bool numeric = false;
    const double time = QString::fromLocal8Bit(argv[at + 2]).toDouble(&numeric);
    const QString outPath = QString::fromLocal8Bit(argv[at + 3]);
    if (!numeric || !std::isfinite(time) || time < 0) return fail("The time must be a number of seconds, 0 or more.", 2);

    // Titles and captions are drawn with the GUI's fonts; no window opens.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    const auto bytes = readWholeFile(projectPath);
    if (!bytes) return fail("Couldn't read \u201C" + projectPath + "\u201D.");
    Project project;
    try {
        project = SavedDocument::decode(*bytes).project;
    } catch (const std::exception&) {
        return fail("\u201C" + projectPath + "\u201D is not a project file.");
    }

    MediaStore media;
    openMedia(media, project);
    if (!(project.width > 0 && project.height > 0)) return fail("The project has no frame size.");
    auto built = CompositionBuilder::build(project, media, QSizeF(project.width, project.height), true, false,
                                           std::nullopt, false, false);
    if (!built) return fail("The project is empty.");
    if (time >= built->duration) return fail(QString("The project ends at %1 s.").arg(built->duration));

    TimelineRenderer renderer(std::move(*built));
    const auto frame = renderer.frame(time);
    if (!frame) return fail("Couldn't render the frame.");
    const bool hdr = frame->color == av::ColorTags::hlg2020();
    const QImage picture = frame->frame.format() == image::PixelFormat::bgra8 ? TimelineStills::image(*frame)
                                                                               : wideImage(frame->frame);
    if (picture.isNull() || !picture.save(outPath, "PNG")) return fail("Couldn't write \u201C" + outPath + "\u201D.");
    std::fprintf(stderr, "RENDER-FRAME %s %dx%d %s\n", outPath.toUtf8().constData(), picture.width(), picture.height(),
                 hdr ? "hlg" : "rec709");
    return 0;
}

}  // namespace qf
