#pragma once

// The run's one overall verdict: the AND of every verdict line written. A
// SKIP line leaves it alone; a check whose need is missing writes its FAIL
// line and joins false; a run that ends early still closes with a FAIL.

#include <string>

namespace qf::diagnostics {

class Verdict {
public:
    void join(bool ok) { pass_ = pass_ && ok; }
    bool holds() const { return pass_; }

    // "SELFTEST OK" while every joined verdict held, else "SELFTEST FAIL".
    std::string closingLine() const { return pass_ ? "SELFTEST OK" : "SELFTEST FAIL"; }

    // The process's status: 1 after a failing verdict, or when the run ended
    // without a closing line, so a script sees every failure.
    static int exitStatus(bool closed, bool passed) { return closed && passed ? 0 : 1; }

private:
    bool pass_ = true;
};

}  // namespace qf::diagnostics
