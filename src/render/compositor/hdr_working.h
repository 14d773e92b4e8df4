#pragma once

// The HDR working space of the compositor: float RGBA, premultiplied, linear
// light in BT.2020 primaries, scaled so that 1.0 is SDR reference white.
// HLG pictures meet it through the BT.2100 HLG curve with reference white at
// 75 % of the signal (BT.2408); Rec. 709 and sRGB pictures through their own
// curves and the BT.709 → BT.2020 primaries.

#include "platform/image/picture.h"

namespace qf::HdrWorking {

enum class Encoding { rec709, sRGB, hlg };

// A picture of that encoding (8-bit or float) in the working space.
image::Picture toLinear(const image::Picture& picture, Encoding from);
// A working-space picture HLG-encoded (float, 0…1).
image::Picture toHlg(const image::Picture& linear);

// One component through the curves, for tests.
double hlgFromLinear(double linear);
double linearFromHlg(double signal);

}  // namespace qf::HdrWorking
