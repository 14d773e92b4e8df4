#pragma once

// What every Magic source hands to the show: the project before, and the
// edits as tasks that wait for earlier tasks. Applying every task's edit whole
// to `base`, in list order, gives the finished project, whatever the timing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "magic/core/magic_edit.h"

namespace qf {

// A plan that breaks the rules of its producer; `message` says how.
struct MagicPlanError : std::runtime_error {
    explicit MagicPlanError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

struct MagicTask {
    MagicEdit edit;
    std::vector<int> after;  // indexes of earlier tasks that must have ended first
    double delay = 0;        // seconds after the last of them (or the show's start)
};

struct MagicPlan {
    Project base;
    std::vector<MagicTask> tasks;

    // Each trim and removal split into one task per link group, 0.07 s apart,
    // so linked clips move together and independent ones follow each other.
    // Throws MagicPlanError when a task waits for itself, a later task or a
    // negative index: a fault of the plan's producer, refused, never read.
    MagicPlan inSteps() const;
};

// The repeatable random source of the choreographer and the show schedule;
// each user seeds it from its own inputs, so one input always draws the same.
struct SeededRandom {
    std::uint64_t state = 0;

    explicit SeededRandom(std::uint64_t seed) : state(seed + 0x9E3779B97F4A7C15ull) {}
    // The next draw in [0, 1).
    double next() {
        state = state * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full;
        return double(state >> 11) * 0x1.0p-53;
    }
};

}  // namespace qf
