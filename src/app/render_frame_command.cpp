/*
 * Renders one moment of a project file to a PNG from the command line. wantsRenderFrame looks for
 * the flag, and runRenderFrame then checks the arguments, starts a GUI application object, reads
 * the project, opens its media, builds the composition and asks the renderer for the frame. A step
 * that fails returns through fail, so nothing after it runs.
 */
#include "app/render_frame_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QGuiApplication>
#include <QImage>

#include "analysis/subject_mattes.h"
#include "app/command_project.h"
#include "editor/render_inputs.h"
#include "media/media_store.h"
#include "platform/core/c_numbers.h"
#include "render/composition/composition_builder.h"
#include "render/compositor/timeline_renderer.h"
#include "render/compositor/timeline_stills.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

constexpr const char* kFlag = "--render-frame";

int fail(const QString& why, int code = 1) {
    std::fprintf(stderr, "RENDER-FRAME FAIL %s\n", why.toUtf8().constData());
    return code;
}

// An HLG float frame as a 16-bit picture (values as they are).
QImage wideImage(const image::Frame& f) {
    // Both sides hold four channels a pixel, hence 4 * width values a row. Values outside 0 to 1
    // are clamped before scaling, since they would wrap in 16 bits: 0.5 becomes 32768 and 1.2
    // becomes 65535.
    QImage out(f.width(), f.height(), QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < f.height(); ++y) {
        const float* s = f.rowAs<float>(y);
        auto* d = reinterpret_cast<quint16*>(out.scanLine(y));
        for (int x = 0; x < 4 * f.width(); ++x)
            d[x] = static_cast<quint16>(std::lround(std::clamp(s[x], 0.0f, 1.0f) * 65535));
    }
    return out;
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
    // The flag may stand anywhere after the program name, with its three values right behind it.
    // With the flag at 1, argc must be at least 5.
    if (at + 3 >= argc) return fail("Usage: quillframe --render-frame PROJECT TIME OUT.png", 2);
    const QString projectPath = QString::fromLocal8Bit(argv[at + 1]);
    bool numeric = false;
    const double time = QString::fromLocal8Bit(argv[at + 2]).toDouble(&numeric);
    const QString outPath = QString::fromLocal8Bit(argv[at + 3]);
    if (!numeric || !std::isfinite(time) || time < 0) return fail("The time must be a number of seconds, 0 or more.", 2);

    // Titles and captions are drawn with the GUI's fonts; no window opens.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown the program name alone, so it doesn't parse the command's own arguments. The
    // count is passed by reference and must outlive the application object.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    keepNumbersInCLocale();

    QString why;
    const auto read = readProjectFile(projectPath, &why);
    if (!read) return fail(why);
    const Project& project = *read;

    MediaStore media;
    openProjectMedia(media, project);
    if (!(project.width > 0 && project.height > 0)) return fail("The project has no frame size.");
    const CompositionInputs inputs = renderInputs(media, Transcripts::shared(), SubjectMattes::shared());
    auto built = CompositionBuilder::build(project, inputs, QSizeF(project.width, project.height), true, false,
                                           std::nullopt, false, false);
    if (!built) return fail("The project is empty.");
    // The end is exclusive: a 5 s project refuses 5.0 and accepts 4.99. This has to come before
    // the move below, which empties the composition.
    if (time >= built->duration) return fail(QString("The project ends at %1 s.").arg(built->duration));

    TimelineRenderer renderer(std::move(*built));
    const auto frame = renderer.frame(time);
    if (!frame) return fail("Couldn't render the frame.");
    const bool hdr = frame->color == av::ColorTags::hlg2020();
    // The pixel format picks the conversion, while the colour tags merely choose the word reported
    // at the end.
    const QImage picture = frame->frame.format() == image::PixelFormat::bgra8 ? TimelineStills::image(*frame)
                                                                               : wideImage(frame->frame);
    if (picture.isNull() || !picture.save(outPath, "PNG")) return fail("Couldn't write \u201C" + outPath + "\u201D.");
    std::fprintf(stderr, "RENDER-FRAME %s %dx%d %s\n", outPath.toUtf8().constData(), picture.width(), picture.height(),
                 hdr ? "hlg" : "rec709");
    return 0;
}

}  // namespace qf
