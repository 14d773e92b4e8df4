#pragma once

// The clip a freeze frame adds, shared by the Freeze Frame command and the
// agents' freeze tool so both hold a frame the same way.

#include "model/project.h"

namespace qf {

// A new clip (its own id, default colour and text style) on `of`'s track that
// holds `of`'s picture at `sourceTime` from `at` for `hold` seconds, keeping
// its grade, input colour and transform.
Clip freezeClip(const Clip& of, double at, double hold, double sourceTime);

}  // namespace qf
