// The frame composition and the layer picture pipeline: the one drawing
// routine of the timeline, used by compositor requests and stills alike.

#include <algorithm>
#include <cmath>

#include "platform/av/video_frame.h"
#include "platform/image/color_cube.h"
#include "platform/image/operations.h"
#include "render/caption_image.h"
#include "render/clip_effects.h"
#include "render/composition/source_frames.h"
#include "render/compositor/hdr_working.h"
#include "render/compositor/timeline_compositor.h"
#include "render/compositor/upscaler.h"

namespace qf {

namespace {

// Layers at or below this opacity are not drawn at all.
constexpr double kInvisible = 0.001;
// Below this opacity a layer's alpha is scaled.
constexpr double kOpaque = 0.999;
// A fitted picture is sent to the upscaler only when it grows by more.
constexpr double kUpscaleFrom = 1.01;
// Transforms from a project or an agent are drawn within these bounds: a
// scale of 64 already shows one pixel of a 1080p frame across the canvas,
// and an offset of 64 canvases is far out of sight.
constexpr double kLargestScale = 64;
constexpr double kFarthestOffset = 64;

image::IntRect rectOf(double w, double h) {
    return {0, 0, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

image::PixelFormat workingFormat(bool hdr) { return hdr ? image::PixelFormat::rgbaF32 : image::PixelFormat::bgra8; }

// A value drawn as its nearest sane one: not-a-number as `fallback`.
double bounded(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// A picture safe to change in place: pictures that share pixels with a
// decoded frame, a still of a layer or another picture are copied first.
void makeWritable(image::Picture& p) {
    if (!p.frame.unique()) p.frame = p.frame.clone();
}

image::Picture black(const image::IntRect& rect, bool hdr) { return image::solid(rect, {0, 0, 0, 1}, workingFormat(hdr)); }

// The picture covering exactly `rect`, transparent where it had nothing.
image::Picture filled(image::Picture p, const image::IntRect& rect, bool hdr) {
    if (p.extent() == rect) return p;
    image::Picture out{image::Frame::zeros(rect.w, rect.h, workingFormat(hdr)), rect.x, rect.y};
    image::drawOver(out, p);
    return out;
}

// A solid colour of the project (straight sRGB/Rec. 709 values) as a premultiplied working colour.
image::Color4 workingColor(const RGBA& c, bool hdr) {
    const float a = static_cast<float>(bounded(c.a, 0, 1, 1));
    float rgb[3] = {static_cast<float>(bounded(c.r, 0, 1, 0)), static_cast<float>(bounded(c.g, 0, 1, 0)),
                    static_cast<float>(bounded(c.b, 0, 1, 0))};
    if (hdr) {
        image::Picture one = image::solid({0, 0, 1, 1}, {rgb[0], rgb[1], rgb[2], 1}, image::PixelFormat::rgbaF32);
        one = HdrWorking::toLinear(one, HdrWorking::Encoding::sRGB);
        const float* v = one.frame.rowAs<float>(0);
        rgb[0] = v[0], rgb[1] = v[1], rgb[2] = v[2];
    }
    return {rgb[0] * a, rgb[1] * a, rgb[2] * a, a};
}

// The scale that fits a picture of this extent inside the canvas, and the
// move that then centres it.
image::Affine fitOf(const image::IntRect& e, double W, double H) {
    const double k = std::min(W / e.w, H / e.h);
    return image::Affine::translation(-e.x, -e.y)
        .then(image::Affine::scale(k, k))
        .then(image::Affine::translation((W - k * e.w) / 2, (H - k * e.h) / 2));
}

// The layer's transform at a biased time as canvas geometry, scale and
// offsets kept within bounds; none for no transform then, and a zero scale
// as `hidden`.
std::optional<image::Affine> moveOf(const RenderLayer& layer, double at, double W, double H, bool& hidden) {
    hidden = false;
    if (!layer.transform) return std::nullopt;
    const auto t = layer.transform->at(at - layer.fadeStart);
    if (!t) return std::nullopt;
    const double s = bounded(t->scale, 0, kLargestScale, 1);
    const double x = bounded(t->x, -kFarthestOffset, kFarthestOffset, 0);
    const double y = bounded(t->y, -kFarthestOffset, kFarthestOffset, 0);
    if (s <= 0) {
        hidden = true;
        return std::nullopt;
    }
    const image::Affine move = image::Affine::translation(-W / 2, -H / 2)
                                   .then(image::Affine::scale(s, s))
                                   .then(image::Affine::translation(W / 2 + W * x, H / 2 - H * y));
    if (move.isIdentity()) return std::nullopt;
    return move;
}

// Whether the fit and the transform of a layer at a time may be drawn as one
// geometry step: nothing between them looks at where the picture lies (no
// key, no mask, no wipe under way) and the upscaler has no part in the fit.
bool fitAndMoveTogether(const TimelineInstruction& instruction, const RenderLayer& layer, const image::Picture& p,
                        double at) {
    if (layer.greenScreen || layer.mask || layer.wipe(at)) return false;
    const image::IntRect e = p.extent();
    const double k = std::min(instruction.canvas.width() / e.w, instruction.canvas.height() / e.h);
    return !(instruction.upscale && k > kUpscaleFrom && p.format() == image::PixelFormat::bgra8);
}

// Whether a layer's transform keeps still over the clip: its drawn position
// may then be rounded to whole pixels, which a pan could show as steps.
bool stillTransform(const RenderLayer& layer) {
    return !layer.transform || (!layer.transform->zoom && !layer.transform->xMove && !layer.transform->yMove);
}

// Fitted inside the canvas and centred (enlarged through the upscaler when
// the instruction asks and the picture grows by more than 1 %).
image::Picture fitted(const image::Picture& p, const TimelineInstruction& instruction, int index, RenderContext& context) {
    const double W = instruction.canvas.width(), H = instruction.canvas.height();
    const image::IntRect e = p.extent();
    const double k = std::min(W / e.w, H / e.h);
    if (instruction.upscale && k > kUpscaleFrom && p.format() == image::PixelFormat::bgra8) {
        const image::Picture origin = image::translated(p, -e.x, -e.y);
        if (auto up = context.cache<Upscaler>().upscale(origin, QSizeF(k * e.w, k * e.h), index)) {
            const image::IntRect u = up->extent();
            return image::translated(*up, static_cast<int>(std::lround((W - u.w) / 2.0)) - u.x,
                                     static_cast<int>(std::lround((H - u.h) / 2.0)) - u.y);
        }
    }
    const image::Affine fit = fitOf(e, W, H);
    if (fit.isIdentity()) return p;
    return image::placed(p, fit, rectOf(W, H));
}

// The stored matte of a layer's subject at the source time the layer shows
// (the unbiased frame time), turned upright as the source's pictures are.
std::optional<image::Picture> subjectMatte(const RenderLayer& layer, double at) {
    if (!layer.mattes) return std::nullopt;
    const double source = layer.clock.sourceTime(at - kFrameTimeBias);
    auto matte = layer.mattes->image(layer.mask->subject->id, source);
    if (!matte || matte->empty()) return std::nullopt;
    const int orientation = layer.orientation();
    if (orientation != 1) {
        const av::FramePtr turned = av::oriented(std::make_shared<av::VideoFrame>(*matte), orientation);
        return image::Picture{turned->picture(), 0, 0};
    }
    return image::Picture{*matte, 0, 0};
}

}  // namespace

std::optional<image::Picture> TimelineCompositor::layerPicture(const TimelineInstruction& instruction,
                                                               const RenderLayer& layer, int index, double opacity,
                                                               double at, const FrameProvider& picture,
                                                               RenderContext& context) {
    const double W = instruction.canvas.width(), H = instruction.canvas.height();
    const image::IntRect canvasRect = rectOf(W, H);
    const bool hdr = instruction.hdr;
    image::Picture p;
    // Whether the transform was drawn together with the fit.
    bool placedAlready = false;

    // The source picture, fitted and in the working space.
    if (const auto* still = std::get_if<RenderLayer::ImageSource>(&layer.source)) {
        p = hdr ? HdrWorking::toLinear(still->picture, HdrWorking::Encoding::rec709) : still->picture;
    } else if (const auto* solid = std::get_if<RenderLayer::ColorSource>(&layer.source)) {
        p = image::solid(canvasRect, workingColor(solid->color, hdr), workingFormat(hdr));
    } else {
        if (!picture) return std::nullopt;
        av::FramePtr frame = picture(index, layer);
        if (!frame || frame->empty()) return std::nullopt;
        frame = layer.color.toRec709(context, frame);
        p = SourceFrames::picture(frame);
        if (p.empty()) return std::nullopt;
        if (fitAndMoveTogether(instruction, layer, p, at)) {
            // One step from the picture as decoded to where it is drawn: a
            // source read at its drawn size is only moved, a larger one is
            // shrunk straight to that size.
            bool hidden = false;
            image::Affine geometry = fitOf(p.extent(), W, H);
            if (const auto move = moveOf(layer, at, W, H, hidden)) geometry = geometry.then(*move);
            if (hidden) return std::nullopt;
            placedAlready = true;
            if (!geometry.isIdentity()) p = image::placed(p, geometry, canvasRect, stillTransform(layer));
        } else {
            p = fitted(p, instruction, index, context);
        }
        if (hdr)
            p = HdrWorking::toLinear(p, layer.color.isHDR() ? HdrWorking::Encoding::hlg : HdrWorking::Encoding::rec709);
        else if (p.format() != image::PixelFormat::bgra8)
            p = image::converted(p, image::PixelFormat::bgra8);
    }
    if (p.empty()) return std::nullopt;

    // Chroma key.
    if (layer.greenScreen) p = ClipEffects::key(context, p, *layer.greenScreen);

    // Mask. A subject mask cuts by its subject's stored matte; without a
    // matte the picture stays whole (and a colour-only mask grades it all).
    std::optional<image::Picture> colorShape;
    if (layer.mask && layer.mask->subject) {
        const auto shape = ClipEffects::subjectShape(p, *layer.mask, subjectMatte(layer, at), instruction.canvas);
        if (layer.mask->colorOnly == true)
            colorShape = shape;
        else if (shape)
            p = image::blendWithMask(p, image::Picture{}, *shape, image::MaskChannel::red);
    } else if (layer.mask) {
        if (layer.mask->colorOnly == true) {
            const image::IntRect r = p.extent().intersected(canvasRect);
            colorShape = ClipEffects::shape(context, *layer.mask, instruction.canvas,
                                            image::RectF{double(r.x), double(r.y), double(r.w), double(r.h)});
        } else {
            p = ClipEffects::mask(context, p, *layer.mask, instruction.canvas);
        }
    }

    // Wipe: the incoming clip grows in from the left edge, before its transform.
    if (const auto progress = layer.wipe(at)) {
        const int width = static_cast<int>(std::lround(W * *progress));
        if (width <= 0) return std::nullopt;
        p = image::cropped(p, {0, 0, width, canvasRect.h});
        if (p.empty()) return std::nullopt;
    }

    // Transform (quarter turns are already part of the source orientation).
    if (!placedAlready) {
        bool hidden = false;
        if (const auto move = moveOf(layer, at, W, H, hidden)) {
            // Nothing outside the canvas can reach the output window.
            p = image::transformed(p, *move, canvasRect);
            if (colorShape) colorShape = image::transformed(*colorShape, *move, canvasRect);
            if (p.empty()) return std::nullopt;
        }
        if (hidden) return std::nullopt;
    }
    if (p.empty()) return std::nullopt;

    // Grade and adjustment cubes, on HLG-encoded values in HDR.
    if (layer.cube || layer.adjust) {
        const image::Picture ungraded = p;
        image::Picture g = hdr ? HdrWorking::toHlg(p) : p;
        if (layer.cube && layer.cube->valid()) g = image::applyCube(g, *layer.cube);
        if (layer.adjust && layer.adjust->valid()) g = image::applyCube(g, *layer.adjust);
        if (hdr) g = HdrWorking::toLinear(g, HdrWorking::Encoding::hlg);
        if (colorShape) g = image::blendWithMask(g, ungraded, *colorShape, image::MaskChannel::red);
        p = g;
    }

    // Drop shadow.
    if (layer.dropShadow) p = ClipEffects::shadow(p, *layer.dropShadow, instruction.canvas);

    // Opacity.
    if (opacity < kOpaque) {
        makeWritable(p);
        image::multiplyAlpha(p, static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    }
    return p;
}

std::vector<TimelineCompositor::DrawnLayer> TimelineCompositor::drawnLayers(const TimelineInstruction& instruction,
                                                                            double at) {
    // The layers in force.
    std::vector<DrawnLayer> active;
    for (std::size_t i = 0; i < instruction.layers.size(); ++i) {
        const RenderLayer& layer = instruction.layers[i];
        if (!(layer.start <= at && at < layer.end)) continue;
        const double o = layer.opacity(at);
        if (o > kInvisible) active.push_back({static_cast<int>(i), &layer, o});
    }
    // The base: the topmost layer that covers the canvas; nothing under it is drawn or asked for.
    for (std::size_t k = active.size(); k-- > 0;) {
        if (active[k].layer->occludesCanvas(at, active[k].opacity)) {
            active.erase(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    return active;
}

bool TimelineCompositor::readsDecodedFrames(const RenderLayer& layer) {
    return !std::holds_alternative<RenderLayer::ImageSource>(layer.source) &&
           !std::holds_alternative<RenderLayer::ColorSource>(layer.source);
}

QSize TimelineCompositor::decodeSize(const TimelineInstruction& instruction, const RenderLayer& layer, QSize natural) {
    if (instruction.hdr || layer.mask || layer.greenScreen || layer.mattes || natural.isEmpty()) return {};
    const double W = instruction.canvas.width(), H = instruction.canvas.height();
    if (!(W > 0 && H > 0)) return {};
    // The scale the layer is drawn at for its whole life: the fit, times a
    // transform's scale unless a zoom moves it.
    double s = 1;
    if (layer.transform) {
        if (layer.transform->zoom) return {};
        s = bounded(layer.transform->scale, 0, kLargestScale, 1);
        if (s <= 0) return {};
    }
    const double k = std::min(W / natural.width(), H / natural.height()) * s;
    if (!(k < 1)) return {};
    const QSize shrunk(std::max(2, static_cast<int>(std::lround(k * natural.width()))),
                       std::max(2, static_cast<int>(std::lround(k * natural.height()))));
    if (shrunk.width() >= natural.width() || shrunk.height() >= natural.height()) return {};
    return shrunk;
}

image::Frame TimelineCompositor::render(const TimelineInstruction& instruction, double time, QSize output,
                                        const FrameProvider& picture, RenderContext& context, image::PixelFormat format) {
    const double at = time + kFrameTimeBias;
    image::Picture composed = compose(instruction, at, output, picture, context);
    return TimelineCompositor::output(std::move(composed), instruction.hdr, format);
}

image::Picture TimelineCompositor::compose(const TimelineInstruction& instruction, double at, QSize output,
                                           const FrameProvider& picture, RenderContext& context) {
    const bool hdr = instruction.hdr;
    const image::IntRect canvasRect = rectOf(instruction.canvas.width(), instruction.canvas.height());
    const image::IntRect outputRect{0, 0, std::max(output.width(), 0), std::max(output.height(), 0)};
    if (outputRect.empty()) return {};

    // Drawing from the base up, over black where nothing covers.
    image::Picture frame;
    bool drawn = false;
    for (const DrawnLayer& a : drawnLayers(instruction, at)) {
        auto layerPicture = TimelineCompositor::layerPicture(instruction, *a.layer, a.index, a.opacity, at, picture, context);
        if (!layerPicture || layerPicture->empty()) continue;
        if (drawn) {
            makeWritable(frame);
            image::drawOver(frame, *layerPicture);
        } else if (a.layer->occludesCanvas(at, a.opacity)) {
            frame = filled(*layerPicture, canvasRect, hdr);
        } else {
            frame = black(canvasRect, hdr);
            image::drawOver(frame, *layerPicture);
        }
        drawn = true;
    }
    if (!drawn) frame = black(canvasRect, hdr);

    // The output window.
    const QPointF offset = instruction.offset;
    if (offset != QPointF(0, 0) || QSizeF(output) != instruction.canvas)
        frame = image::translated(frame, -static_cast<int>(std::lround(offset.x())),
                                  -static_cast<int>(std::lround(offset.y())));
    frame = filled(image::cropped(frame, outputRect), outputRect, hdr);

    // Captions, in output coordinates, so a reframed output shows them whole.
    for (const CaptionLayer& caption : instruction.captions) {
        if (!(caption.start <= at && at < caption.end)) continue;
        auto drawnCaption = CaptionRenderer::image(context, caption.words, caption.lit, caption.style, QSizeF(output));
        if (!drawnCaption || drawnCaption->empty()) continue;
        const image::Picture c =
            hdr ? HdrWorking::toLinear(*drawnCaption, HdrWorking::Encoding::rec709) : *drawnCaption;
        makeWritable(frame);
        image::drawOver(frame, c);
    }
    return frame;
}

image::Frame TimelineCompositor::output(image::Picture composed, bool hdr, image::PixelFormat format) {
    image::Picture p = hdr ? HdrWorking::toHlg(composed) : std::move(composed);
    if (p.format() != format) p = image::converted(p, format);
    // The output frame is the caller's own, never a decoded frame's pixels.
    // A picture drawn into a buffer of its own is handed on as it is: a copy
    // would leave a second frame-sized buffer idle in the pool for each one.
    if (!p.frame.ownsWholeBuffer()) p.frame = p.frame.clone();
    return p.frame;
}

}  // namespace qf
