#pragma once

// Reading back the cache files this program writes. A cache file is only as
// trustworthy as the disk it sits on: a damaged one must read as absent (and
// be built again), never make the reader allocate more than the file itself
// can justify. The readers count what a file's contents ask of them against
// a budget set by the file's own size, and refuse the file once it asks for
// more.

#include <cstddef>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace qf {

// The whole of a cache file; none unless it is a plain file of at most
// `largest` bytes that reads in full. Never reads past the size the file had
// when opened, and never waits on something other than a plain file (a pipe)
// put in the file's place.
std::optional<QByteArray> readCacheFile(const QString& path, std::size_t largest);

// What a reader may still allocate on a file's word: `multiple` times the
// file's size, and a fixed `allowance`. Each amount a file asks for (a count from a header, the
// length of a part, a copy) is taken from it before anything is reserved.
class ReadBudget {
public:
    explicit ReadBudget(std::size_t fileSize, std::size_t multiple = 1, std::size_t allowance = 0);

    // True, and taken, when `count` items of `size` bytes still fit; false
    // (taking nothing) when they do not or the product overflows.
    [[nodiscard]] bool take(std::size_t count, std::size_t size = 1);
    std::size_t left() const { return left_; }

private:
    std::size_t left_;
};

// How much a parsed JSON cache file may cost, as a multiple of its text, and
// how deeply it may nest. Every record this program keeps as JSON costs well
// under this multiple (a transcript of one-letter words, the densest, costs
// about half of it) and nests a few levels deep.
inline constexpr std::size_t kJsonCostMultiple = 32;
inline constexpr std::size_t kJsonCostAllowance = 4096;  // so a record of a few keys always reads
inline constexpr int kJsonDeepest = 32;

// A JSON cache file's text parsed; none when it is not JSON, nests deeper
// than kJsonDeepest, or its values would cost more than kJsonCostMultiple
// times the text and kJsonCostAllowance (counted as the values are made, so
// a refused file never gets that far).
std::optional<nlohmann::json> parseCacheJson(std::string_view text);

}  // namespace qf
