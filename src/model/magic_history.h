#pragma once

// The typed Magic requests a project remembers, newest first.

#include <string>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

struct MagicHistory {
    struct Entry {
        std::string text{};  // the request, trimmed
        std::string tab{};   // the agent tab's raw name; any text reads back
        json::Date date{};

        friend bool operator==(const Entry&, const Entry&) = default;
        void hashInto(Hasher& h) const;
        void encode(json::ObjectWriter& w) const;
        static Entry decode(const json::ObjectReader& r);
    };
};

}  // namespace qf
