#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// A 3-D lookup table read from the common ".cube" text format. Never changed
// once made, so one table is shared by every cache and caller.
class CubeLUT {
public:
    using Color = std::array<double, 3>;

    static constexpr int kMinSize = 2;
    static constexpr int kMaxSize = 256;
    // A ".cube" file larger than this cannot be a table we accept: the largest
    // table has 256³ rows, and 64 bytes a row leave room for long number forms,
    // comments and keywords. Larger files are refused unread.
    static constexpr long long kMaxFileBytes = 64LL * kMaxSize * kMaxSize * kMaxSize;

    // The parsed table, or nothing when the text is not a valid 3-D table.
    static std::shared_ptr<const CubeLUT> fromText(std::string_view utf8Text);
    // Reads and parses a file: UTF-8, else ISO Latin 1. Nothing when the file
    // cannot be read, is larger than kMaxFileBytes, or does not parse.
    static std::shared_ptr<const CubeLUT> fromFile(const std::string& path);
    // Parses raw bytes of a file with the UTF-8/Latin-1 rule above.
    static std::shared_ptr<const CubeLUT> fromBytes(std::string_view bytes);

    int size() const { return size_; }
    // size³ rows of red, green, blue; red index fastest, then green, then blue.
    const std::vector<float>& values() const { return values_; }

    // Trilinear lookup; each input channel is clamped to 0…1 (not-a-number
    // counts as 0); the result is not clamped.
    Color sample(const Color& rgb) const;

private:
    CubeLUT(int size, std::vector<float> values) : size_(size), values_(std::move(values)) {}
    template <class Decoder>
    static std::shared_ptr<const CubeLUT> parse(Decoder next);

    int size_;
    std::vector<float> values_;
};

}  // namespace qf
