/*
 * Turns a clip and its transition plan into a layer that can answer, for a given time, how opaque
 * it is, how far its wipe has come and whether it hides what lies below. The constructor settles
 * which effects apply, keeping only those switched on, so the later queries just test whether a
 * field is set. Opacity and wipe share the incoming edge: a wipe is reported by one and left out
 * of the other. The occlusion test takes the opacity from its caller and asks for the wipe itself.
 */
#include "render/render_layer.h"

#include "source/render_context.h"

#include <algorithm>
#include <cmath>

#include "model/fade_shape.h"
#include "render/clip_effects.h"

namespace qf {

namespace {

// NaN passes through std::clamp unchanged.
double unit(double x) { return std::clamp(x, 0.0, 1.0); }

// Progress through an edge; an edge of no length is a step at its start.
double through(const TransitionEdge& e, double t) { return unit((t - e.start) / std::max(e.end - e.start, 0.000001)); }

}  // namespace

// The span is widened by the transition's head and tail, while the fade times stay on the clip's
// own edges. In the body, source, cube and scrub name the moved-from parameters, not the members.
// The mattes are not set here.
RenderLayer::RenderLayer(const Clip& clip, Source source, std::optional<image::ColorCube> cube, SourceColor color,
                         const TransitionPlan& plan, std::optional<ScrubSource> scrub, bool fillsCanvas,
                         RenderContext* context)
    : start(clip.start - plan.head),
      end(clip.start + clip.duration + plan.tail),
      fadeStart(clip.start),
      fadeEnd(clip.start + clip.duration),
      reveal(plan.reveal),
      conceal(plan.conceal),
      fadeIn(clip.fadeIn),
      fadeOut(clip.fadeOut),
      inCurve(clip.fadeInCurve.value_or(FadeCurve::linear)),
      outCurve(clip.fadeOutCurve.value_or(FadeCurve::linear)),
      source(std::move(source)),
      cube(std::move(cube)),
      color(color),
      clock(clip),
      scrub(std::move(scrub)),
      fillsCanvas(fillsCanvas) {
    // An identity transform is dropped, which lets occludesCanvas answer without evaluating it.
    if (clip.transform && *clip.transform != ClipTransform{}) transform = clip.transform;
    const bool picture = clip.kind == ClipKind::video || clip.kind == ClipKind::image || clip.kind == ClipKind::solid;
    if (picture) {
        if (clip.mask && clip.mask->on) mask = clip.mask;
        if (clip.greenScreen && clip.greenScreen->on) greenScreen = clip.greenScreen;
        // Tests the member, so a mask that is switched off casts no shadow. A mask's shadow takes
        // precedence over the clip's own. A strength of 50 gives s = 0.5 and the last three values
        // 0.4, 36 and 11; strengths above 100 count as 100.
        if (mask && mask->colorOnly != true && mask->shadow && *mask->shadow > 0) {
            const double s = std::min(*mask->shadow, 100.0) / 100;
            dropShadow = TextShadow{true, RGBA{0, 0, 0, 1}, 0.8 * s, 12 + 48 * s, 4 + 14 * s};
        } else if (clip.dropShadow && clip.dropShadow->on) {
            dropShadow = clip.dropShadow;
        }
    }
    if (clip.kind == ClipKind::video || clip.kind == ClipKind::image) {
        std::optional<HueSaturation> hs;
        std::optional<LevelsAdjust> lv;
        if (clip.hueSaturation && clip.hueSaturation->on) hs = clip.hueSaturation;
        if (clip.levels && clip.levels->on) lv = clip.levels;
        if (hs || lv) {
            // Without a renderer's context the table is made once, uncached.
            RenderContext scratch;
            adjust = ClipEffects::adjustTable(context ? *context : scratch, hs, lv);
        }
    }
}

std::optional<av::TrackID> RenderLayer::trackID() const {
    if (const auto* t = std::get_if<TrackSource>(&source)) return t->trackID;
    return std::nullopt;
}

double RenderLayer::opacity(double t) const {
    // Holds the fades at their edge values during the transition's head and tail. The max keeps
    // the upper bound from falling below the lower, which std::clamp does not allow.
    const double e = std::clamp(t, fadeStart, std::max(fadeStart, fadeEnd));
    double f = 1;
    if (fadeIn > 0) f = std::min(fadeShape(inCurve, unit((e - fadeStart) / fadeIn)), 1.0);
    // Where the two fades overlap the lower one wins; they are not multiplied. The transition
    // edges below do multiply, and use the unclamped time because they may reach past the clip.
    if (fadeOut > 0) f = std::min(f, fadeShape(outCurve, unit((fadeEnd - e) / fadeOut)));
    if (reveal && reveal->kind != TransitionKind::wipe) f *= through(*reveal, t);
    if (conceal) f *= 1 - through(*conceal, t);
    return unit(f);
}

// Before the edge starts this gives 0 rather than none; from its end on there is none. The
// progress is eased: a quarter of the way gives 0.15625.
std::optional<double> RenderLayer::wipe(double t) const {
    if (!reveal || reveal->kind != TransitionKind::wipe || !(t < reveal->end)) return std::nullopt;
    const double k = through(*reveal, t);
    return k * k * (3 - 2 * k);
}

bool RenderLayer::occludesCanvas(double t, double opacity) const {
    // Written as a negated comparison so that a NaN opacity counts as not covering.
    if (!fillsCanvas || !(opacity >= 0.999)) return false;
    if (mask || greenScreen || dropShadow) return false;
    // Tests that a wipe is present, not its progress, so a progress of 0 also counts.
    if (wipe(t)) return false;
    if (!transform) return true;
    const auto now = transform->at(t - fadeStart);
    if (!now) return true;
    if (!(now->scale >= 0.9999)) return false;
    // A picture scaled to 1.2 overhangs by 0.1 on each side, so it may shift that far before an
    // edge shows; the small extra absorbs rounding.
    const double room = (now->scale - 1) / 2 + 0.0001;
    return std::fabs(now->x) <= room && std::fabs(now->y) <= room;
}

TimelineInstruction::TimelineInstruction(av::TickRange timeRange, std::vector<RenderLayer> layers,
                                         std::vector<av::TrackID> trackIDs, QSizeF canvas, QPointF offset,
                                         std::vector<CaptionLayer> captions, bool upscale, bool hdr)
    : layers(std::move(layers)), canvas(canvas), offset(offset), captions(std::move(captions)), upscale(upscale), hdr(hdr) {
    // Base class members cannot stand in the initializer list, so they are assigned here; this->
    // is needed because the parameter hides the member.
    this->timeRange = timeRange;
    enablePostProcessing = false;
    containsTweening = true;
    requiredSourceTrackIDs = std::move(trackIDs);
    passthroughTrackID = av::kInvalidTrackID;
}

}  // namespace qf
