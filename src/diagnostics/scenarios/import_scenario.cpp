#include "diagnostics/scenarios/scenario_context.h"

namespace qf::scenarios {

void importTest(const ContextPtr&, const QString&, bool, Done done) {
    done();
}

}  // namespace qf::scenarios
