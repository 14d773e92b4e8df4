// The check of the zoom arguments of "set_transform": a push in, a pull back
// out, the move dropped with the framing kept, and an unknown value refused.

#include <cmath>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"

namespace qf::diagnostics {

using nlohmann::json;

// The calls build on each other: pull out replaces the push in, and switching off must leave the
// scale of 2 that the push in set. The clip is a solid of 6 seconds, so no media file is needed.
CheckLine zoomToolCheck() {
    Project p;
    const Clip s{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 6};
    p.clips = CowVector<Clip>{s};
    EditorModel m(QString(), false);
    m.history().load(p, std::nullopt, false);
    const std::string clip = s.id.toString();
    // Fetches the clip again on each call, since a copy taken earlier would not show what the
    // latest tool call changed.
    const auto transform = [&]() -> std::optional<ClipTransform> {
        const auto c = m.history().project().clip(s.id);
        return c ? c->transform : std::nullopt;
    };

    const auto rIn = callTransform(
        m, {{"clip_id", clip}, {"zoom", "in"}, {"zoom_start", 1.0}, {"zoom_seconds", 1.5}, {"focus_x", 0.75}});
    // An empty reply from callTransform means success. The expected numbers follow from the
    // arguments: start 1.0 plus 1.5 seconds gives 2.5, and focus 0.75 at scale 2 gives (0.5 -
    // 0.75) * 2 = -0.5. No scale was passed, so the tool must supply the 2 itself.
    bool in = false;
    if (const auto t = transform(); !rIn && t && t->scale == 2 && t->zoom) {
        const ZoomMove& z = *t->zoom;
        const auto atStart = t->at(0), later = t->at(3);
        in = z.mode == ZoomMove::Mode::zoomIn && z.p1 == 1 && z.p2 == 2.5 && std::abs(t->x + 0.5) < 1e-9 &&
             !atStart && later && later->scale == 2;
    }

    // The summary an agent reads must carry the zoom key.
    const auto summary = awaitAnswer<MCPToolOutcome>(
        [&](std::function<void(MCPToolOutcome)> done) {
            MCPTools::table().call("get_project", json::object(), &m, nullptr, nullptr, std::move(done));
        },
        60000);
    bool shown = false;
    if (summary && !summary->failure && summary->content.is_array() && !summary->content.empty()) {
        // The content is checked level by level before it is read as text. The search includes the
        // quotes, so the word zoom in running text does not count.
        const json& first = summary->content.front();
        shown = first.is_object() && first.contains("text") && first["text"].is_string() &&
                first["text"].get<std::string>().find("\"zoom\"") != std::string::npos;
    }

    const auto rOut =
        callTransform(m, {{"clip_id", clip}, {"zoom", "out"}, {"zoom_seconds", 2.0}, {"zoom_smooth", false}});
    // No start is given this time, so the move must finish with the clip: the end at 6, less 2
    // seconds, gives 4.
    bool out = false;
    if (const auto t = transform(); !rOut && t && t->zoom)
        out = t->zoom->mode == ZoomMove::Mode::zoomOut && t->zoom->p3 == 4 && t->zoom->p4 == 6 && !t->zoom->smooth;

    const auto rOff = callTransform(m, {{"clip_id", clip}, {"zoom", "off"}});
    const auto afterOff = transform();
    // Only the move may go; a transform that vanished or fell back to another scale would make the
    // picture jump.
    const bool off = !rOff && afterOff && !afterOff->zoom && afterOff->scale == 2;

    const bool refusesBad = callTransform(m, {{"clip_id", clip}, {"zoom", "sideways"}}).has_value();
    const bool ok = in && shown && out && off && refusesBad;
    // The error of the first call is added at the end, because a failure there usually explains
    // the ones after it.
    return {ok, ResultLine("ZOOM TOOL", ok)
                        .field("in", in)
                        .field("shown", shown)
                        .field("out", out)
                        .field("off", off)
                        .field("refusesBad", refusesBad)
                        .str() +
                    " " + rIn.value_or("")};
}

}  // namespace qf::diagnostics
