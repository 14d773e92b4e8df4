#pragma once

// The checks of how the local planners read what a request points at and
// what it asks for: @-mentions and pointed requests, typed times, what was
// said in a clip, scene keywords, speed ramps, montages of every clip, clip
// counts, a wanted moment and what a shot shows. None writes a line of its
// own; each leaves truth values and notes here, and the SHOWING, MOMENTS and
// MENTIONS lines report them once the last has run.

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/planner_fixtures.h"
#include "diagnostics/self_test_run.h"
#include "magic/core/magic_times.h"
#include "magic/planning/edit_decision.h"
#include "model/project.h"

namespace qf::diagnostics {

// The small project the pointed requests run on, the improver's music edit
// (improve_checks.h): A 0–5, B 5–10, A 10–15 and B 15–17 on V1, the song 0–30
// on A1 and a "Hi" title 0–2 on V2 and on V3. Where the user points: playhead
// 7 s, the first shot selected, in/out 2–4 s.
struct PointedFixture {
    PlannerFixture planner;  // the project, its V1 and the pointers
    MediaAsset a, b, song;
};
PointedFixture pointedFixture();

struct MentionResults {
    // @-mentions and pointed requests.
    bool find = false, plain = false, remove = false, end = false, range = false, look = false, whole = false,
         brief = false, move = false, keep = false, clip = false;
    std::vector<std::string> labels;  // the clip-label names of the pointed fixture
    // Typed times.
    bool time = false, typed = false;
    // What was said: transcript search and pause cutting.
    bool speech = false, cut = false;
    std::string cutSaid;
    // Scene keywords, ramps, every clip and clip counts.
    bool tags = false, ramp = false, every = false, count = false;
    std::string rampHere, rampCuts;
    int everyClips = 0;        // distinct media in the every-clip cut
    double everyLength = 0;    // its length in seconds
    // The wanted moment and what a shot shows.
    bool moments = false, showing = false;
    std::optional<EditDecision> plainCut, wantedCut;
    std::vector<std::string> shown, girl;  // names found for the two showing requests
};

// The sub-checks, in run order; each fills its own part of `into`.
void mentionAndPointedChecks(const PointedFixture& fixture, MentionResults& into);
void timeChecks(const PointedFixture& fixture, MentionResults& into);
void talkChecks(const PointedFixture& fixture, MentionResults& into);
void sceneRampAndCountChecks(const PointedFixture& fixture, MentionResults& into);
void momentAndShowingChecks(MentionResults& into);
// All five on a fresh fixture.
MentionResults mentionResults();

// The verdicts and lines the results are reported by.
bool mentionsVerdict(const MentionResults& r);
std::string showingLine(const MentionResults& r);
std::string momentsLine(const MentionResults& r);
std::string mentionsLine(const MentionResults& r);

void addMentionChecks(CheckTable& table);

}  // namespace qf::diagnostics
