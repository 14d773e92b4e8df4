#pragma once

// What the processor offers the hand-vectorised conversions of this
// library, probed once.

namespace qf::av {

inline bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace qf::av
