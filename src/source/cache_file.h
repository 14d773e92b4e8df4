#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace qf {

// Reads little-endian values out of the bytes of a cache file with every
// offset and count checked against the bytes actually there, so a truncated
// or corrupt file reads as "nothing" instead of past its end. Sizes are
// computed with overflow checks: a count taken from the file can never wrap
// an offset.
class CheckedBytes {
public:
    CheckedBytes(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    std::size_t size() const { return size_; }

    // True when count elements of elementSize bytes fit from offset on.
    bool has(std::size_t offset, std::size_t count, std::size_t elementSize = 1) const {
        const auto end = span(offset, count, elementSize);
        return end && *end <= size_;
    }

    // offset + count × elementSize, or none when it overflows.
    static std::optional<std::size_t> span(std::size_t offset, std::size_t count, std::size_t elementSize) {
        std::size_t bytes, end;
        if (__builtin_mul_overflow(count, elementSize, &bytes) || __builtin_add_overflow(offset, bytes, &end)) return std::nullopt;
        return end;
    }

    template <class T>
    std::optional<T> read(std::size_t offset) const {
        if (!has(offset, 1, sizeof(T))) return std::nullopt;
        T v;
        std::memcpy(&v, data_ + offset, sizeof(T));  // the machine is little-endian like the files
        return v;
    }

    template <class T>
    std::optional<std::vector<T>> readArray(std::size_t offset, std::size_t count) const {
        if (!has(offset, count, sizeof(T))) return std::nullopt;
        std::vector<T> out(count);
        if (count) std::memcpy(out.data(), data_ + offset, count * sizeof(T));
        return out;
    }

    const std::uint8_t* data() const { return data_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cache files are read as little-endian in place");

}  // namespace qf
