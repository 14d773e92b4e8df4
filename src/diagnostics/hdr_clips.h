#pragma once

// Synthetic clips whose pictures are known exactly, and the measures that
// read them back: the transfer tag of a movie and the decoder's own luma
// codes. They let the run check the HDR path without fixture files.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "platform/av/media_file.h"

namespace qf::SelfTest {

// Writes a 640 × 360, 30-frame, 1 s HEVC movie (MOV) through the program's
// own writer: Main 10 tagged HLG / BT.2020 when `hlg`, else Main tagged
// BT.709. Every pixel of column x is grey at `value(x)`, rounded to half
// precision. Replaces the file; false when it could not be written.
bool makeTestClip(const QString& path, bool hlg, const std::function<double(int)>& value);

// The transfer tag of the first video track, named through one table
// ("ITU_R_709_2", "ITU_R_2100_HLG", "SMPTE_ST_2084_PQ"); none without a
// video track or a known tag.
std::optional<std::string> transferFunction(const QString& path);
std::optional<std::string> transferName(av::TransferFunction transfer);

// Normalised video-range luma ((code − 64) / 876) of the first frame
// decoded from `time` at each point; every entry none when nothing decodes.
std::vector<std::optional<double>> lumaSamples(const QString& path, double time,
                                               const std::vector<std::pair<int, int>>& points);

}  // namespace qf::SelfTest
