#pragma once

// What the checks of the request planners share: run a planner on a small
// project, play its plan, and boil the result down to a clip, a project, a
// truth value or a short text a check can compare. A plan is played by
// applying every task's edit whole, in list order; waits and delays do not
// change where a plan ends.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "analysis/scene_tags.h"
#include "magic/core/magic_mention.h"
#include "magic/core/magic_plan.h"
#include "magic/core/magic_times.h"
#include "model/project.h"

namespace qf::diagnostics {

// The tasks on the longest chain of waits; 0 for a plan without tasks. Every
// `after` index names an earlier task (the planners build no other plans).
int depth(const MagicPlan& plan);

// One tag per name, in order, each seen with confidence 0.9 at 1 s.
SceneTags tags(std::initializer_list<std::string> names);

// `project` with every task's edit applied whole, in list order.
Project played(const MagicPlan& plan, Project project);
// The plan played on its own base.
Project played(const MagicPlan& plan);

// The planner project of a check and what its requests are read against.
struct PlannerProbe {
    Project project;
    std::vector<MagicMention::MarkerLabel> markers;

    // Whether the text mentions a marker: the project's assets as media, the
    // marker labels, no clips and no folders.
    bool isMarker(const QString& text) const;
    // The title clip the title planner adds at playhead 0; none when the
    // request is no title request or no title results.
    std::optional<Clip> titled(const std::string& request) const;
    // The project after the caption planner's plan, with nothing pointed at
    // and no transcript for any file; none without a plan.
    static std::optional<Project> applied(const std::string& request, const Project& on);
    // The video clips the add planner leaves, by start: the first character of
    // each asset's name ("?" without a known asset) and the start in "%g",
    // joined by blanks, " unsynced" appended when a picture lost its sound;
    // "-" without a plan.
    std::string order(const std::string& request, const std::vector<Uuid>& selected) const;
    // `on` after the zoom planner's plan, or unchanged without one.
    static Project run(const std::string& request, const MagicPointers& pointers, Project on);
};

// Asks each case in turn; the first wrong answer ends the test.
template <class Case, class Answers>
bool allHold(const std::vector<Case>& cases, Answers answers) {
    for (const Case& c : cases)
        if (!answers(c)) return false;
    return true;
}

// The order text of a played project (the part of `order` after planning).
std::string orderText(const Project& played);

// The comparisons the checks make of what a planner left.
// A title ending at 10 s (±0.05) reading "Title" on the project's second video track.
bool isTenSecondTitle(const Clip& clip, const Project& project);
// A caption track whose captioned clips are exactly this one.
bool captionsOnlyOn(const Project& project, const Uuid& clip);
bool hasNoCaptions(const Project& project);
bool isVideoOf(const Clip& clip, const Uuid& asset);
// A title reading "Title" that ends with `end` (±0.05 s), or with −1 s when
// there is no such clip.
bool isTitleEndingWith(const Clip& clip, const std::optional<Clip>& end);

}  // namespace qf::diagnostics
