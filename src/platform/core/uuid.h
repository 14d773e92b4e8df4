#pragma once

#include <array>
#include <bit>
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

    // Byte by byte, as the text sorts; compared as two 64-bit words, since
    // the edit rules compare ids in their inner loops.
    friend constexpr std::strong_ordering operator<=>(const Uuid& a, const Uuid& b) {
        const Words x = a.words(), y = b.words();
        if (x[0] != y[0]) return bigEndian(x[0]) <=> bigEndian(y[0]);
        return bigEndian(x[1]) <=> bigEndian(y[1]);
    }
    friend constexpr bool operator==(const Uuid& a, const Uuid& b) {
        const Words x = a.words(), y = b.words();
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }

private:
    using Words = std::array<std::uint64_t, 2>;
    constexpr Words words() const { return std::bit_cast<Words>(bytes_); }
    // A word loaded from memory, read with its first byte most significant.
    static constexpr std::uint64_t bigEndian(std::uint64_t w) {
        if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
        return w;
    }

    Bytes bytes_{};
};

std::size_t hashValue(const Uuid& id);

}  // namespace qf

template <>
struct std::hash<qf::Uuid> {
    std::size_t operator()(const qf::Uuid& id) const noexcept { return qf::hashValue(id); }
};
