// Changing how fast clips play. Every speed change goes through retime(): the
// changed clip keeps the stretch of source it covered, takes the length that
// stretch now needs in whole frames, and the clips after it make room.

#include <algorithm>
#include <cmath>
#include <ranges>
#include <unordered_map>

#include "model/clip_read_ahead.h"
#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

using edit_support::endOf;

namespace {

constexpr double kSlowest = 0.05;
constexpr double kFastest = 100;
// Ease regions no wider than this (as a fraction of the source span) are no
// ramp at all.
constexpr double kNarrowestEase = 0.001;

double clampSpeed(double v) {
    if (v <= kSlowest) v = kSlowest;
    if (v > kFastest) v = kFastest;
    return v;
}

// A retimed length in whole frames, never shorter than one frame.
double wholeFrames(double seconds, double fps) {
    const double frame = oneFrame(fps);
    const double rounded = roundToFrame(seconds, fps);
    return rounded > frame ? rounded : frame;
}

// The whole frames that fit in `seconds`, never fewer than one.
double framesWithin(double seconds, double fps) {
    const double frame = oneFrame(fps);
    const double floored = std::floor(seconds * fps + 1e-6) / fps;
    return floored > frame ? floored : frame;
}

// What one pass without sticky edges does, kept apart from the project so the
// sticky variant can use it without copying every clip.
struct PassResult {
    std::vector<std::pair<std::size_t, Clip>> versions;  // list index → new version, clips in ids
    std::vector<std::pair<std::size_t, double>> starts;  // list index → new start, other clips pushed
    std::vector<std::size_t> selectedAt;                  // list indices of the clips in ids, in list order
};

PassResult retimePass(const Project& project, const edit_support::IdSet& ids, const std::function<void(Clip&)>& change) {
    PassResult out;
    const auto& list = project.clips.get();
    edit_support::IdMap<std::vector<std::size_t>> byTrack;
    for (const Track& t : project.videoTracks) byTrack.try_emplace(t.id);
    for (const Track& t : project.audioTracks) byTrack.try_emplace(t.id);
    // One visit to each clip, which on a long timeline is a miss in the
    // cache; the passes per track read these copies of what they need.
    const std::size_t n = list.size();
    std::vector<double> startOf(n);
    std::vector<double> durationOf(n);
    std::vector<char> inIds(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Clip& c = list[i];
        startOf[i] = c.start;
        durationOf[i] = c.duration;
        if (ids.contains(c.id)) {
            inIds[i] = 1;
            out.selectedAt.push_back(i);
        }
        auto it = byTrack.find(c.trackID);
        if (it != byTrack.end()) it->second.push_back(i);
    }
    edit_support::IdMap<const MediaAsset*> assets;
    for (const MediaAsset& a : project.assets) assets.try_emplace(a.id, &a);
    auto mediaLength = [&](const std::optional<Uuid>& id) -> std::optional<double> {
        if (!id) return std::nullopt;
        auto it = assets.find(*id);
        if (it == assets.end()) return std::nullopt;
        return it->second->duration;
    };
    const double fps = project.fps;

    auto handle = [&](const Track& track) {
        auto it = byTrack.find(track.id);
        if (it == byTrack.end()) return;
        std::vector<std::size_t> order = std::move(it->second);
        byTrack.erase(it);  // a repeated track id is handled once
        const bool anyRetimable =
            std::any_of(order.begin(), order.end(), [&](std::size_t i) { return inIds[i] && list[i].playsSource(); });
        if (!anyRetimable) return;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return startOf[a] < startOf[b]; });

        double shift = 0;
        double previousEnd = 0;
        for (std::size_t i : order) {
            if (!inIds[i]) {
                double start = startOf[i];
                if (start <= previousEnd) start = previousEnd;
                previousEnd = start + durationOf[i];
                if (start != startOf[i]) out.starts.emplace_back(i, start);
                continue;
            }
            const Clip& c = list[i];
            Clip v = c;
            if (v.playsSource()) {
                const double oldLength = v.duration;
                const double sourceFrom = v.sourceStart;
                const double sourceTo = v.sourceStart + v.sourceLength();
                change(v);
                double length = wholeFrames(v.timelineSpan(sourceFrom, sourceTo), fps);
                // A constant speed must not run past the media; a ramp keeps the
                // length its integral gives.
                // Cut to the whole frames the media still holds: rounded to the nearest frame,
                // a file whose end falls between frames would be read a frame past it.
                if (!v.isRamped()) {
                    if (auto media = mediaLength(v.assetID); media && *media + kOverlapTolerance < v.sourceStart + length * v.speed)
                        length = framesWithin((*media - v.sourceStart) / v.speed, fps);
                }
                v.duration = length;
                edit_support::fitFades(v);
                v.start += shift;
                shift += length - oldLength;
            } else {
                v.start += shift;
            }
            if (v.start <= previousEnd) v.start = previousEnd;
            previousEnd = v.start + v.duration;
            out.versions.emplace_back(i, std::move(v));
        }
    };
    for (const Track& t : project.videoTracks) handle(t);
    for (const Track& t : project.audioTracks) handle(t);
    return out;
}

}  // namespace

void Project::retime(const std::set<Uuid>& ids, bool sticky, const std::function<void(Clip&)>& change) {
    if (ids.empty()) return;
    // Looked up once per clip of the timeline, more than once: hashed.
    const edit_support::IdSet selected(ids.begin(), ids.end());
    PassResult pass = retimePass(*this, selected, change);

    if (!sticky) {
        // A selected clip the pass left as it was (a still before any change,
        // a speed it already had) stays shared with the undo history.
        for (auto& [i, v] : pass.versions)
            if (!(clips[i] == v)) clips.at(i) = std::move(v);
        clips.detach(pass.starts | std::views::keys);
        for (const auto& [i, start] : pass.starts) clips.at(i).start = start;
        return;
    }

    // Sticky edges: the clips in ids take their places from the pass; every
    // other clip moves only as sticky ripple carries it.
    std::unordered_map<std::size_t, const Clip*> versionAt;
    for (const auto& [i, v] : pass.versions) versionAt.emplace(i, &v);
    std::map<Uuid, Clip> changed;
    std::vector<std::pair<std::size_t, const Clip*>> changedAt;  // first position of each id, its version
    const auto& list = clips.get();
    for (std::size_t i : pass.selectedAt) {
        if (changed.contains(list[i].id)) continue;
        auto v = versionAt.find(i);
        auto made = changed.emplace(list[i].id, v != versionAt.end() ? *v->second : list[i]).first;
        changedAt.emplace_back(i, &made->second);
    }
    if (changed.empty()) return;
    bool idsDistinct = false;
    const auto moved = edit_support::carriedStarts(*this, changed, &idsDistinct);
    if (idsDistinct) {
        // Each id at one place only: write the clips that change where they are.
        for (const auto& [i, version] : changedAt)
            if (!(clips[i] == *version)) clips.at(i) = *version;
        // In list order, not id order: the copies then walk the list once
        // instead of jumping about a long timeline.
        std::vector<std::pair<std::size_t, double>> starts;
        starts.reserve(moved.size());
        for (const auto& m : moved) starts.emplace_back(m.index, m.start);
        std::sort(starts.begin(), starts.end());
        for (std::size_t k = 0; k < starts.size(); ++k) {
            if (k + kClipReadAhead < starts.size()) readAhead(clips[starts[k + kClipReadAhead].first]);
            clips.at(starts[k].first).start = starts[k].second;
        }
        return;
    }
    edit_support::IdMap<const Clip*> changedVersion;
    for (const auto& [id, v] : changed) changedVersion.emplace(id, &v);
    edit_support::IdMap<const edit_support::CarriedStart*> movedVersion;
    for (const auto& m : moved) movedVersion.emplace(m.id, &m);

    // Every entry with an id takes that id's version, a repeated id too.
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Uuid id = clips[i].id;
        if (auto c = changedVersion.find(id); c != changedVersion.end()) {
            if (!(clips[i] == *c->second)) clips.at(i) = *c->second;
        } else if (auto m = movedVersion.find(id); m != movedVersion.end()) {
            const auto& [movedId, first, start] = *m->second;
            if (first != i) clips.at(i) = clips[first];
            clips.at(i).start = start;
        }
    }
}

void Project::setSpeed(const std::set<Uuid>& ids, double speed, bool sticky) {
    const double clamped = clampSpeed(speed);
    retime(ids, sticky, [clamped](Clip& c) { c.speed = clamped; });
}

void Project::setRamp(const std::set<Uuid>& ids, double speed, const std::array<double, 4>& points, double start,
                      double end, bool sticky) {
    const double mid = clampSpeed(speed);
    const double startSpeed = clampSpeed(start);
    const double endSpeed = clampSpeed(end);
    retime(ids, sticky, [=](Clip& c) {
        // The ramp lies on the source span the clip covers now, which the
        // retime pass keeps.
        const double s0 = c.sourceStart;
        const double length = c.sourceLength();
        c.speed = mid;
        const double inWidth = points[1] - points[0];
        const double outWidth = points[3] - points[2];
        if (!(std::max(inWidth, outWidth) > kNarrowestEase && (s0 + length) - s0 > 0)) {
            c.ramp.reset();
            return;
        }
        auto unit = [](double p) { return p < 0 ? 0.0 : (p > 1 ? 1.0 : p); };
        SpeedRamp ramp;
        if (inWidth > kNarrowestEase) {
            ramp.inFrom = s0 + unit(points[0]) * length;
            ramp.inTo = s0 + unit(points[1]) * length;
            ramp.startSpeed = startSpeed;
        } else {
            ramp.inFrom = s0;
            ramp.inTo = s0;
            ramp.startSpeed = mid;
        }
        if (outWidth > kNarrowestEase) {
            ramp.outFrom = std::max(ramp.inTo, s0 + unit(points[2]) * length);
            ramp.outTo = std::max(ramp.inTo, s0 + unit(points[3]) * length);
            ramp.endSpeed = endSpeed;
        } else {
            ramp.outFrom = s0 + length;
            ramp.outTo = s0 + length;
            ramp.endSpeed = mid;
        }
        c.ramp = ramp;
    });
}

}  // namespace qf
