#include "magic/local/local_zoom.h"

#include <algorithm>

#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

bool zoomable(const Clip& c, const Project& p) {
    return (c.kind == ClipKind::video || c.kind == ClipKind::image || c.kind == ClipKind::solid) &&
           !p.isLocked(c.trackID);
}

void zoom(Project& p, const Uuid& id, bool takeOff, ZoomMove::Mode mode, bool steady, std::optional<double> factor) {
    for (std::size_t i = 0; i < p.clips.size(); ++i) {
        if (p.clips[i].id != id) continue;
        Clip& clip = p.clips.at(i);
        ClipTransform t = clip.transform.value_or(ClipTransform{});
        if (takeOff) {
            t.zoom.reset();
        } else {
            const double s = factor ? *factor : t.scale > 1.01 ? t.scale : 2;
            ZoomMove move = ZoomMove::starter(mode, clip.duration);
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

bool LocalZoom::asks(const std::string& request) {
    return says(request_text::lowered(request), {"zoom", "push in", "punch in", "push-in", "punch-in", "ken burns"});
}

std::optional<double> LocalZoom::scale(const std::string& text) {
    const QString q = QString::fromStdString(text);
    static const auto times = request_text::pattern(QStringLiteral("(\\d+(\\.\\d+)?)\\s*[x×]"));
    if (auto m = request_text::firstMatch(times, q)) {
        QString number;
        for (QChar c : m->captured(0))
            if (c.isDigit() || c == '.') number += c;
        bool ok = false;
        const double v = number.toDouble(&ok);
        if (ok && v > 1 && v <= 10) return v;
    }
    static const auto percent = request_text::pattern(QStringLiteral("(\\d+)\\s*%"));
    if (auto m = request_text::firstMatch(percent, q)) {
        bool ok = false;
        const double p = m->captured(1).toDouble(&ok);
        if (ok && p > 100 && p <= 1000) return p / 100;
    }
    return std::nullopt;
}

Outcome LocalZoom::plan(const std::string& request, const MagicPointers& pointers, const Project& project) {
    const std::string text = padded(request);
    const std::set<Uuid> set = targetSet(clipMentions(request, project), text, pointers.selected, project);
    std::vector<Uuid> targets;
    for (const auto& c : project.clips)
        if (set.contains(c.id) && zoomable(c, project)) targets.push_back(c.id);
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
    const bool takeOff = says(text, {" remove", " take off", " turn off", " no zoom", " without zoom", " stop zoom",
                                     " get rid of", " undo the zoom"});
    const ZoomMove::Mode mode =
        says(text, {" in and out", " in & out", " in/out", " in then out", " in, then out", " back out"})
            ? ZoomMove::Mode::inOut
        : says(text, {"zoom out", "zoom-out", "pull out", "pull back"}) ? ZoomMove::Mode::zoomOut
                                                                         : ZoomMove::Mode::zoomIn;
    const bool steady = says(text, {" linear", " steady", " even pace", " constant"});
    const auto factor = scale(text);

    std::vector<MagicEdit> edits;
    for (const auto& id : targets)
        edits.push_back(MagicEdit::change(id, takeOff ? "Zoom off" : "Zoom", [=](Project& p) {
            zoom(p, id, takeOff, mode, steady, factor);
        }));
    const std::string name = targets.size() == 1 ? "the shot" : std::to_string(targets.size()) + " shots";
    if (takeOff) return planned(project, edits, "Took the zoom off " + name + ".");
    const char* lead = mode == ZoomMove::Mode::zoomIn    ? "Zooms in on"
                       : mode == ZoomMove::Mode::zoomOut ? "Zooms out of"
                                                         : "Zooms in and back out on";
    return planned(project, edits,
                   std::string(lead) + " " + name + (steady ? " at a steady pace" : "") +
                       ". Change it with the zoom button on Scale.");
}

}  // namespace qf
