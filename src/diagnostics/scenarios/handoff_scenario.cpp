#include "diagnostics/scenarios/scenario_context.h"

namespace qf::scenarios {

void handoffTest(const ContextPtr&, const QString&, Done done) {
    done();
}

}  // namespace qf::scenarios
