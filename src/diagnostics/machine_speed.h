#pragma once

// How fast this machine runs right now, for the self-test's time limits. A
// limit that holds on an idle machine fails on one that is busy with other
// work, so the run measures a fixed amount of processor work at its start
// and stretches its wall-clock limits by how much longer that took than on
// the reference machine. The limits only ever grow.

#include <string>

namespace qf::diagnostics {

struct MachineSpeed {
    double measuredMs = 0;   // the fixed work, here and now
    double referenceMs = 0;  // the same work on an idle 8-core machine

    // The factor limits are multiplied by: measured ÷ reference, at least 1.
    double scale() const;
    // "work 61.3 ms (reference 22.0 ms): time limits × 2.79"
    std::string text() const;
};

// The fixed work: 16 equal pieces of arithmetic shared out over the cores
// this process may use, best of three turns. Takes 20 to 200 ms.
MachineSpeed measureMachineSpeed();

// The speed the self-test measured at its set-up, which its limits use;
// an idle machine's until then.
const MachineSpeed& runSpeed();
void setRunSpeed(const MachineSpeed& speed);

// A limit in seconds stretched for the run's speed.
double scaledLimit(double seconds);

}  // namespace qf::diagnostics
