#pragma once

// How many of the words heard appear among the words said, in the same order
// (not necessarily next to each other): the longest common subsequence.

#include <algorithm>
#include <string>
#include <vector>

namespace qf::test {

inline std::size_t inOrder(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    std::vector<std::vector<std::size_t>> best(said.size() + 1, std::vector<std::size_t>(heard.size() + 1, 0));
    for (std::size_t i = 1; i <= said.size(); ++i)
        for (std::size_t j = 1; j <= heard.size(); ++j)
            best[i][j] = said[i - 1] == heard[j - 1] ? best[i - 1][j - 1] + 1 : std::max(best[i - 1][j], best[i][j - 1]);
    return best[said.size()][heard.size()];
}

}  // namespace qf::test
