#include "diagnostics/scenarios/scenario_context.h"

namespace qf::scenarios {

void captionsTest(const ContextPtr&, const QString&, const QString&, Done done) {
    done();
}

}  // namespace qf::scenarios
