// The project view and the clip view: the one way an agent sees the edit.
// A clip shows its identity and timing always, everything else only when set
// or away from its neutral value.

#include <algorithm>
#include <cmath>

#include "editor/document_history.h"
#include "model/caption_targets.h"
#include "mcp/tools/mcp_tools.h"
#include "model/media_tree.h"
#include "platform/core/json_coding.h"
#include "render/looks.h"

namespace qf::MCPTools {
namespace {

// Copies the name json::enumName gives into an owned string, so kinds, transitions and tints are
// all spelled in the views by that one coding.
template <class E>
std::string nameOf(E value) {
    return std::string(json::enumName(value));
}

// One writer serves the zoom and both position moves. p1 and p2 form the "in" pair, p3 and p4 the
// "out" pair. A zoom-in leaves out the second pair and a zoom-out the first, so a missing key
// means that half does not apply; "in_out" carries both.
Json moveJSON(ZoomMove::Mode mode, bool smooth, std::optional<double> from, double p1, double p2, double p3,
              double p4) {
    Json move = {{"mode", mode == ZoomMove::Mode::zoomIn    ? "in"
                          : mode == ZoomMove::Mode::zoomOut ? "out"
                                                            : "in_out"},
                 {"smooth", smooth}};
    if (from) move["from"] = three(*from);
    if (mode != ZoomMove::Mode::zoomOut) move["in"] = Json::array({three(p1), three(p2)});
    if (mode != ZoomMove::Mode::zoomIn) move["out"] = Json::array({three(p3), three(p4)});
    return move;
}

// Scale and position are written even at their defaults, because clipJSON calls this only for a
// transform that differs from the default one somewhere.
Json transformJSON(const ClipTransform& t) {
    Json out = {{"scale", three(t.scale)}, {"x", three(t.x)}, {"y", three(t.y)}};
    if (t.quarterTurns) {
        // The remainder keeps the sign of its left side in C++, so 4 is added before the second
        // remainder. -1 gives -1, then 3, and is shown as 270; 4 or -4 gives 0 and no rotation
        // key.
        const int turns = ((*t.quarterTurns % 4) + 4) % 4;
        if (turns != 0) out["rotation"] = turns * 90;
    }
    if (const auto& z = t.zoom) out["zoom"] = moveJSON(z->mode, z->smooth, z->from, z->p1, z->p2, z->p3, z->p4);
    if (const auto& m = t.xMove) out["x_move"] = moveJSON(m->mode, m->smooth, m->from, m->p1, m->p2, m->p3, m->p4);
    if (const auto& m = t.yMove) out["y_move"] = moveJSON(m->mode, m->smooth, m->from, m->p1, m->p2, m->p3, m->p4);
    return out;
}

// A LUT is shown by its file name without extension, with the whole path
// beside it; a built-in look or a bare word by itself.
std::string lookName(const std::string& look) {
    // Built-in names are tested first and returned whole, before the path handling below could cut
    // one at a slash or a dot.
    if (BuiltInLook::named(look)) return look;
    std::string name = lastPathComponent(look);
    // Only the last extension goes: "/luts/Warm.v2.cube" becomes "Warm.v2". A dot in first place
    // is kept, since cutting there would leave an empty name.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

Json gradeJSON(const ColorGrade& g) {
    // Starts as an object rather than null, so a grade with nothing but neutral values still shows
    // as {} and can be told from a clip without a grade.
    Json out = Json::object();
    if (g.look) {
        const std::string shown = lookName(*g.look);
        out["look"] = shown;
        // The full value is added only when shortening changed it, so a built-in look or a bare
        // word is not repeated.
        if (shown != *g.look) out["look_file"] = *g.look;
    }
    // Neutral is 1 here, not 0, so this value can't go through put, which drops zeros.
    if (g.lookIntensity != 1) out["look_intensity"] = g.lookIntensity;
    if (g.off) out["enabled"] = false;
    const auto put = [&out](const char* key, double v) {
        if (v != 0) out[key] = three(v);
    };
    put("exposure", g.exposure);
    put("contrast", g.contrast);
    put("saturation", g.saturation);
    // These two are optional, yet a stored zero is dropped just like a missing value.
    if (g.kelvin) put("kelvin", *g.kelvin);
    if (g.lightTint) put("tint", *g.lightTint);
    // The "old_" prefix keeps these fields apart from the light values above; without it g.tint
    // would overwrite the "tint" key that lightTint fills.
    put("old_temperature", g.temperature);
    put("old_tint", g.tint);
    put("shadows_level", g.shadowsLevel);
    put("midtones_level", g.midtonesLevel);
    put("highlights_level", g.highlightsLevel);
    return out;
}

// The level the midtone handle sits at, to one decimal.
double midtoneLevel(const LevelsAdjust& levels) {
    // An unset midtone counts as 1.0. The clamp keeps the exponent between 0.01 and 9.99 even for
    // a stored value outside that range.
    const double g = std::clamp(levels.midtones.value_or(1.0), 0.01, 9.99);
    // 2^-g is the share of the black-to-white span that a power of 1/g lifts to one half. With
    // black 0 and white 255, g = 1 gives 127.5, and g = 2 gives 63.75, which rounds to 63.8.
    const double level = levels.black + (levels.white - levels.black) * std::pow(2.0, -g);
    return std::round(level * 10) / 10;
}

// Writes into the clip's object in place. A key appears whenever its effect is stored on the clip,
// and "on" tells a switched-off effect from an absent one. The grade does it the other way round:
// it says "enabled": false only when off.
void addEffects(Json& out, const Clip& clip) {
    if (const auto& m = clip.mask) {
        out["mask"] = {{"on", m->on},          {"x", three(m->x)},
                       {"y", three(m->y)},     {"width", three(m->width)},
                       {"height", three(m->height)}, {"feather", three(m->feather)},
                       {"corners", three(m->corners)}, {"shadow", three(m->shadow.value_or(0))}};
    }
    if (const auto& h = clip.hueSaturation) {
        Json ranges = Json::object();
        for (const auto& [range, shift] : h->shifts) {
            // Untouched ranges are skipped, so an effect with no shifts still shows its "on" state
            // beside an empty ranges object.
            if (shift.isZero()) continue;
            ranges[nameOf(range)] = {{"hue", shift.hue}, {"saturation", shift.saturation}, {"lightness", shift.lightness}};
        }
        out["hue_saturation"] = {{"on", h->on}, {"ranges", ranges}};
    }
    // The midtone goes out as a level between black and white, not as the stored exponent, so the
    // three numbers share one scale.
    if (const auto& l = clip.levels)
        out["levels"] = {{"on", l->on}, {"black", l->black}, {"white", l->white}, {"midtones", midtoneLevel(*l)}};
    if (const auto& v = clip.voiceIsolation) out["voice_isolation"] = {{"on", v->on}, {"amount", v->amount}};
    if (const auto& k = clip.greenScreen) {
        out["green_screen"] = {{"on", k->on},
                               {"screen", k->blue ? "blue" : "green"},
                               {"threshold", three(k->threshold)},
                               {"feather", three(k->feather)}};
    }
    if (const auto& s = clip.dropShadow) {
        out["drop_shadow"] = {{"on", s->on},
                              {"color", hex(s->color)},
                              {"opacity", three(s->opacity)},
                              {"blur", three(s->blur)},
                              {"distance", three(s->distance)}};
    }
    if (clip.grade) out["grade"] = gradeJSON(*clip.grade);
    if (clip.inputColor) out["input_color"] = *clip.inputColor;
    if (clip.inputExposure && *clip.inputExposure != 0) out["input_exposure"] = three(*clip.inputExposure);
}

}  // namespace

// The project is needed beside the clip because the name, the track label and the linked partner
// are all looked up in it.
Json clipJSON(const Clip& clip, const Project& project) {
    Json out = {{"id", clip.id.toString()},
                {"name", project.name(clip)},
                {"kind", nameOf(clip.kind)},
                {"track", trackName(clip.trackID, project)},
                {"start", three(clip.start)},
                {"end", three(clip.start + clip.duration)},
                {"duration", three(clip.duration)}};
    if (usesSource(clip.kind)) {
        out["source_start"] = three(clip.sourceStart);
        // A clip whose kind uses a source but has no asset gets an empty string, so the key is
        // present for every such kind.
        out["asset_id"] = clip.assetID ? clip.assetID->toString() : std::string();
    }
    if (clip.speed != 1) out["speed"] = clip.speed;
    if (const auto& r = clip.ramp; r && clip.playsSource()) {
        // The ramp's four points become two bounds and two lengths. With inFrom 1, inTo 1.5,
        // outFrom 3 and outTo 3.25, "from" is 1.5, "to" is 3, "ease_in" is 0.5 and "ease_out" is
        // 0.25.
        out["speed_ramp"] = {{"from", r->inTo},
                             {"to", r->outFrom},
                             {"ease_in", r->inTo - r->inFrom},
                             {"ease_out", r->outTo - r->outFrom},
                             {"start_speed", r->startSpeed},
                             {"end_speed", r->endSpeed}};
    }
    if (clip.isReversed()) out["reversed"] = true;
    if (clip.isFreeze()) out["freeze_frame"] = true;
    if (clip.linkID) {
        // The partner is the first other clip in project order with the same link id. If none is
        // left, the key is omitted although linkID is still set.
        for (const Clip& other : project.clips) {
            if (other.id != clip.id && other.linkID == clip.linkID) {
                out["linked_to"] = other.id.toString();
                break;
            }
        }
    }
    // Audio clips show their gain even at 0 dB; other kinds only when it was changed.
    if (clip.kind == ClipKind::audio || clip.gainDB != 0) out["gain_db"] = three(clip.gainDB);
    if (clip.fadeIn > 0) out["fade_in"] = three(clip.fadeIn);
    if (clip.fadeOut > 0) out["fade_out"] = three(clip.fadeOut);
    if (const auto& t = clip.transitionIn) out["transition_in"] = {{"kind", nameOf(t->kind)}, {"duration", t->duration}};
    if (clip.kind == ClipKind::solid) out["color"] = hex(clip.color);
    if (clip.kind == ClipKind::text) {
        const TextStyle& s = clip.text;
        out["text"] = s.string;
        out["style"] = {{"font", s.fontName.empty() ? std::string("System") : s.fontName},
                        {"size", three(s.size)},
                        {"bold", s.bold},
                        {"color", hex(s.color)},
                        {"x", three(s.x)},
                        {"y", three(s.y)}};
    }
    if (clip.transform && *clip.transform != ClipTransform{}) out["transform"] = transformJSON(*clip.transform);
    addEffects(out, clip);
    return out;
}

// The list follows the order of the ids, not of the timeline. An id with no clip in the project is
// skipped, so the result can be shorter than the input, and a repeated id gives its clip again.
Json clipsJSON(const std::vector<Uuid>& ids, const Project& project) {
    Json list = Json::array();
    for (const Uuid& id : ids) {
        for (const Clip& clip : project.clips) {
            if (clip.id == id) {
                list.push_back(clipJSON(clip, project));
                break;
            }
        }
    }
    return list;
}

Json projectJSON(const Project& project, const std::string& title, double playhead) {
    Json tracks = Json::array();
    // Runs from the highest track down, so three tracks list as V3, V2, V1. The test happens
    // before the decrement, which lets the unsigned index reach 0 and stops an empty list from
    // wrapping round.
    for (std::size_t i = project.videoTracks.size(); i-- > 0;) {
        const Track& t = project.videoTracks[i];
        tracks.push_back({{"name", "V" + std::to_string(i + 1)},
                          {"kind", "video"},
                          {"hidden", t.hidden},
                          {"locked", t.locked}});
    }
    for (std::size_t i = 0; i < project.audioTracks.size(); ++i) {
        const Track& t = project.audioTracks[i];
        tracks.push_back({{"name", "A" + std::to_string(i + 1)},
                          {"kind", "audio"},
                          {"muted", t.muted},
                          {"solo", t.solo},
                          {"locked", t.locked},
                          {"gain_db", t.gainDB}});
    }

    // Track names compare as text, so V10 lists before V2.
    struct Sorted {
        std::string track;
        // Points into project.clips, which must stay unchanged until the clips are written out
        // below.
        const Clip* clip;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(project.clips.size());
    for (const Clip& clip : project.clips) sorted.push_back({trackName(clip.trackID, project), &clip});
    // The stable sort keeps clips with the same track and start in project order, so an unchanged
    // project lists the same way each time.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.track == b.track) return a.clip->start < b.clip->start;
        return a.track < b.track;
    });
    Json clips = Json::array();
    for (const Sorted& s : sorted) clips.push_back(clipJSON(*s.clip, project));

    Json markers = Json::array();
    for (const Marker& m : project.markerList())
        markers.push_back({{"id", m.id.toString()}, {"time", three(m.time)}, {"name", m.name}, {"color", nameOf(m.tint)}});

    // Null stays in the view when there is no range, so the key is always there; captions below
    // work the same way.
    Json inOut = nullptr;
    if (const auto range = project.playRange()) inOut = {{"in", three(range->start)}, {"out", three(range->end)}};

    Json captions = nullptr;
    if (project.captions) {
        Json ids = Json::array();
        for (const Clip& clip : captionedClips(project)) ids.push_back(clip.id.toString());
        const CaptionStyle& style = project.captions->style;
        captions = {{"hidden", project.captions->hidden},
                    {"size", style.size},
                    {"position", style.y},
                    {"highlight", style.highlight},
                    {"clip_ids", ids}};
    }

    return {{"name", title},
            {"sequence",
             {{"width", project.width},
              {"height", project.height},
              {"fps", project.fps},
              {"hdr", project.isHDR()},
              {"duration", three(project.duration())}}},
            {"playhead", three(playhead)},
            {"tracks", tracks},
            {"clips", clips},
            {"markers", markers},
            {"in_out", inOut},
            {"captions", captions}};
}

void getProject(const CallPtr& call) {
    call->run([&] {
        // Only the title needs the editor's model; the project and playhead come from the call
        // itself.
        const std::string title = call->model ? call->model->history().title().toStdString() : std::string("Untitled");
        return json(projectJSON(call->now(), title, call->playhead()));
    });
}

}  // namespace qf::MCPTools
