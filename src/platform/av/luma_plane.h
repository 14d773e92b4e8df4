#pragma once

// The decoder's own luma codes of one frame, for measuring what an encoder
// wrote: the picture converted to 10-bit 4:2:0 video range (no colour
// management), each sample 16 bits wide with the 10-bit code in its upper
// bits, as a platform's "x420" buffer holds it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/media_file.h"

namespace qf::av {

struct LumaPlane {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> samples;  // width × height, rows from the top

    // The 10-bit code at (x, y).
    int code(int x, int y) const { return samples[static_cast<std::size_t>(y) * width + x] >> 6; }
};

// The luma of the first frame decoded at or after `seconds` (read forward
// from the key frame before it); none when the file has no decodable video
// or nothing decodes within 0.2 s of the time.
std::optional<LumaPlane> readLumaPlane(const std::shared_ptr<const MediaFile>& file, double seconds);

}  // namespace qf::av
