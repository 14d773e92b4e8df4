/*
 * Turns a planner's answer into something a check can compare. A request goes through
 * LocalMagic::answer, and when the outcome holds a plan, its edits are applied to a copy of a
 * project and the result is searched for a clip or flattened to a text. The caller's project is
 * left as it was, so one probe can answer several requests in a row. The predicates at the end
 * look at a single clip or project and allow 0.05 s where they compare times.
 */
#include "diagnostics/planner_probe.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/result_line.h"
#include "magic/local/road/local_magic.h"
#include "model/caption_targets.h"

namespace qf::diagnostics {

// One forward pass is enough: an index counts only when it is smaller than the task's own, so
// level[j] is final by the time it is read. Tasks waiting on {}, {0}, {0} and {1, 2} get the
// levels 1, 2, 2 and 3, and the result is 3.
int depth(const MagicPlan& plan) {
    std::vector<int> level(plan.tasks.size(), 1);
    int deepest = 0;
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        for (int j : plan.tasks[i].after)
            // Only earlier tasks count; a plan naming others is its producer's fault.
            if (j >= 0 && static_cast<std::size_t>(j) < i) level[i] = std::max(level[i], level[j] + 1);
        deepest = std::max(deepest, level[i]);
    }
    return deepest;
}

SceneTags tags(std::initializer_list<std::string> names) {
    SceneTags t;
    for (const std::string& name : names) t.tags.push_back({name, 0.9, {1.0}});
    return t;
}

Project played(const MagicPlan& plan, Project project) {
    // Each edit sees what the earlier ones left, so the list order is part of the result.
    for (const MagicTask& task : plan.tasks) task.edit.apply(project, 1);
    return project;
}

Project played(const MagicPlan& plan) { return played(plan, plan.base); }

bool PlannerProbe::isMarker(const QString& text) const {
    // The marker labels come from the probe's own field and not from the project, so a check has
    // to fill that field before it asks.
    const auto found = MagicMention::find(text, project.assets, {}, markers, {});
    return std::any_of(found.begin(), found.end(),
                       [](const MagicMention::Found& f) { return f.mention.kind == MagicMention::Kind::marker; });
}

std::optional<Clip> PlannerProbe::titled(const std::string& request) const {
    // The ask is read first, so a plan made for another kind of request does not count as a title.
    if (!LocalMagic::read(QString::fromStdString(request), project, {}).first(Ask::What::title)) return std::nullopt;
    const LocalPointed::Outcome outcome = LocalMagic::answer(QString::fromStdString(request), project, {});
    if (!outcome.plan) return std::nullopt;
    // Returns the first text clip in list order. The probe's project should hold no text clip of
    // its own, or that one could be returned in place of the new one.
    for (const Clip& c : played(*outcome.plan).clips)
        if (c.kind == ClipKind::text) return c;
    return std::nullopt;
}

std::optional<Project> PlannerProbe::applied(const std::string& request, const Project& on) {
    const auto noTranscript = [](const MediaAsset&) -> std::optional<Transcript> { return std::nullopt; };
    const LocalPointed::Outcome outcome = LocalMagic::answer(QString::fromStdString(request), on, {}, noTranscript);
    if (!outcome.plan) return std::nullopt;
    // Played on the plan's own base, unlike run, which plays on the project it was handed.
    return played(*outcome.plan);
}

std::string orderText(const Project& p) {
    std::vector<Clip> video;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video) video.push_back(c);
    // A picture is in sync when an audio clip with the same link starts and ends with it, to
    // within 1e-6 s. Without video clips this holds too, and the text stays empty.
    const bool synced = std::all_of(video.begin(), video.end(), [&](const Clip& v) {
        return std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& a) {
            return a.kind == ClipKind::audio && a.linkID == v.linkID && std::abs(a.start - v.start) < 1e-6 &&
                   std::abs((a.start + a.duration) - (v.start + v.duration)) < 1e-6;
        });
    });
    // Stable, so clips with the same start keep their list order and the text does not vary
    // between runs.
    std::stable_sort(video.begin(), video.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    std::string text;
    for (const Clip& v : video) {
        std::string first = "?";
        if (v.assetID) {
            const auto asset = std::find_if(p.assets.begin(), p.assets.end(),
                                            [&](const MediaAsset& m) { return m.id == *v.assetID; });
            // The first character, whole when the name is not plain ASCII.
            if (asset != p.assets.end()) first = firstCharacters(asset->name, 1);
        }
        // A clip of "Alpha" at 0 and one of "Beta" at 1.5 give "A0 B1.5".
        text += (text.empty() ? "" : " ") + first + formatted("%g", v.start);
    }
    return synced ? text : text + " unsynced";
}

std::string PlannerProbe::order(const std::string& request, const std::vector<Uuid>& selected) const {
    MagicPointers pointers;
    pointers.selected = selected;
    const LocalPointed::Outcome outcome = LocalMagic::answer(QString::fromStdString(request), project, pointers);
    if (!outcome.plan) return "-";
    return orderText(played(*outcome.plan));
}

Project PlannerProbe::run(const std::string& request, const MagicPointers& pointers, Project on) {
    const LocalPointed::Outcome outcome = LocalMagic::answer(QString::fromStdString(request), on, pointers);
    if (!outcome.plan) return on;
    // Played on the project handed in, not on the plan's own base.
    return played(*outcome.plan, std::move(on));
}

namespace {
bool near(double a, double b) { return std::abs(a - b) < 0.05; }
}  // namespace

bool isTenSecondTitle(const Clip& clip, const Project& project) {
    // The track count is tested before index 1 is read, since a project may have just one video
    // track.
    return near(clip.start + clip.duration, 10) && clip.text.string == "Title" && project.videoTracks.size() > 1 &&
           clip.trackID == project.videoTracks[1].id;
}

bool captionsOnlyOn(const Project& project, const Uuid& clip) {
    const auto captioned = captionedClips(project);
    return project.captions && captioned.size() == 1 && captioned.front().id == clip;
}

bool hasNoCaptions(const Project& project) { return !project.captions; }

bool isVideoOf(const Clip& clip, const Uuid& asset) { return clip.kind == ClipKind::video && clip.assetID == asset; }

bool isTitleEndingWith(const Clip& clip, const std::optional<Clip>& end) {
    // With no clip to end with, the target is -1, which a title ending at 0 or later cannot come
    // near, so the answer is false.
    const double target = end ? end->start + end->duration : -1;
    return near(clip.start + clip.duration, target) && clip.text.string == "Title";
}

}  // namespace qf::diagnostics
