#include "diagnostics/scenarios/scenario_context.h"

namespace qf::scenarios {

void scrubStripReadiness(const ContextPtr&, Done done) {
    done();
}

void scenes(const ContextPtr&, const QString&, Done done) {
    done();
}

void transcribe(const ContextPtr&, const QString&, Done done) {
    done();
}

}  // namespace qf::scenarios
