// Sound envelopes: the crossfade a picture transition puts on the sounds linked
// to its two pictures, and the shapes of a clip's own fades.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/audio_crossfade.h"
#include "model/fade_shape.h"
#include "model/edit_constants.h"
#include "model/project.h"
#include "model/transition_plan.h"

namespace qf {

namespace {

// Progress clamped to 0…1: at or below 0 gives 0, above 1 gives 1.
double unit(double x) {
    if (x <= 0) return 0;
    if (x > 1) return 1;
    return x;
}

double shape(const std::optional<FadeCurve>& curve, double x) { return fadeShape(curve.value_or(FadeCurve::linear), x); }

double ramped(double x, bool equalPower) { return equalPower ? std::sin(x * std::numbers::pi / 2) : x; }

bool isSpeedRamped(const Clip& c) { return c.ramp.has_value() && c.freeze != true; }

double endOf(const Clip& c) { return c.start + c.duration; }

}  // namespace

double AudioCrossfade::gain(double at) const {
    double g = 1;
    if (rampIn && rampIn->end - rampIn->start > 1e-6) {
        const double x = ramped(unit((at - rampIn->start) / (rampIn->end - rampIn->start)), rampIn->equalPower);
        g = std::min(x, 1.0);
    }
    if (rampOut && rampOut->end - rampOut->start > 1e-6) {
        const double y = ramped(unit((rampOut->end - at) / (rampOut->end - rampOut->start)), rampOut->equalPower);
        g = std::min(y, g);
    }
    return g;
}

double fadeShape(FadeCurve curve, double x) {
    switch (curve) {
        case FadeCurve::linear:
            return x;
        case FadeCurve::easeIn:
            return x * x * x;
        case FadeCurve::easeOut: {
            const double r = 1 - x;
            return 1 - r * r * r;
        }
        case FadeCurve::smooth:
            return x * x * (3 - 2 * x);
    }
    return x;
}

double Clip::fadeGain(double at) const {
    double g = 1;
    if (fadeIn > 0) g = std::min(shape(fadeInCurve, unit((at - start) / fadeIn)), 1.0);
    if (fadeOut > 0) g = std::min(shape(fadeOutCurve, unit((start + duration - at) / fadeOut)), g);
    return std::clamp(g, 0.0, 1.0);
}

AudioCrossfade Project::audioCrossfade(const Clip& x) const {
    AudioCrossfade fade;
    if (x.kind != ClipKind::audio || !x.linkID || x.ramp || x.reversed == true || x.freeze == true) return fade;

    const Clip* picture = nullptr;
    for (const Clip& c : clips)
        if (c.linkID == x.linkID && c.kind == ClipKind::video) {
            picture = &c;
            break;
        }
    if (!picture) return fade;
    const Clip& v = *picture;

    const double half = touchingTolerance(fps);
    // The sound linked to a neighbouring picture, on this sound's own track.
    auto soundOf = [&](const Clip& k) -> const Clip* {
        if (!k.linkID) return nullptr;
        for (const Clip& c : clips)
            if (c.linkID == k.linkID && c.kind == ClipKind::audio && c.trackID == x.trackID) return &c;
        return nullptr;
    };
    auto neighbour = [&](bool before) -> const Clip* {
        for (const Clip& c : clips) {
            if (c.id == v.id || c.trackID != v.trackID || c.kind == ClipKind::audio) continue;
            const double gap = before ? endOf(c) - v.start : c.start - endOf(v);
            if (std::abs(gap) <= half) return &c;
        }
        return nullptr;
    };

    // Rising side: only a sound that starts with its picture.
    if (std::abs(v.start - x.start) <= half) {
        const Clip* p = neighbour(true);
        const Clip* q = p ? soundOf(*p) : nullptr;
        if (q && std::abs(endOf(*q) - x.start) <= half && !isSpeedRamped(*q)) {
            if (const auto s = transitionSpan(*p, v)) {
                if (v.transitionIn->kind == TransitionKind::dipToBlack) {
                    fade.rampIn = AudioCrossfade::Ramp{x.start, std::min(endOf(x), s->end), false};
                } else {
                    if (s->fromHead) fade.head = std::max(0.0, std::min(headRoom(x), v.start - s->start));
                    fade.rampIn = AudioCrossfade::Ramp{x.start - fade.head, std::min(endOf(x), s->end), true};
                }
            }
        }
    }

    // Falling side: only a sound that ends with its picture.
    if (std::abs(endOf(v) - endOf(x)) <= half) {
        const Clip* n = neighbour(false);
        const Clip* r = n ? soundOf(*n) : nullptr;
        if (r && std::abs(r->start - endOf(x)) <= half && !isSpeedRamped(*r)) {
            if (const auto s = transitionSpan(v, *n)) {
                if (n->transitionIn->kind == TransitionKind::dipToBlack) {
                    fade.rampOut = AudioCrossfade::Ramp{std::max(x.start, s->start), endOf(x), false};
                } else {
                    if (!s->fromHead) fade.tail = std::max(0.0, std::min(tailRoom(x), s->end - endOf(v)));
                    fade.rampOut = AudioCrossfade::Ramp{std::max(x.start, s->start), endOf(x) + fade.tail, true};
                }
            }
        }
    }
    return fade;
}

}  // namespace qf
