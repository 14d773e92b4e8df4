#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// A 128-bit identifier. The text form is upper case, 8-4-4-4-12 hex digits.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // the nil id, all zero
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    static Uuid random();  // version 4, variant 1
    // Accepts either letter case; anything else that is not 36 characters of
    // grouped hex digits gives nullopt.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const Bytes& bytes() const { return bytes_; }
    bool isNil() const;

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

std::size_t hashValue(const Uuid& id);

}  // namespace qf

template <>
struct std::hash<qf::Uuid> {
    std::size_t operator()(const qf::Uuid& id) const noexcept { return qf::hashValue(id); }
};
