#pragma once

// Asks about what the user points at or names: the selected clips (or the
// clips and files a request names), the in/out range (or a typed span), the
// playhead, or every shot of the edit; and moving shots and adding a shot
// by what it shows. Every function is pure over the project value it is
// given.
//
// `Outcome` is what every Local request handler answers: a plan for the show,
// or none when the ask was understood but nothing can be done, and the
// sentence for the user either way.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "magic/core/magic_plan.h"
#include "magic/core/magic_times.h"
#include "magic/local/asks.h"
#include "model/project.h"

namespace qf {

struct LocalPointed {
    struct Outcome {
        std::optional<MagicPlan> plan;
        std::string said;

        static Outcome saying(std::string said) { return {std::nullopt, std::move(said)}; }
    };

    // The gains that even out the sound (by clip id), worked out from the
    // media beforehand, and the files that have no sound to measure.
    struct Levels {
        std::map<Uuid, double> gains;
        std::vector<std::string> silent;
        // The loudest peak of each sound clip's part of its media (dBFS, by clip id), where
        // its waveform is known: a raise is held to what it can take without distorting.
        std::map<Uuid, double> peaks;
    };

    // Asks on one target: taking it out or keeping only it, a speed, a look,
    // the level of its sound, or splitting, ending or starting at the
    // playhead. None when no ask is of a kind this planner takes.
    static std::optional<Outcome> plan(const std::vector<Ask>& asks, const Levels& levels,
                                       const MagicPointers& pointers, const Project& project);
    // The edit made the length asked by taking the time off the end the ask
    // places it at, and nowhere else: the last shots' tails (or the first
    // shots' heads, the rest moving up), a shot wholly in the cut taken out
    // with its sound. Every other clip stays as it is.
    static Outcome edgeLength(const Ask& ask, const Project& project);
    // Swapping shots, or moving one before or after another, to the start or
    // to the end of the main video track. None when the ask names no shot.
    static std::optional<Outcome> reorder(const Ask& ask, const Project& project);
    // A piece of the first library item that shows what the ask names, after
    // the last shot, or at `at` when given.
    static std::optional<Outcome> addShown(const Ask& ask, const Project& project, std::optional<double> at);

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
        // The clips that follow on their tracks keep to them: a clip played
        // faster leaves no hole, one played slower covers nothing.
        static void selectionSpeed(Project& p, const std::set<Uuid>& ids, double speed);
        static void lookRemoval(Project& p, const Uuid& clip);
        // The clips taken out and the gap closed on their tracks; the sound of
        // each shot that moved up moves with it, on its own track, even where
        // the removed clips had no sound there to close.
        static void removeClips(Project& p, const std::set<Uuid>& ids);
        // Each clip (with the clips linked to it) to its new length, cut or
        // lengthened at its end, or with `fromStart` cut at its start; the
        // clips that follow on their tracks keep to them.
        static void clipLength(Project& p, const std::map<Uuid, double>& lengths, bool fromStart);
        // Clips inside start…end (within the tolerance) on unlocked tracks.
        static std::set<Uuid> inside(const Project& p, double start, double end);
    };
};

}  // namespace qf
