#pragma once

// Requests about what the user points at when asking: the selected clips (or
// clips named with @-mentions), the in/out range (or a typed span) and the
// playhead; before those, reordering shots and adding a shot by what it
// shows. Every function is pure over the project value it is given.
//
// `Outcome` is what every Local request handler answers: a plan for the show,
// or none when the request was understood but nothing can be done, and the
// sentence for the user either way. A handler that does not take a request
// answers no Outcome at all, so the router offers it to the next one.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "magic/core/magic_plan.h"
#include "magic/core/magic_times.h"
#include "magic/local/local_recipe.h"
#include "model/project.h"

namespace qf {

struct LocalPointed {
    struct Outcome {
        std::optional<MagicPlan> plan;
        std::string said;

        static Outcome saying(std::string said) { return {std::nullopt, std::move(said)}; }
    };

    static std::optional<Outcome> plan(const std::string& request, const LocalRecipe& recipe,
                                       const MagicPointers& pointers, const Project& project);
    // Swapping shots, or moving one before or after another, to the start or
    // to the end of the main video track.
    static std::optional<Outcome> reorder(const std::string& request, const Project& project);
    // A piece of the first library item that shows what the request asks
    // for, after the last shot, or at `at` when given.
    static std::optional<Outcome> addShown(const std::string& request, const LocalRecipe& recipe,
                                           const Project& project, std::optional<double> at);

    // The apply steps of the planner's change edits. Each reads the project
    // it is given when the edit completes.
    struct Steps {
        static void keepRange(Project& p, double start, double end);
        static void cutAtRange(Project& p, double start, double end);
        static void removeRange(Project& p, double start, double end);
        static void rangeSpeed(Project& p, double start, double end, double speed);
        static void rangeLook(Project& p, double start, double end, const std::string& look);
        static void endHere(Project& p, double at);
        static void startHere(Project& p, double at);
        static void playheadSplit(Project& p, const std::set<Uuid>& clips, double at);
        static void selectionSpeed(Project& p, const std::set<Uuid>& ids, double speed);
        static void lookRemoval(Project& p, const Uuid& clip);
        // Clips inside start…end (within the tolerance) on unlocked tracks.
        static std::set<Uuid> inside(const Project& p, double start, double end);
    };
};

}  // namespace qf
