#pragma once

// A pass over every clip of a long timeline waits on memory for each clip in
// turn: the clips lie apart on the heap, out of the processor's own guess.
// Asking for the clip a few places on while reading one hides that wait.

#include <cstddef>

#include "model/clip.h"

namespace qf {

// How many places ahead a pass asks for.
inline constexpr std::size_t kClipReadAhead = 4;

// Starts loading every cache line of `clip`; reads nothing.
inline void readAhead(const Clip& clip) {
    const auto* bytes = reinterpret_cast<const char*>(&clip);
    for (std::size_t line = 0; line < sizeof(Clip); line += 64) __builtin_prefetch(bytes + line);
}

}  // namespace qf
