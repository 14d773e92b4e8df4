#pragma once

// The picture family of the self-test: levels and ".cube" files, the
// upscaler, animated zoom, clip effects, picture-in-picture, title styles,
// grade levels, the film-print look and exports to another frame shape.
// Each check measures pixels or table entries the renderer makes and writes
// one line; the pure parts (texts, verdicts) are here so tests can reach them.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/self_test_run.h"
#include "model/media_asset.h"

namespace qf {

class EditorModel;

namespace diagnostics {

void addPictureChecks(CheckTable& table);

// ---- levels and cube files --------------------------------------------------------------
// The identity cube of size 2 as eight rows "r g b\n", red fastest.
std::string identityCubeBody();
// The three ".cube" texts met in practice: a camera maker's header with a tab
// after the size keyword; tab-separated rows with trailing comments and CRLF
// ends; and the Latin-1 bytes of a file with a "©" comment.
std::string cameraMakerCube();
std::string tabbedCube();
std::string latin1Cube();

// ---- upscaler ---------------------------------------------------------------------------
// The four sample points (column, row) at which an enlargement must agree with
// the plain one: the two bands, the dark half, the light half.
constexpr std::array<std::array<int, 2>, 4> kUpscaleSamples{{{640, 40}, {640, 680}, {300, 360}, {980, 360}}};
// Whether two 1280 × 720 RGBA bitmaps agree within 13 at every sample point.
bool sameWayUpAndColours(const std::vector<std::uint8_t>& upscaled, const std::vector<std::uint8_t>& plain);
// What the upscaler's edge and the plain enlargement's measure: the count of
// mid-level pixels and the rise in pixels (`soft`, `rise`).
struct EdgeWidth {
    int pixels = 0;
    double rise = 0;
};
// "UPSCALE OK|FAIL sameWayUpAndColours=… edge=N px (plain M) rise=R px (plain P)
// 1080p→4K=T ms a frame"; OK when the colours agree, the edge is no wider
// than the plain one's, and it rises at least a tenth of a pixel sooner: a
// Lanczos enlargement that is no sharper than bilinear fails.
bool upscalePasses(bool sameWay, EdgeWidth edge, EdgeWidth plain);
std::string upscaleLine(bool sameWay, EdgeWidth edge, EdgeWidth plain, double milliseconds);

// ---- picture-in-picture ------------------------------------------------------------------
// The model and the imported "a_clip.mp4" the picture-in-picture check draws
// with; the import is waited for. `present` says whether the file was in the
// media folder at all.
struct PipFixture {
    std::shared_ptr<EditorModel> model;
    bool present = false;
    std::vector<MediaAsset> assets;
};
// A 1280 × 720, 30 fps, settings-locked project in a new model, with the
// media folder's "a_clip.mp4" imported into it (when present).
PipFixture makePipFixture(const SelfTestRun& run);
// A check that runs before the picture-in-picture check may prepare its
// fixture (the run's `clipImport`); the check takes it (once) and otherwise
// makes its own.
void handOverPipFixture(SelfTestRun& run, PipFixture fixture);
std::optional<PipFixture> takePipFixture(SelfTestRun& run);
// The three readings of the still (r + g + b at (10, 10), (320, 242) and
// (320, 330)) judged: the corner and the far point show the red background
// within 39, the point under the picture is darkened below 190.
bool pipPasses(int corner, int under, int far);

// ---- film print and shapes ---------------------------------------------------------------
// The largest channel error of the film-print look over its six reference colours.
double filmPrintWorst();
// The mean absolute byte difference of two frames; 0 when the first is empty
// or the lengths differ.
double leftVsRight(const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right);
// A size as "(1080.0, 1920.0)".
std::string sizeText(int width, int height);

}  // namespace diagnostics
}  // namespace qf
