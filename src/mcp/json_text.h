#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qf {

// How a JSON value is written as text. Every MCP reply and every file the
// agent connections write goes through jsonText, so agents always see one
// form: keys sorted, "/" written as "\/" unless asked otherwise, whole numbers
// without a fraction, other characters beyond ASCII as UTF-8.
struct JsonTextOptions {
    bool pretty = false;         // two-space indent, " : " between key and value
    bool escapeSlashes = true;   // "/" as "\/"
};

// The text, or nullopt when a number is not finite (JSON has no form for it)
// or the value nests more than 512 levels deep.
std::optional<std::string> jsonText(const nlohmann::json& value, JsonTextOptions options = {});

}  // namespace qf
