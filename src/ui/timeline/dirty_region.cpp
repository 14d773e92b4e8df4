#include "ui/timeline/dirty_region.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/transition_plan.h"

namespace qf::timeline {

std::optional<SoundMark> soundMark(const ClipTimeIndex& index, const Clip& a, const std::set<Uuid>& selection) {
    if (a.kind != ClipKind::audio || !a.linkID) return std::nullopt;
    const Clip* picture = index.lastPictureLinkedTo(*a.linkID);
    if (!picture || !picture->transitionIn) return std::nullopt;
    if (!index.crossfade(a).rampIn) return std::nullopt;
    const Clip* prev = index.previousTouching(*picture);
    if (!prev) return std::nullopt;
    const auto span = index.project().transitionSpan(*prev, *picture);
    if (!span) return std::nullopt;
    return SoundMark{span->start, span->end, selection.contains(picture->id)};
}

namespace {

// Everything of the project but its clips reads the same.
// The library's items a side's clips show, by id.
std::unordered_map<Uuid, const MediaAsset*> shownMedia(const Project& p, const Project& clipsOf) {
    std::unordered_map<Uuid, const MediaAsset*> out;
    for (const Clip& c : clipsOf.clips)
        if (c.assetID) out.emplace(*c.assetID, nullptr);
    for (const MediaAsset& a : p.assets)
        if (auto it = out.find(a.id); it != out.end()) it->second = &a;
    return out;
}

bool sameButClips(const Project& before, const Project& after) {
    if (before.clips.sharesStorageWith(after.clips) && before.assets.sharesStorageWith(after.assets))
        return before == after;
    Project other = before;
    other.clips = after.clips;
    other.assets = after.assets;
    if (!(other == after)) return false;
    if (before.assets.sharesStorageWith(after.assets)) return true;
    // Items that no clip shows are not drawn: the library may gain or lose
    // them. The ones a clip shows (on either side) must be the same records.
    for (const Project* side : {&before, &after}) {
        const auto was = shownMedia(before, *side), now = shownMedia(after, *side);
        for (const auto& [id, a] : was) {
            const MediaAsset* b = now.at(id);
            if (!a != !b || (a && !(*a == *b))) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<QRect>> changedRegion(const DrawnCut& before, const DrawnCut& after,
                                                const TimelineLayout& layout, const ViewGeometry& view, QSize size) {
    if (!sameButClips(before.project, after.project)) return std::nullopt;
    // Caption blocks follow the captioned clips anywhere in the cut, and the
    // empty timeline's hint spans the row.
    if (after.project.captions || before.project.clips.empty() || after.project.clips.empty()) return std::nullopt;

    const double pps = std::max(view.pps, 1e-9);
    const double W = size.width();
    const double slack = 8 / pps;
    // A transition mark lies over the cut, reaching back into the clip before.
    const double reach = std::max(before.index.longestTransition(), after.index.longestTransition()) + slack;
    const double from = view.time(0) - reach;
    const double to = view.time(W) + reach;
    const std::vector<std::size_t> was = before.index.within(from, to);
    const std::vector<std::size_t> now = after.index.within(from, to);
    if (was.size() > kMostForRegion || now.size() > kMostForRegion) return std::nullopt;

    // Each side's clips near the view by id; none when one is drawn in a run of slivers.
    using ById = std::unordered_map<Uuid, const Clip*>;
    auto byId = [&](const Project& project, const std::vector<std::size_t>& places) -> std::optional<ById> {
        ById out;
        out.reserve(places.size());
        for (std::size_t i : places) {
            const Clip& c = project.clips[i];
            if (c.duration * pps < kNarrowestForRegion) return std::nullopt;
            out.try_emplace(c.id, &c);
        }
        return out;
    };
    const auto wasFound = byId(before.project, was);
    const auto nowFound = byId(after.project, now);
    if (!wasFound || !nowFound) return std::nullopt;
    const ById& wasById = *wasFound;
    const ById& nowById = *nowFound;

    const QRect bounds(0, static_cast<int>(kRulerHeight), size.width(),
                       std::max(size.height() - static_cast<int>(kRulerHeight), 0));
    std::vector<QRect> out;
    auto add = [&](QRectF r, double dx, double dy) {
        const QRect aligned = r.adjusted(-dx, -dy, dx, dy).toAlignedRect() & bounds;
        if (!aligned.isEmpty()) out.push_back(aligned);
    };
    // A changed clip's own rectangle, widened by the transition marks that
    // reach over it from its neighbours or from it over them.
    const double markReach = reach * pps + kClipReach;
    auto addClip = [&](const Clip& c) {
        if (const auto r = clipRect(c, layout, view)) add(*r, markReach, 0);
    };
    auto differs = [&](const Clip& a, const Clip& b) {
        return (&a != &b && !(a == b)) || before.selection.contains(a.id) != after.selection.contains(b.id);
    };
    for (const auto& [id, c] : wasById) {
        const auto it = nowById.find(id);
        if (it == nowById.end() || differs(*c, *it->second)) {
            addClip(*c);
            if (it != nowById.end()) addClip(*it->second);
        }
    }
    for (const auto& [id, c] : nowById)
        if (!wasById.contains(id)) addClip(*c);

    // A sound's crossfade mark follows its linked picture and that picture's
    // neighbours, which may have changed while the sound did not.
    auto addMark = [&](const Clip& sound, const SoundMark& m) {
        const auto band = layout.band(sound.trackID);
        if (!band) return;
        const double x0 = view.x(m.start);
        add(QRectF(x0, view.viewY(band->first), std::max(view.x(m.end) - x0, 4.0), band->second), kClipReach, 0);
    };
    for (const auto& [id, c] : nowById) {
        if (c->kind != ClipKind::audio || !c->linkID) continue;
        const auto it = wasById.find(id);
        if (it == wasById.end()) continue;  // drawn whole above
        const auto markWas = soundMark(before.index, *it->second, before.selection);
        const auto markNow = soundMark(after.index, *c, after.selection);
        if (markWas == markNow) continue;
        if (markWas) addMark(*it->second, *markWas);
        if (markNow) addMark(*c, *markNow);
    }
    return out;
}

}  // namespace qf::timeline
