#include "magic/local/local_zoom.h"

#include <algorithm>
#include <cmath>

#include "magic/local/local_support.h"
#include "model/fill_scale.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// The scale of a zoom asked for "a bit": a small push, seen but not a crop.
constexpr double kGentleZoom = 1.15;
// A slow zoom moves the whole shot long, so it goes less far: a push a documentary makes, and
// less again for "a bit".
constexpr double kSlowZoom = 1.2;
constexpr double kSlowZoomSlight = 1.1;
// A quick zoom is there in a moment.
constexpr double kQuickRise = 0.25;

// How the zoom moves over a clip of `length`: the usual rise, over the whole clip when slow
// (in and back out: in over its first half, out over the rest), or in a moment when quick.
ZoomMove moveFor(ZoomMove::Mode mode, Ask::Tempo tempo, double length) {
    ZoomMove m = ZoomMove::starter(mode, length);
    if (tempo == Ask::Tempo::usual || length <= 0) return m;
    const double rise = tempo == Ask::Tempo::slow ? (mode == ZoomMove::Mode::inOut ? length / 2 : length)
                                                  : std::min(kQuickRise, length / 2);
    m.p1 = 0;
    m.p2 = mode == ZoomMove::Mode::zoomOut ? 0 : rise;
    m.p3 = mode == ZoomMove::Mode::zoomIn ? length : length - rise;
    m.p4 = length;
    return m;
}

// The move kept to one part of a clip of `length`: `within` where in the clip that part lies
// (0 its start, 0.5 its middle, 1 its end), `part` its seconds (none: the usual rise). A zoom in
// moves over the part and holds; at the start it is in by the part's end, at the end it arrives
// as the clip ends. A zoom out leaves the full scale over the part; in and back out, both in it
// (a quick one holds between them).
ZoomMove partMove(ZoomMove::Mode mode, Ask::Tempo tempo, double length, double within, double part) {
    ZoomMove m = moveFor(mode, tempo, length);
    if (length <= 0) return m;
    const double usual = std::min(std::clamp(length / 4, 0.5, 2.0), length / 2);
    const double span = std::clamp(
        part > 0 ? part : tempo == Ask::Tempo::quick && mode != ZoomMove::Mode::inOut ? kQuickRise : usual, 0.0, length);
    const double from = std::clamp(within, 0.0, 1.0) * (length - span), to = from + span;
    switch (mode) {
        case ZoomMove::Mode::zoomIn: m.p1 = from, m.p2 = to, m.p3 = length, m.p4 = length; break;
        case ZoomMove::Mode::zoomOut: m.p1 = 0, m.p2 = 0, m.p3 = from, m.p4 = to; break;
        case ZoomMove::Mode::inOut: {
            // Quick: in at once, held, and out at once; else in over the first half and out over the rest.
            const double rise = tempo == Ask::Tempo::quick ? std::min(kQuickRise, span / 2) : span / 2;
            m.p1 = from, m.p2 = from + rise, m.p3 = to - rise, m.p4 = to;
            break;
        }
    }
    return m;
}

bool zoomable(const Clip& c, const Project& p) {
    return (c.kind == ClipKind::video || c.kind == ClipKind::image || c.kind == ClipKind::solid) &&
           !p.isLocked(c.trackID);
}

void zoom(Project& p, const Uuid& id, bool takeOff, ZoomMove::Mode mode, Ask::Tempo tempo, bool steady,
          std::optional<double> factor, std::optional<double> within, double part) {
    for (std::size_t i = 0; i < p.clips.size(); ++i) {
        if (p.clips[i].id != id) continue;
        Clip& clip = p.clips.at(i);
        ClipTransform t = clip.transform.value_or(ClipTransform{});
        if (takeOff) {
            t.zoom.reset();
        } else {
            const double s = factor ? *factor : t.scale > 1.01 ? t.scale : 2;
            ZoomMove move = within ? partMove(mode, tempo, clip.duration, *within, part) : moveFor(mode, tempo, clip.duration);
            move.smooth = !steady;
            if (s > 1.001) {
                const double room = (s - 1) / 2;
                t.x = std::clamp(t.x, -room, room);
                t.y = std::clamp(t.y, -room, room);
            }
            t.scale = s;
            t.zoom = move;
        }
        if (t == ClipTransform{})
            clip.transform.reset();
        else
            clip.transform = t;
        return;
    }
}

}  // namespace

namespace {

// The pictures asked scaled up to cover the frame and held still there, so no black bars show.
Outcome fillPlan(const std::vector<Uuid>& targets, const Project& project) {
    std::vector<MagicEdit> edits;
    std::vector<std::string> names;
    // How much of each picture the fill crops, for the note: a picture narrower than the
    // frame loses its top and bottom, a wider one its sides.
    std::vector<std::string> crops;
    for (const Uuid& id : targets) {
        const auto clip = project.clip(id);
        const auto a = clip ? project.asset(clip->assetID) : std::nullopt;
        if (!clip || !a) continue;
        const double scale = fillScale(a->width, a->height, project.width, project.height);
        const ClipTransform now = clip->transform.value_or(ClipTransform{});
        if (scale < 1.001 || (now.scale >= scale - 1e-6 && !now.zoom)) continue;
        edits.push_back(MagicEdit::change(id, "Fill the frame", [id, scale](Project& p) {
            p.clips.mutateWhere([id](const Clip& c) { return c.id == id; }, [scale](Clip& c) {
                ClipTransform t = c.transform.value_or(ClipTransform{});
                t.scale = scale;
                t.x = 0;
                t.y = 0;
                t.zoom.reset();
                c.transform = t;
            });
        }));
        if (std::find(names.begin(), names.end(), a->name) == names.end()) {
            names.push_back(a->name);
            const bool narrower = double(a->width) / a->height < double(project.width) / project.height;
            const int share = int(std::lround((1 - 1 / scale) * 100));
            crops.push_back(std::string(narrower ? "its top and bottom, " : "its sides, ") + std::to_string(share) +
                            "% of its " + (narrower ? "height" : "width"));
        }
    }
    if (edits.empty()) return Outcome::saying("The shots already fill the frame, with no black bars to take away.");
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    std::string cropped;
    if (names.size() == 1) {
        cropped = "; the frame's shape is kept, and the picture is cropped: " + crops.front();
    } else {
        cropped = "; the frame's shape is kept, and each picture is cropped:";
        for (std::size_t i = 0; i < names.size(); ++i)
            cropped += std::string(i == 0 ? " " : "; ") + names[i] + " " + crops[i];
    }
    return planned(project, edits, "Scaled " + list + " up to fill the frame, so no black bars show" + cropped +
                                       " (centred).");
}

}  // namespace

Outcome LocalZoom::plan(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    const std::set<Uuid> set = askedClips(ask, pointers, project);
    std::vector<Uuid> targets;
    for (const auto& c : project.clips)
        if (set.contains(c.id) && zoomable(c, project)) targets.push_back(c.id);
    if (ask.value == "fill" && !ask.remove) {
        // Said of the whole edit, every shot that doesn't cover the frame.
        if (ask.target.kind == AskTarget::Kind::edit) {
            targets.clear();
            for (const auto& c : project.clips)
                if (zoomable(c, project) && c.kind != ClipKind::solid) targets.push_back(c.id);
        }
        return fillPlan(targets, project);
    }
    if (targets.empty()) {
        const double p = pointers.playhead;
        for (std::size_t i = project.videoTracks.size(); i-- > 0 && targets.empty();)
            for (const auto& c : project.clips)
                if (c.trackID == project.videoTracks[i].id && zoomable(c, project) && c.start <= p && p < c.end()) {
                    targets.push_back(c.id);
                    break;
                }
        if (targets.empty()) return Outcome::saying("Select a clip, or put the playhead on one, to zoom.");
    }
    const bool takeOff = ask.remove;
    const ZoomMove::Mode mode = ask.value == "inOut" ? ZoomMove::Mode::inOut
                                : ask.value == "out" ? ZoomMove::Mode::zoomOut
                                                     : ZoomMove::Mode::zoomIn;
    const bool steady = ask.steady;
    const Ask::Tempo tempo = ask.tempo;
    // A gentle zoom for "a bit": enough to be seen, far short of the full one; a slow one
    // gentler still, as it moves the whole shot long.
    const bool slow = tempo == Ask::Tempo::slow;
    const std::optional<double> factor =
        ask.amount.kind == AskAmount::Kind::absolute ? std::optional(ask.amount.value)
        : slow                                       ? std::optional(ask.amount.slight ? kSlowZoomSlight : kSlowZoom)
        : ask.amount.slight                          ? std::optional(kGentleZoom)
                                                     : std::nullopt;

    // Kept to a part of the shot when the words say which ("at the end of the race", "in the
    // last 2 seconds").
    const std::optional<double> within = ask.place ? ask.place->within : std::nullopt;
    const double part = within ? ask.lasting : 0;
    std::vector<MagicEdit> edits;
    for (const auto& id : targets)
        edits.push_back(MagicEdit::change(id, takeOff ? "Zoom off" : "Zoom", [=](Project& p) {
            zoom(p, id, takeOff, mode, tempo, steady, factor, within, part);
        }));
    const std::string name = targets.size() == 1 ? "the shot" : std::to_string(targets.size()) + " shots";
    if (takeOff) return planned(project, edits, "Took the zoom off " + name + ".");
    const char* lead = mode == ZoomMove::Mode::zoomIn    ? "Zooms in on"
                       : mode == ZoomMove::Mode::zoomOut ? "Zooms out of"
                                                         : "Zooms in and back out on";
    // How far it zooms is said; a zoom already set keeps its own scale unless one is asked.
    std::string how;
    if (factor) {
        how = format(" to %g%%", std::round(*factor * 100));
    } else {
        // No amount asked: each shot goes to the scale it already holds, else the full zoom.
        std::optional<double> each;
        bool same = true;
        for (const auto& id : targets)
            if (const auto k = project.clip(id)) {
                const double now = k->transform ? k->transform->scale : 1;
                const double s = now > 1.01 ? now : 2;
                if (each && std::abs(*each - s) > 1e-6) same = false;
                each = s;
            }
        if (each && same) how = format(" to %g%%", std::round(*each * 100));
    }
    // How quickly is said with it: slowly over the whole shot, or in a quarter of a second.
    std::string pace;
    if (within) {
        // Where in the shot, and over how long, when it is one shot.
        const auto k = project.clip(targets.front());
        const ZoomMove m = partMove(mode, tempo, k ? k->duration : 0, *within, part);
        const double from = mode == ZoomMove::Mode::zoomOut ? m.p3 : m.p1,
                     to = mode == ZoomMove::Mode::zoomIn ? m.p2 : m.p4;
        const char* where = *within >= 1 ? "at the end of" : *within <= 0 ? "at the start of" : "in the middle of";
        pace = targets.size() == 1 && k
                   ? std::string(", ") + where + " " + project.name(*k) + ", " +
                         MagicMention::clock(k->start + from).toStdString() + " to " +
                         MagicMention::clock(k->start + to).toStdString() + " of the edit"
                   : std::string(", ") + where + " each shot";
    } else if (slow) {
        pace = mode == ZoomMove::Mode::inOut ? ", slowly, in over the first half of the shot and out over the rest"
                                             : targets.size() == 1
                                                 ? ", slowly, over the shot's whole " +
                                                       format("%g", std::round(project.clip(targets.front())->duration * 10) / 10) +
                                                       " seconds"
                                                 : ", slowly, over each shot's whole length";
    } else if (tempo == Ask::Tempo::quick) {
        pace = ", quickly, within a quarter of a second";
    }
    // Whether it moves, and for how long, so "a bit" is never taken for a still crop or the
    // other way round.
    if (!within && tempo != Ask::Tempo::slow) {
        const auto k = targets.size() == 1 ? project.clip(targets.front()) : std::nullopt;
        const ZoomMove m = moveFor(mode, tempo, k ? k->duration : 0);
        const auto secs = [](double v) {
            const double r = std::round(v * 100) / 100;
            return format(r == 1 ? "%g second" : "%g seconds", r);
        };
        if (!k)
            pace += mode == ZoomMove::Mode::zoomIn    ? ", moving in at the start of each and then holding there"
                    : mode == ZoomMove::Mode::zoomOut ? ", holding there and moving out at the end of each"
                                                      : ", moving in at the start of each and back out at its end";
        else if (mode == ZoomMove::Mode::zoomIn)
            pace += ", moving in over its first " + secs(m.p2 - m.p1) + " and then holding there";
        else if (mode == ZoomMove::Mode::zoomOut)
            pace += ", holding there and then moving out over its last " + secs(m.p4 - m.p3);
        else
            pace += ", moving in over its first " + secs(m.p2 - m.p1) + " and back out over its last " +
                    secs(m.p4 - m.p3);
    }
    return planned(project, edits,
                   std::string(lead) + " " + name + how + pace + (steady ? " at a steady pace" : "") +
                       ". Change it with the zoom button on Scale.");
}

}  // namespace qf
