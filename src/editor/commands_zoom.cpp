// The inspector's zoom and pan switches, and showing where a move arrives.

#include <algorithm>
#include <cmath>

#include "editor/editor_model.h"
#include "editor/transport.h"

namespace qf {

namespace {

// A move has arrived once its progress is above this.
constexpr double kArrived = 0.999;

// A quarter of the clip, held between 0.5 and 2, but never more than half the clip: 4 gives 1, 20
// gives 2, and 0.6 gives 0.3.
double rampLength(double d) { return std::min(d / 2, std::clamp(d / 4, 0.5, 2.0)); }

// A transform that says nothing is removed, so the clip compares equal to one that never had any.
// Taking off a move clears the move alone, so a scale or offset that differs from the default
// keeps the transform alive.
void dropTransformIfIdentity(Clip& c) {
    if (c.transform && *c.transform == ClipTransform{}) c.transform.reset();
}

void addDefaultZoom(Clip& c) {
    ClipTransform t = c.transform.value_or(ClipTransform{});
    const double d = c.duration;
    // A zoom needs a scale to arrive at: 1.3 is kept, while 1 becomes 2. The negated test also
    // catches NaN.
    if (!(t.scale > 1.01)) t.scale = 2;
    // The points count from the clip's start. For a clip of 8 they are 0, 2, 8 and 8, so the ramp
    // in takes 2 and there is no stretch left after p3.
    t.zoom = ZoomMove{.mode = ZoomMove::Mode::zoomIn, .from = std::nullopt, .p1 = 0, .p2 = rampLength(d), .p3 = d,
                      .p4 = d, .smooth = true};
    c.transform = t;
}

std::optional<AxisMove>& axisMove(ClipTransform& t, EditorModel::TransformAxis axis) {
    return axis == EditorModel::TransformAxis::x ? t.xMove : t.yMove;
}

bool hasAxisMove(const Clip& c, EditorModel::TransformAxis axis) {
    if (!c.transform) return false;
    return axis == EditorModel::TransformAxis::x ? c.transform->xMove.has_value() : c.transform->yMove.has_value();
}

// Gives the axis an offset to arrive at if it has none yet, then a move that starts from 0.
// Without that offset the pan would begin and end in the same place. An offset already set is
// kept.
void addDefaultPan(Clip& c, EditorModel::TransformAxis axis) {
    ClipTransform t = c.transform.value_or(ClipTransform{});
    const double s = t.scale;
    double& o = axis == EditorModel::TransformAxis::x ? t.x : t.y;
    // At scale 2 the offset becomes -0.25, at 1.4 it becomes -0.1. At scale 1 or below the picture
    // moves the other way, and scale 1 gives 0.25.
    if (s > 1.001 && std::abs(o) < 0.0001 && (s - 1) / 2 > 0.0001) {
        o = -std::min((s - 1) / 4, 0.25);  // half the room the zoom leaves
    } else if (s <= 1.001 && std::abs(o) < 0.0001 && (s + 1) / 2 > 0.0001) {
        o = std::min((s + 1) / 4, 0.25);
    }
    const double d = c.duration;
    axisMove(t, axis) = AxisMove{.mode = ZoomMove::Mode::zoomIn, .from = 0, .p1 = 0, .p2 = rampLength(d), .p3 = d,
                                 .p4 = d, .smooth = true};
    c.transform = t;
}

// The first project clip with each id, in the order of the ids, that can be
// zoomed; unknown ids are skipped.
std::vector<Clip> zoomable(const Project& p, const std::vector<Uuid>& ids) {
    std::vector<Clip> out;
    for (const Uuid& id : ids) {
        auto c = p.clip(id);
        if (c && c->isTransformable()) out.push_back(*c);
    }
    return out;
}

// Takes a move off every kept clip when all of them have it, otherwise adds
// it to those without, in one undo step. Answers whether it was turned on.
template <class Has, class Clear, class Add>
bool toggleMove(EditorModel& m, const std::vector<Clip>& kept, Has has, Clear clear, Add add) {
    // One clip without the move is enough to turn it on: with two of three zoomed, only the third
    // is changed and the others keep their own moves. An empty list counts as all having it, so
    // the answer is false.
    const bool turnOff = std::all_of(kept.begin(), kept.end(), has);
    std::set<Uuid> keptIDs;
    for (const Clip& c : kept) keptIDs.insert(c.id);
    m.mutate([&](Project& p) {
        // The kept clips are copies used for the decision; the edit looks up the project's own
        // clips by id. A repeated id is therefore still changed once.
        p.clips.mutateWhere([&](const Clip& c) { return keptIDs.contains(c.id); },
                            [&](Clip& c) {
                                if (turnOff) {
                                    if (c.transform) clear(*c.transform);
                                    dropTransformIfIdentity(c);
                                } else if (!has(c)) {
                                    add(c);
                                }
                            });
    });
    return !turnOff;
}

}  // namespace

void EditorModel::toggleZoom(const std::vector<Uuid>& ids) {
    if (ids.empty()) return;
    // A single clip goes through the other overload, which also moves the playhead to where the
    // zoom arrives.
    if (ids.size() == 1) {
        toggleZoom(ids.front());
        return;
    }
    toggleMove(*this, zoomable(project(), ids), [](const Clip& c) { return c.transform && c.transform->zoom; },
               [](ClipTransform& t) { t.zoom.reset(); }, addDefaultZoom);
}

void EditorModel::toggleZoom(const Uuid& id) {
    const auto clip = project().clip(id);
    if (!clip || !clip->isTransformable()) return;
    const bool on = !(clip->transform && clip->transform->zoom);
    mutate([&](Project& p) {
        const auto& list = p.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != id) continue;
            Clip& c = p.clips.at(i);
            if (on) {
                addDefaultZoom(c);
            } else {
                // The transform is known to exist here, because on is false only when the clip has
                // both a transform and a zoom.
                c.transform->zoom.reset();
                dropTransformIfIdentity(c);
            }
            break;
        }
    });
    // Must follow the edit, since showZoomed() reads the new move from the project.
    if (on) showZoomed(id);
}

void EditorModel::showZoomed(const Uuid& id) {
    if (transport_->isPlaying()) return;
    const auto c = project().clip(id);
    if (!c || !c->transform || !c->transform->zoom) return;
    const ZoomMove& zoom = *c->transform->zoom;
    const double local = transport_->playhead() - c->start;
    // The playhead stays where it is if it already stands on a frame of the clip where the zoom
    // has arrived.
    if (local >= 0 && local < c->duration && zoom.amount(local) > kArrived) return;
    transport_->seek(c->start + zoom.zoomedTime(c->duration));
}

void EditorModel::toggleAxisMove(TransformAxis axis, const std::vector<Uuid>& ids) {
    const std::vector<Clip> kept = zoomable(project(), ids);
    if (kept.empty()) return;
    const bool turnOff = !toggleMove(
        *this, kept, [axis](const Clip& c) { return hasAxisMove(c, axis); },
        [axis](ClipTransform& t) { axisMove(t, axis).reset(); }, [axis](Clip& c) { addDefaultPan(c, axis); });
    // kept was filtered by zoomable(), so one usable clip among several ids still has its target
    // shown.
    if (!turnOff && kept.size() == 1) showAxisTarget(kept.front().id, axis);
}

void EditorModel::showAxisTarget(const Uuid& id, TransformAxis axis) {
    if (transport_->isPlaying()) return;
    const auto c = project().clip(id);
    if (!c) return;
    // With no move on this axis there is no target to show, so a zoom on the clip is shown
    // instead, if there is one.
    if (!hasAxisMove(*c, axis)) {
        if (c->transform && c->transform->zoom) showZoomed(id);
        return;
    }
    const AxisMove& move = axis == TransformAxis::x ? *c->transform->xMove : *c->transform->yMove;
    const double local = transport_->playhead() - c->start;
    if (local >= 0 && local < c->duration && move.amount(local) > kArrived) return;
    transport_->seek(c->start + move.targetTime(c->duration));
}

}  // namespace qf
