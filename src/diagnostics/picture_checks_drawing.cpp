// The drawing checks of the picture family: the upscaler against a plain
// bilinear enlargement, the animated zoom from its curve to compositor
// pixels, the per-clip effects on flat pictures, and title outlines and
// shadows. None needs media; each reads pixels of pictures it makes itself.

#include <cmath>
#include <exception>

#include <QElapsedTimer>

#include "diagnostics/colour_tables.h"
#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/picture_checks_parts.h"
#include "diagnostics/result_line.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/transport.h"
#include "platform/image/operations.h"
#include "render/clip_effects.h"
#include "render/compositor/timeline_compositor.h"
#include "render/compositor/upscaler.h"
#include "render/render_layer.h"
#include "render/title_image.h"

namespace qf::diagnostics {

namespace {

// Checks drawing code by making small pictures with known colours, sending them through the
// upscaler, compositor, clip effects or title renderer, and reading pixels back. Each of the four
// checks reduces its readings to named booleans, logs one line that shows them, and joins their
// conjunction to the run's verdict. Parts are worked out even after another part has failed, so
// the line tells which one broke. The checks share no state: each makes its own render context,
// and the table entries at the end are the way in. The upscaler's judging and wording sit outside
// the unnamed namespace because the header offers them to tests.
const char* word(bool value) { return value ? "true" : "false"; }

// Opaque by construction, so any alpha below 1 read later comes from the effect under test and not
// from the source.
image::Picture rect(double r, double g, double b, const image::IntRect& area) {
    return image::solid(area, {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f},
                        image::PixelFormat::bgra8);
}

// ---- UPSCALE ----------------------------------------------------------------------------------------

// Dark left half, light right half (a hard edge at x 160), a red band along
// the top and a blue band along the bottom.
image::Picture upscaleTestPicture() {
    // The first argument of `over` is drawn on top, and y counts upwards, so the band at y 150 is
    // the top one. The bands go on last and cross both halves. Enlarged four times, the edge lands
    // at x 640 and each band is 120 rows deep, which puts the sample rows 40 and 680 well inside
    // the bands; a flipped result would swap red and blue there.
    image::Picture p = rect(0.2, 0.2, 0.2, {0, 0, 320, 180});
    p = image::over(rect(0.8, 0.8, 0.8, {160, 0, 160, 180}), p);
    p = image::over(rect(0.9, 0.1, 0.1, {0, 150, 320, 30}), p);
    return image::over(rect(0.1, 0.1, 0.9, {0, 0, 320, 30}), p);
}

void upscale(SelfTestRun& run) {
    RenderContext context;
    Upscaler& upscaler = context.cache<Upscaler>();
    // A computer without the upscaler logs SKIP and leaves the run's verdict untouched, so it
    // neither passes nor fails here.
    if (!upscaler.available()) {
        SelfTest::log("UPSCALE SKIP the upscaler isn't available on this computer");
        return;
    }
    const image::Picture test = upscaleTestPicture();
    const auto upscaled = upscaler.upscale(test, QSizeF(1280, 720), 99);
    // The yardstick: the same picture at the same size, so both bitmaps can be compared pixel by
    // pixel and their edges measured alike.
    const image::Picture plain = image::resizedTo(test, {0, 0, 1280, 720});
    // Stays in place only when the upscaler returns nothing; the line then reads "UPSCALE FAIL no
    // picture" and `ok` is still false.
    std::string message = "no picture";
    bool ok = false;
    if (upscaled) {
        const image::IntRect frame{0, 0, 1280, 720};
        const auto upscaledBitmap = rgbaBitmap(*upscaled, frame);
        const auto plainBitmap = rgbaBitmap(plain, frame);
        const bool sameWay = sameWayUpAndColours(upscaledBitmap, plainBitmap);
        const EdgeWidth edge{soft(upscaledBitmap), rise(upscaledBitmap)};
        const EdgeWidth plainEdge{soft(plainBitmap), rise(plainBitmap)};

        // One untimed enlargement first, so the scaler for this pair of sizes exists.
        const image::Picture timing = rect(0.5, 0.4, 0.3, {0, 0, 1920, 1080});
        upscaler.upscale(timing, QSizeF(3840, 2160), 98);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i) upscaler.upscale(timing, QSizeF(3840, 2160), 98);
        // Nanoseconds to milliseconds, then shared among the 20 calls: 100,000,000 ns is 100 ms,
        // or 5 ms a frame. The time is only reported and never decides the verdict.
        const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6 / 20;
        message = upscaleLine(sameWay, edge, plainEdge, milliseconds);
        ok = upscalePasses(sameWay, edge, plainEdge);
    } else {
        message = std::string("UPSCALE FAIL ") + message;
    }
    upscaler.purge();
    SelfTest::log(message);
    run.verdict.join(ok);
}

// ---- ZOOM -------------------------------------------------------------------------------------------

Clip zoomClip(ClipKind kind, const Uuid& track, double duration, std::optional<ClipTransform> transform) {
    Clip c;
    c.trackID = track;
    c.kind = kind;
    c.start = 0;
    c.duration = duration;
    c.transform = std::move(transform);
    return c;
}

// `x` is the pan the clip has at full zoom, in fractions of the frame; the move decides how much
// of scale and pan applies at a given time.
ClipTransform zoomed(double scale, double x, const ZoomMove& move) {
    ClipTransform t;
    t.scale = scale;
    t.x = x;
    t.zoom = move;
    return t;
}

std::string bytesText(const std::array<int, 4>& b) {
    return "[" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) + ", " +
           std::to_string(b[3]) + "]";
}

// The clip's zoom progress at a clip-local time, when it has a zoom move.
std::optional<double> zoomAt(const std::optional<Clip>& clip, double at) {
    // Any missing link gives an empty value, which the caller counts as a failed part instead of
    // reading through it.
    if (!clip || !clip->transform || !clip->transform->zoom) return std::nullopt;
    return clip->transform->zoom->amount(at);
}

// Switching on must set scale 2, add a zoom move and take the playhead off 0; switching off must
// drop the move but keep the scale. The clip is looked up afresh after each toggle, and the first
// set of conditions is settled before the second toggle can change the playhead.
bool toggleWorks() {
    Project project;
    const Clip t = zoomClip(ClipKind::solid, project.videoTracks[0].id, 6, std::nullopt);
    project.clips = CowVector<Clip>{t};
    EditorModel model("", false);
    model.history().load(project, std::nullopt, false);
    model.toggleZoom(t.id);
    const auto on = model.project().clip(t.id);
    const bool onPart = on && on->transform && on->transform->scale == 2 && on->transform->zoom &&
                        model.transport().playhead() > 0;
    model.toggleZoom(t.id);
    const auto off = model.project().clip(t.id);
    const bool offPart = off && off->transform && !off->transform->zoom && off->transform->scale == 2;
    return onPart && offPart;
}

// Red left half, blue right half, 64 × 36, drawn by the compositor through
// a clip that zooms in to twice its size shifted half a frame left.
std::pair<std::array<int, 4>, std::array<int, 4>> drawnSamples(const Uuid& track) {
    // Blue lies over x 32 to 63 and red over 0 to 31. At full zoom the 64 px frame's picture is
    // 128 px wide, from -32 to 96; moved left by 32 it spans -64 to 64, so its blue half fills the
    // whole frame. Red at 0 s and blue at 3 s therefore prove that both scale and shift follow the
    // move.
    image::Picture picture = image::over(rect(0, 0, 1, {32, 0, 32, 36}), rect(1, 0, 0, {0, 0, 32, 36}));
    const Clip p = zoomClip(ClipKind::image, track, 4,
                            zoomed(2, -0.5, ZoomMove::starter(ZoomMove::Mode::zoomIn, 4)));
    RenderLayer layer(p, RenderLayer::ImageSource{picture}, std::nullopt, SourceColor::standard(), TransitionPlan{},
                      std::nullopt, false);
    const TimelineInstruction instruction(av::TickRange::seconds(0, 4), {layer}, {}, QSizeF(64, 36), QPointF(0, 0),
                                          {}, false, false);
    RenderContext context;
    return {composedPixel(instruction, 0, QSize(64, 36), context), composedPixel(instruction, 3, QSize(64, 36), context)};
}

void zoom(SelfTestRun& run) {
    using Mode = ZoomMove::Mode;
    // Over 8 s the in-out move must start at 0, be under way at 0.5 s, be full at 4 s and be
    // nearly back at 0 by 7.99 s.
    const ZoomMove m = ZoomMove::starter(Mode::inOut, 8);
    const bool inOut = m.amount(0) == 0 && m.amount(0.5) > 0 && m.amount(0.5) < 1 && m.amount(4) == 1 &&
                       m.amount(7.99) < 0.01;

    // With smoothing off the rise is a straight line that ends at `p2`, 2 s, so 1 s must give
    // exactly half. The smooth curve is only held to lie between 0 and 1 on its way up.
    ZoomMove l = m;
    l.smooth = false;
    const bool linear = l.p2 == 2 && std::abs(l.amount(1) - 0.5) < 1e-9;

    // The one-way moves hold their far end: zooming in is still full at 7.9 s, and zooming out
    // starts full and ends near 0.
    const ZoomMove mi = ZoomMove::starter(Mode::zoomIn, 8), mo = ZoomMove::starter(Mode::zoomOut, 8);
    const bool modes = mi.amount(7.9) == 1 && mo.amount(0) == 1 && mo.amount(7.99) < 0.01;

    Project z;
    const Clip s = zoomClip(ClipKind::solid, z.videoTracks[0].id, 8, zoomed(2, 0.9, m));
    z.clips = CowVector<Clip>{s};
    // A transform or piece that is missing turns its part false, never stops the run.
    const auto held = s.transform ? s.transform->at(4) : std::nullopt;
    const bool edge = held && held->x == 0.5;

    // The left piece keeps the clip's id and `made` holds the new right one. Times are local to
    // each piece: 0 in the right piece is 4 s of the whole, still full, and 3.99 is 7.99 s, almost
    // back at 0. A right piece that restarted the move would read 0 at its start.
    const std::set<Uuid> made = z.split({s.id}, 4);
    const auto left = z.clip(s.id);
    const auto right = made.empty() ? std::nullopt : z.clip(*made.begin());
    const auto l39 = zoomAt(left, 3.9), r0 = zoomAt(right, 0), r399 = zoomAt(right, 3.99);
    const bool split = l39 && *l39 == 1 && r0 && *r0 == 1 && r399 && *r399 < 0.01;

    const bool toggle = toggleWorks();

    const auto [a, b] = drawnSamples(z.videoTracks[0].id);
    // Channel 0 is red and channel 2 blue; checking that the other one is low rules out a white or
    // blended pixel.
    const bool drawn = a[0] > 200 && a[2] < 50 && b[2] > 200 && b[0] < 50;

    const bool ok = inOut && linear && modes && edge && split && toggle && drawn;
    SelfTest::log(ResultLine("ZOOM", ok)
                      .field("inOut", inOut)
                      .field("linear", linear)
                      .field("modes", modes)
                      .field("edge", edge)
                      .field("split", split)
                      .field("toggle", toggle)
                      .field("drawn", drawn)
                      .text(" " + bytesText(a) + " " + bytesText(b))
                      .str());
    run.verdict.join(ok);
}

// ---- EFFECTS ----------------------------------------------------------------------------------------

const QSizeF kCanvas(200, 100);

// The same size as the canvas, so fractions of the canvas in a mask are also fractions of this
// picture.
image::Picture flat(double r, double g, double b) { return rect(r, g, b, {0, 0, 200, 100}); }
double alpha(const image::Picture& p, int x, int y) { return pixel(p, x, y)[3]; }
double red(const image::Picture& p, int x, int y) { return pixel(p, x, y)[0]; }

// On the 200 × 100 canvas this box covers x 50 to 150 and y 25 to 75. The sample points follow
// from it: (100, 50) is the middle, (10, 10) is well outside and (52, 27) is two pixels in from a
// corner.
ClipMask boxMask() {
    return ClipMask{.on = true, .x = 0.5, .y = 0.5, .width = 0.5, .height = 0.5, .rotation = 0, .feather = 0,
                    .corners = 0, .keepOutside = false};
}

ChromaKey screenKey(bool blue) { return ChromaKey{.on = true, .blue = blue, .threshold = 40, .feather = 10}; }

std::string alphas(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : " ") + formatted("%.2f", v);
    return text;
}

// A clip of the fixture table: new id and track, 1 s from 0, no asset.
Clip effectsClip(ClipKind kind) {
    Clip c;
    c.trackID = Uuid::random();
    c.kind = kind;
    c.duration = 1;
    return c;
}

RenderLayer layerOf(const Clip& clip) {
    return RenderLayer(clip, RenderLayer::ColorSource{RGBA{0, 0, 0, 1}}, std::nullopt, SourceColor::standard(), TransitionPlan{},
                       std::nullopt, false);
}

// Seven parts: key, mask, shadow, feather, which switched-off effects reach the layer, coding, and
// hue with levels. The readings behind mask, feather and shadow are logged too, so a threshold
// just missed can be told from an effect that did nothing.
void effects(SelfTestRun& run) {
    RenderContext context;

    bool key = true;
    {
        // Each key colour gets a picture it must clear and one it must leave. The last row puts
        // green under the blue key, so a key that ignored the `blue` switch would fail it.
        const struct {
            image::Picture picture;
            bool blueKey;
            bool keyed;  // cleared to below 0.05, else kept above 0.95
        } cases[] = {
            {flat(0.1, 0.85, 0.15), false, true},
            {flat(0.8, 0.6, 0.5), false, false},
            {flat(0.1, 0.2, 0.9), true, true},
            {flat(0.1, 0.85, 0.15), true, false},
        };
        for (const auto& c : cases) {
            const double a = alpha(ClipEffects::key(context, c.picture, screenKey(c.blueKey)), 50, 50);
            if (!(c.keyed ? a < 0.05 : a > 0.95)) {
                key = false;
                break;
            }
        }
    }

    const image::Picture white = flat(1, 1, 1);
    ClipMask outside = boxMask(), rounded = boxMask();
    outside.keepOutside = true;
    rounded.corners = 100;
    const image::Picture maskA = ClipEffects::mask(context, white, boxMask(), kCanvas);
    const image::Picture maskB = ClipEffects::mask(context, white, outside, kCanvas);
    const image::Picture maskC = ClipEffects::mask(context, white, rounded, kCanvas);
    // The verdict below reads these by position and the log prints them in the same order. They
    // are middle and outside for the plain box, the same two for the inverted one, then the
    // near-corner point, which the square box keeps and the fully rounded one must cut away while
    // its middle stays.
    const std::vector<double> maskReadings{alpha(maskA, 100, 50), alpha(maskA, 10, 10), alpha(maskB, 100, 50),
                                           alpha(maskB, 10, 10),  alpha(maskA, 52, 27), alpha(maskC, 52, 27),
                                           alpha(maskC, 100, 50)};
    const bool mask = maskReadings[0] > 0.95 && maskReadings[1] < 0.05 && maskReadings[2] < 0.05 &&
                      maskReadings[3] > 0.95 && maskReadings[4] > 0.95 && maskReadings[5] < 0.05 &&
                      maskReadings[6] > 0.95;

    const TextShadow below{.on = true, .color = RGBA{0, 0, 0, 1}, .opacity = 0.5, .blur = 0, .distance = 108};
    // The picture covers y 30 to 69. At y 25 only the shadow shows, black at about half alpha; at
    // y 50 the white picture must cover it; at y 15 nothing may show. Together these hold the
    // offset to roughly 5 to 15 px, so the distance of 108 has to be scaled to the canvas and not
    // taken as pixels.
    const image::Picture shadowed = ClipEffects::shadow(rect(1, 1, 1, {80, 30, 40, 40}), below, kCanvas);
    const double under = alpha(shadowed, 100, 25);
    const bool shadow = under > 0.4 && under < 0.6 && red(shadowed, 100, 25) < 0.05 &&
                        red(shadowed, 100, 50) > 0.95 && alpha(shadowed, 100, 15) < 0.05;

    // A feather must fade inwards: x 48, just outside the box edge at 50, stays clear, while x 51,
    // just inside, is still faint.
    ClipMask feathered = boxMask();
    feathered.feather = 108;
    ClipMask wide = feathered;
    wide.width = 0.9;
    wide.height = 1.2;
    const image::Picture fa = ClipEffects::mask(context, white, feathered, kCanvas);
    // This mask spans x 10 to 190, beyond a picture that only covers 50 to 149. At x 51 the result
    // must still be faint, so the feather has to start from the picture's own edge and not from
    // the mask's edge 40 px further out.
    const image::Picture fb = ClipEffects::mask(context, rect(1, 1, 1, {50, 0, 100, 100}), wide, kCanvas);
    const std::vector<double> featherReadings{alpha(fa, 48, 50), alpha(fa, 51, 50), alpha(fa, 100, 50),
                                              alpha(fb, 51, 50)};
    const bool feather = featherReadings[0] < 0.02 && featherReadings[1] < 0.3 && featherReadings[2] > 0.98 &&
                         featherReadings[3] < 0.3 && alpha(fb, 100, 50) > 0.98;

    // The video clip has its key on and its mask and shadow stored but off: the layer must carry
    // the key alone. The text clip's key is on as well, yet its layer must drop it, since keying
    // does not apply to titles.
    Clip v = effectsClip(ClipKind::video);
    ClipMask switchedOff = boxMask();
    switchedOff.on = false;
    switchedOff.width = switchedOff.height = 0.6;
    v.mask = switchedOff;
    v.greenScreen = screenKey(false);
    v.dropShadow = TextShadow{.on = false, .color = RGBA{0, 0, 0, 1}, .opacity = 0.6, .blur = 14, .distance = 5};
    Clip t = effectsClip(ClipKind::text);
    t.greenScreen = screenKey(false);
    const RenderLayer l1 = layerOf(v), l2 = layerOf(t);
    const bool off = !l1.mask && l1.greenScreen && !l1.dropShadow && !l2.greenScreen;

    const auto plain = roundTrip(effectsClip(ClipKind::video));
    // Built on `v`, so the key and the switched-off shadow are coded along with the mask, though
    // only the mask is compared.
    Clip masked = v;
    masked.mask = boxMask();
    const auto maskedBack = roundTrip(masked);
    const bool opens = (!plain || (!plain->mask && !plain->greenScreen && !plain->dropShadow)) && maskedBack &&
                       maskedBack->mask == boxMask();

    // A lambda called on the spot, so each step can give up early and the whole still yields one
    // boolean.
    const auto hueSatLevels = [&] {
        HueSaturation grey;
        // Full desaturation on the master range must leave three equal channels, whatever grey
        // that is.
        grey.shifts[HueSaturation::Range::master] = {.hue = 0, .saturation = -100, .lightness = 0};
        const Rgb g = ClipEffects::adjust({0.8, 0.3, 0.2}, grey);
        if (!(std::abs(g[0] - g[1]) < 0.01 && std::abs(g[1] - g[2]) < 0.01)) return false;
        HueSaturation reds;
        // Turning reds by 120 degrees carries them to green, so the green channel must overtake
        // the red one. The blue colour tested next lies outside the range and must keep its blue
        // value.
        reds.shifts[HueSaturation::Range::reds] = {.hue = 120, .saturation = 0, .lightness = 0};
        const Rgb turned = ClipEffects::adjust({0.9, 0.1, 0.1}, reds);
        if (!(turned[0] < turned[1])) return false;
        if (!(std::abs(ClipEffects::adjust({0.1, 0.2, 0.9}, reds)[2] - 0.9) < 0.01)) return false;
        // Matches a straight stretch of 0.2 to 0.8 over the full range: 0.5 becomes (0.5 - 0.2) /
        // 0.6 = 0.5, with some slack for the table's steps.
        if (!(lvl(context, 0.2) < 0.01 && lvl(context, 0.8) > 0.99 && std::abs(lvl(context, 0.5) - 0.5) < 0.06))
            return false;
        // Neutral settings must yield no table at all, so an untouched clip has no adjustment to
        // apply.
        if (ClipEffects::adjustTable(context, HueSaturation{}, LevelsAdjust{})) return false;
        const auto back = roundTrip(reds);
        return back && back->on == reds.on && back->shifts == reds.shifts;
    }();

    const bool ok = key && mask && shadow && feather && off && opens && hueSatLevels;
    SelfTest::log(std::string("EFFECTS ") + (ok ? "OK" : "FAIL") + " key=" + word(key) + " mask=" + word(mask) +
                  " (" + alphas(maskReadings) + ") feather=" + word(feather) + " (" + alphas(featherReadings) +
                  ") shadow=" + word(shadow) + " (under a=" + formatted("%.2f", under) + ") off=" + word(off) +
                  " opens=" + word(opens) + " hueSatLevels=" + word(hueSatLevels));
    run.verdict.join(ok);
}

// ---- TITLE STYLE ------------------------------------------------------------------------------------

int darkSamples(const std::optional<image::Picture>& picture) {
    // A missing picture counts as -1, not 0, because 0 dark samples is a passing answer for the
    // plain and switched-off titles.
    if (!picture || picture->empty()) return -1;
    const image::IntRect extent = picture->extent();
    const auto bytes = rgbaBitmap(*picture, extent);
    return dark(bytes.data(), extent.w, extent.h, extent.w * 4);
}

void titleStyle(SelfTestRun& run) {
    std::optional<TextStyle> old;
    try {
        // The text has no outline or shadow keys and must still open, with both left empty. A
        // decoding error leaves `old` empty, which turns `opens` false and lets the other parts
        // run.
        old = json::fromJson<TextStyle>(json::Json::parse(
            R"({"string":"Hi","fontName":"","bold":true,"size":110,"color":{"r":1,"g":1,"b":1,"a":1},"x":0.5,"y":0.5})"));
    } catch (const std::exception&) {
    }
    TextStyle plain;
    plain.string = "Title";
    plain.fontName = "Helvetica";
    plain.bold = true;
    plain.size = 110;
    plain.color = RGBA{1, 1, 1, 1};
    plain.x = plain.y = 0.5;
    TextStyle styled = plain;
    styled.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 8};
    styled.shadow = TextShadow{.on = true, .color = RGBA{0, 0, 0, 1}, .opacity = 0.6, .blur = 14, .distance = 5};
    // Outline and shadow stay present with their settings and only their switches go off, which is
    // a different case from `plain`, where they are absent.
    TextStyle switchedOff = styled;
    switchedOff.outline->on = false;
    switchedOff.shadow->on = false;

    RenderContext context;
    const QSizeF size(1920, 1080);
    const auto i1 = TextRenderer::image(context, plain, size);
    const auto i2 = TextRenderer::image(context, styled, size);
    const auto i3 = TextRenderer::image(context, switchedOff, size);
    // A missing picture has width 0, which could make `wider` true by itself; the dark counts
    // below then fail the check.
    const int w1 = i1 ? i1->extent().w : 0, w2 = i2 ? i2->extent().w : 0;
    const bool wider = w1 < w2;
    const int d1 = darkSamples(i1), d2 = darkSamples(i2), d3 = darkSamples(i3);
    // The lettering is white and both outline and shadow are black, so dark samples can only come
    // from those two: none when absent or off, plenty when on.
    const bool darkOK = d1 == 0 && d2 >= 201 && d3 == 0;
    const bool opens = old && !old->outline && !old->shadow && old->string == "Hi";
    const auto back = roundTrip(styled);
    const bool kept = back && *back == styled;

    const bool ok = wider && darkOK && opens && kept;
    SelfTest::log(std::string("TITLE STYLE ") + (ok ? "OK" : "FAIL") + " wider=" + word(wider) +
                  " dark=" + word(darkOK) + " (" + std::to_string(d1) + " " + std::to_string(d2) + " " +
                  std::to_string(d3) + ") opens=" + word(opens) + " kept=" + word(kept));
    run.verdict.join(ok);
}

}  // namespace

bool sameWayUpAndColours(const std::vector<std::uint8_t>& upscaled, const std::vector<std::uint8_t>& plain) {
    const std::size_t size = 1280 * 720 * 4;
    // Shorter bitmaps are refused before any sample is read; 1280 × 720 × 4 is 3,686,400 bytes.
    // Longer ones pass, as the samples lie within the first frame.
    if (upscaled.size() < size || plain.size() < size) return false;
    for (const auto& [x, y] : kUpscaleSamples)
        if (!pixelsMatch(upscaled, plain, x, y)) return false;
    return true;
}

bool upscalePasses(bool sameWay, EdgeWidth edge, EdgeWidth plain) {
    // A rise of 0 would otherwise count as the sharpest edge of all. With a plain rise of 4.0, an
    // upscaled 3.5 passes (3.6 ≤ 4.0) and 3.95 fails (4.05 > 4.0).
    return sameWay && edge.pixels <= plain.pixels && edge.rise > 0 && edge.rise + 0.1 <= plain.rise;
}

std::string upscaleLine(bool sameWay, EdgeWidth edge, EdgeWidth plain, double milliseconds) {
    // Judges the same values through the same function as the caller, so the printed word agrees
    // with the joined verdict.
    return std::string("UPSCALE ") + (upscalePasses(sameWay, edge, plain) ? "OK" : "FAIL") +
           formatted(" sameWayUpAndColours=%s edge=%d px (plain %d) rise=%.2f px (plain %.2f) 1080p→4K=%.1f ms a frame",
                     word(sameWay), edge.pixels, plain.pixels, edge.rise, plain.rise, milliseconds);
}

void addDrawingChecks(CheckTable& table) {
    table.add({"UPSCALE", "UPSCALE", "the upscaler keeps orientation and colours and edges no softer than bilinear",
               {}, inOneTurn(upscale)});
    table.add({"ZOOM", "ZOOM", "zoom moves, pan clamping, split pieces, the zoom switch and compositor pixels", {},
               inOneTurn(zoom)});
    table.add({"EFFECTS", "EFFECTS", "key, mask, feather, drop shadow, switched-off effects, coding, hue and levels",
               {}, inOneTurn(effects)});
    table.add({"TITLE STYLE", "TITLE STYLE", "title outlines and shadows draw, switch off, open from old files, code",
               {}, inOneTurn(titleStyle)});
}

}  // namespace qf::diagnostics
