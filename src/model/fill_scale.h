#pragma once

#include <algorithm>

namespace qf {

// The scale at which a picture of w × h covers a frame of fw × fh, where a
// scale of 1 fits it inside; 1 when it already covers it or a size is unknown.
inline double fillScale(int w, int h, int fw, int fh) {
    if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return 1;
    const double media = double(w) / h, frame = double(fw) / fh;
    return std::max(media / frame, frame / media);
}

}  // namespace qf
