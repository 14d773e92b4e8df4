#pragma once

// The rule by which a typed Magic request joins a project's request history.

#include <optional>
#include <string_view>
#include <vector>

#include "model/magic_history.h"

namespace qf {

// At most this many requests are remembered.
inline constexpr std::size_t kMagicHistoryLimit = 20;

// The history after recording `text`, typed in the agent tab named `tab`
// ("claude", "chatgpt" or "local"): the text trimmed of white space and line
// breaks, earlier entries of the same text dropped, the new entry first, at
// most 20 entries. None when the trimmed text is empty. Pure: the date is given.
std::optional<std::vector<MagicHistory::Entry>> addingToHistory(std::string_view text, std::string_view tab,
                                                                const std::vector<MagicHistory::Entry>& to,
                                                                json::Date now);

}  // namespace qf
