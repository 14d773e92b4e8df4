// The picture checks that draw real media or write movies: a masked
// picture-in-picture still through the editor model, and the vertical
// exports of the run's main project with two reframing points.

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "diagnostics/log.h"
#include "diagnostics/editor_helpers.h"
#include "diagnostics/measures.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/picture_checks_parts.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "media/media_store.h"
#include "render/still_render.h"

namespace qf::diagnostics {

namespace {

const char* const kPipFile = "a_clip.mp4";

// Both clips run from 0 to 2 s, so the still taken at 0.5 s shows them together.
Clip pipClip(ClipKind kind, const Uuid& track) {
    Clip c;
    c.trackID = track;
    c.kind = kind;
    c.start = 0;
    c.duration = 2;
    return c;
}

// Uses the import handed over by an earlier check when there is one and otherwise makes its own.
// It then lays a masked inset over plain red and reads three points of the rendered still.
void effectsPip(SelfTestRun& run) {
    auto fixture = takePipFixture(run);
    if (!fixture) fixture = makePipFixture(run);
    // A missing media file only skips the check and leaves the verdict alone. A file that is there
    // but imports nothing, handled next, counts as a failure.
    if (!fixture->present) {
        SelfTest::log(skipLine("EFFECTS PIP", kPipFile));
        return;
    }
    if (fixture->assets.empty() || !fixture->model) {
        SelfTest::log(formatted("EFFECTS PIP FAIL %s gave no media", kPipFile));
        run.verdict.join(false);
        return;
    }
    EditorModel& model = *fixture->model;
    const MediaAsset a = fixture->assets.front();
    // The clip list is replaced as a whole, so clips a handed-over model already had can't disturb
    // the picture. The project needs at least two video tracks: the background goes on the first,
    // the inset on the second.
    model.mutate([&](Project& p) {
        Clip background = pipClip(ClipKind::solid, p.videoTracks[0].id);
        background.color = RGBA{1, 0, 0, 1};
        Clip inset = pipClip(ClipKind::video, p.videoTracks[1].id);
        inset.assetID = a.id;
        inset.transform = ClipTransform{.scale = 0.5, .x = 0, .y = 0};
        inset.mask = ClipMask{.on = true, .x = 0.5, .y = 0.5, .width = 0.6, .height = 0.6, .rotation = 0,
                              .feather = 0, .corners = 30, .keepOutside = false, .shadow = 100.0};
        p.clips = CowVector<Clip>{background, inset};
    });
    const auto still = awaitAnswer<std::optional<StillPicture>>(
        [&](std::function<void(std::optional<StillPicture>)> done) { model.snapshot(0.5, std::move(done)); }, 120000);

    bool ok = false;
    std::string detail;
    // There are two layers of optional, the wait's own and the one the snapshot answers with, and
    // the image itself may be null. In each of these cases ok stays false and the line has no
    // readings.
    if (still && *still && !(*still)->image.isNull()) {
        QImage image = (*still)->image;
        // Converting has to come before constBits: it replaces the image, and the pointer is good
        // only as long as the image it came from.
        if (image.depth() != 32) image = image.convertToFormat(QImage::Format_ARGB32);
        const std::uint8_t* bytes = image.constBits();
        const int perRow = static_cast<int>(image.bytesPerLine()), perPixel = image.depth() / 8;
        // A point outside the picture reads 0. That would pass as shadow for "under", but a
        // picture too small for (320, 242) is also too small for (320, 330), so "far" reads 0 too
        // and the check fails.
        const auto reading = [&](int x, int y) {
            return x < image.width() && y < image.height() ? sum(bytes, perRow, perPixel, x, y) : 0;
        };
        const int corner = reading(10, 10), under = reading(320, 242), far = reading(320, 330);
        ok = pipPasses(corner, under, far);
        detail = "corner " + std::to_string(corner) + " under " + std::to_string(under) + " far " + std::to_string(far);
    }
    SelfTest::log(std::string("EFFECTS PIP ") + (ok ? "OK" : "FAIL") + " " + detail);
    run.verdict.join(ok);
}

// Only the horizontal reframing point varies, so two exports of the same project can differ in
// their framing alone.
ExportSettings verticalSettings(double x) {
    ExportSettings s;
    s.format = ExportSettings::Format::mp4;
    // In the vertical shape this is the short side: the check expects 1080 × 1920 from it.
    s.height = 1080;
    s.codec = ExportSettings::Codec::h264;
    s.quality = ExportSettings::Quality::high;
    s.includeAudio = false;
    s.loudness = std::nullopt;
    s.shape = ExportSettings::Shape::vertical;
    s.reframe = QPointF(x, 0.5);
    s.rangeOnly = false;
    return s;
}

void shapes(SelfTestRun& run) {
    const QString leftPath = run.out("vertical_left.mp4"), rightPath = run.out("vertical_right.mp4");
    SelfTest::exportProject(run.base, *run.media, verticalSettings(0.1), leftPath);
    SelfTest::exportProject(run.base, *run.media, verticalSettings(0.9), rightPath);
    const Probe left = probe(leftPath), right = probe(rightPath);
    // Probes without bytes, or with different amounts, give 0 here and so fail the "> 10" test
    // below.
    const double difference = leftVsRight(left.bytes, right.bytes);
    const bool ok = left.width == 1080 && left.height == 1920 && right.width == left.width &&
                    right.height == left.height && difference > 10;
    SelfTest::log(std::string("SHAPES ") + (ok ? "OK" : "FAIL") + " size=" + sizeText(left.width, left.height) +
                  " leftVsRight=" + number(difference));
    run.verdict.join(ok);
}

}  // namespace

// The model is made even when the media file is missing; present then is false and assets stays
// empty, which the check reads as a skip.
PipFixture makePipFixture(const SelfTestRun& run) {
    PipFixture fixture;
    Project project;
    project.width = 1280;
    project.height = 720;
    project.fps = 30;
    project.settingsLocked = true;
    fixture.model = std::make_shared<EditorModel>("", false);
    fixture.model->history().load(project, std::nullopt, false);
    fixture.present = fixturePresent(run.mediaDir, kPipFile);
    if (fixture.present)
        fixture.assets = importWait(*fixture.model, {run.mediaDir + "/" + kPipFile}, false);
    return fixture;
}

// Presence travels as the path: an empty one means the file was missing.
void handOverPipFixture(SelfTestRun& run, PipFixture fixture) {
    run.clipImport = SelfTestRun::ClipImport{std::move(fixture.model),
                                             fixture.present ? QDir(run.mediaDir).filePath(kPipFile) : QString(),
                                             std::move(fixture.assets)};
}

// Moving out of an optional leaves it engaged, so the reset is what makes a second take return
// none. The file is looked up again, as it may have gone since the import.
std::optional<PipFixture> takePipFixture(SelfTestRun& run) {
    if (!run.clipImport) return std::nullopt;
    SelfTestRun::ClipImport handed = std::move(*run.clipImport);
    run.clipImport.reset();
    return PipFixture{std::move(handed.model), !handed.path.isEmpty() && QFileInfo::exists(handed.path),
                      std::move(handed.assets)};
}

// Corner and far have to stay within 216 to 294, near the 255 of plain red, and the point under
// the inset has to be darker than 190. Readings of 255, 120 and 250 pass; with 200 in the middle
// they fail.
bool pipPasses(int corner, int under, int far) {
    return std::abs(corner - 255) <= 39 && std::abs(far - 255) <= 39 && under < 190;
}

// The mean absolute difference per byte: {10, 20} against {30, 20} gives 20 / 2 = 10. The early
// return also keeps empty input from dividing by zero.
double leftVsRight(const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right) {
    if (left.empty() || left.size() != right.size()) return 0;
    double total = 0;
    for (std::size_t i = 0; i < left.size(); ++i) total += std::abs(int(left[i]) - int(right[i]));
    return total / static_cast<double>(left.size());
}

std::string sizeText(int width, int height) {
    return "(" + number(static_cast<double>(width)) + ", " + number(static_cast<double>(height)) + ")";
}

void addMovieChecks(CheckTable& table) {
    table.add({"EFFECTS PIP", "EFFECTS PIP",
               "a masked half-size inset throws its mask's shadow on the background and nowhere else", {},
               inOneTurn(effectsPip)});
    table.add({"SHAPES", "SHAPES", "vertical exports are 1080 × 1920 and follow the reframing point", {},
               inOneTurn(shapes)});
}

}  // namespace qf::diagnostics
