#pragma once

// The q-quantile (0…1) of a list of measures, as the analyses read their
// levels and rises: the value at place q·(n − 1), rounded down, of the list
// in order; 0 for an empty list.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qf::analysis {

template <class T>
T quantile(std::vector<T> v, double q) {
    if (v.empty()) return T(0);
    const auto k = static_cast<std::size_t>(q * double(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

}  // namespace qf::analysis
