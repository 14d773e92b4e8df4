#pragma once

// Where each self-test check runs. Every check of the run has a fixed place
// in this list; checks register under these names, and the run takes them
// strictly one after another in this order. A name without a registered
// check is passed over.

#include <span>
#include <string_view>

namespace qf::diagnostics {

std::span<const std::string_view> runOrder();
// The place of a name in the run order, or -1 for a name not in it.
int placeInRunOrder(std::string_view name);

}  // namespace qf::diagnostics
