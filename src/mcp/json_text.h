#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The JSON value of text that came from outside (a request body, a line of a
// client, a settings file), or a discarded value when it is not JSON or nests
// more than those 512 levels: copying or writing a value that deep would
// exhaust the stack, so it is never built. Half of a surrogate pair written
// as an escape reads as U+FFFD.
nlohmann::json jsonFromText(std::string_view text);

}  // namespace qf
