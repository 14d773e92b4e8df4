#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/color_cube.h"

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

    int size() const { return table_.size; }
    // size³ entries of red, green, blue and alpha 1; red index fastest, then
    // green, then blue: the picture layer's cube, applied as it stands.
    const image::ColorCube& table() const { return table_; }

    // Trilinear lookup; each input channel is clamped to 0…1 (not-a-number
    // counts as 0); the result is not clamped.
    Color sample(const Color& rgb) const;

private:
    explicit CubeLUT(image::ColorCube table) : table_(std::move(table)) {}
    template <class Decoder>
    static std::shared_ptr<const CubeLUT> parse(Decoder next);

    image::ColorCube table_;
};

}  // namespace qf
