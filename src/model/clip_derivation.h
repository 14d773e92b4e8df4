#pragma once

// Clips made from other clips: a freeze frame holding one of a clip's
// pictures, and clips played backwards. Shared by the Freeze Frame and
// Reverse commands, the agents' tools and Magic, so every way of making them
// holds a frame and mirrors source ranges the same way. Plain functions of a
// project value; callers run them inside an edit step.

#include <optional>
#include <set>

#include "model/project.h"

namespace qf {

// A new clip (its own id, default colour and text style) on `of`'s track that
// holds `of`'s picture at `sourceTime` from `at` for `hold` seconds, keeping
// its grade, input colour and transform.
Clip freezeClip(const Clip& of, double at, double hold, double sourceTime);

// Mirrors each clip of `ids` that plays a file within that file (its source
// range and ramp measured from the other end) and sets it playing backwards,
// or forwards again when `backwards` is false. Freeze frames, clips played
// from a separately reversed copy and clips whose library item is gone are
// left alone. Applying it twice restores the source ranges.
void reverseClips(Project& p, const std::set<Uuid>& ids, bool backwards);

// Puts `freeze` (made by freezeClip from video clip `clip`) into the edit at
// its start, inside `clip` or at one of its ends: the clip and its unlocked
// link partners are split there, what follows on their tracks moves on by
// the freeze's length, and the freeze fills the gap. False, and nothing
// changed, when the clip isn't a video clip or the freeze's start is outside it.
bool holdFrame(Project& p, const Uuid& clip, const Clip& freeze);

}  // namespace qf
