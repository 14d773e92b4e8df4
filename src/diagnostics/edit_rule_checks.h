#pragma once

// The edit-rule family of the self-test: transitions without media handles,
// group speed changes and ramps, sticky edges, track switches, the request
// history, typed timecode, transition spans, placement, retiming many clips,
// dissolves on many clips and the room they need, and overwrites of linked
// pairs. All but the ramp's export work on small projects and editor models
// made for the check alone.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/self_test_run.h"
#include "model/project.h"

namespace qf::diagnostics {

void addEditRuleChecks(CheckTable& table);

// ---- the ramp check, apart from its export (edit_rule_checks_ramp.cpp) ----

// A linked picture and sound of `main` reading 0.5…4.5 s of its source over
// 0…4 s, and a one-second solid after them; the assets are the run's.
struct RampFixture {
    Project project;
    Uuid picture, sound, follower;
    double assetLength = 0;  // the main asset's duration
};
RampFixture rampFixture(const std::vector<MediaAsset>& assets, const MediaAsset& main);

// What the ramp check finds on its fixture once the ramp is set. A clip that
// should be there and is not turns the findings that need it false.
struct RampFindings {
    std::optional<Clip> picture, sound;  // after the ramp
    std::optional<double> followerStart;
    double footageOff = 1e9, length = 0;
    bool together = false, trips = false, ends = false, split = false;
    double mirrorOff = 1e9;
    bool flat = false, middle = false;
    double middleLength = 0;
    double mid = 0;
    std::vector<std::array<double, 4>> halves;  // start, duration, source start, source span
};
// Sets the ramp on the fixture's project and reads everything but the export;
// the project stays ramped, ready to export.
RampFindings rampFindings(RampFixture& fixture);
// The verdict of the findings with the export's outcome and the file's length.
bool rampPasses(const RampFindings& f, bool exported, bool lasts);
// The lines the check writes: "RAMP DEBUG …" first when it fails, then the
// verdict line. `projectLength` is the exported project's duration.
std::vector<std::string> rampLines(const RampFindings& f, bool exported, double seconds, double projectLength);

// ---- speed changes of many clips (edit_rule_checks_retime.cpp) ----

// One problem of the mixed-speed check: the case and the spans of a track
// that overlaps after it.
std::string speedMixedProblem(bool sticky, const std::vector<int>& picks, const std::vector<Clip>& track);
// "SPEED MIXED OK " with no problems, else FAIL and the first three.
std::string speedMixedLine(const std::vector<std::string>& problems);

}  // namespace qf::diagnostics
