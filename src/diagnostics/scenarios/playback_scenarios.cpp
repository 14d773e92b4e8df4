#include "diagnostics/scenarios/scenario_context.h"

namespace qf::scenarios {

void loopTest(const ContextPtr& context) {
    if (context->exit) context->exit();
}

void scrubTest(const ContextPtr&, Done done) {
    done();
}

}  // namespace qf::scenarios
