#pragma once

// A named, coloured point on the timeline.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

// Made with designated initialisers in field order:
//     Marker{.time = 2, .name = "Intro", .tint = Marker::Tint::red}
struct Marker {
    enum class Tint { white, yellow, green, blue, purple, red };

    Uuid id = Uuid::random();
    double time = 0;  // timeline seconds
    std::string name{};
    Tint tint = Tint::white;

    void encode(json::ObjectWriter& w) const;
    static Marker decode(const json::ObjectReader& r);
    void hashInto(Hasher& h) const;
    friend bool operator==(const Marker&, const Marker&) = default;
};

}  // namespace qf

// Tint names are the case names, exact and case-sensitive: json::enumName and
// json::enumFromName convert both ways (a capitalised name gives nothing).
namespace qf::json {

template <>
struct EnumNames<Marker::Tint> {
    using Tint = Marker::Tint;
    static constexpr std::array<std::pair<Tint, std::string_view>, 6> names{{{Tint::white, "white"},
                                                                             {Tint::yellow, "yellow"},
                                                                             {Tint::green, "green"},
                                                                             {Tint::blue, "blue"},
                                                                             {Tint::purple, "purple"},
                                                                             {Tint::red, "red"}}};
};

}  // namespace qf::json
