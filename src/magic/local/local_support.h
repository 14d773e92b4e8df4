#pragma once

// Small helpers shared by the Local request handlers: frame snapping, printf
// formatting of the handlers' sentences, and the clips an ask is about.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "magic/core/magic_mention.h"
#include "magic/local/asks.h"
#include "magic/local/local_pointed.h"
#include "model/project.h"

namespace qf::local_support {

inline constexpr double kTolerance = 0.000001;

// round(t × fps) ÷ fps, halves away from zero; t unchanged without a frame rate.
double snapped(double t, double fps);
// Halves away from zero, as a whole number.
long long rounded(double v);
// printf-style formatting of one sentence.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The clips an ask is about: the clips it names and the clips of the files
// it names (every other file's with `except`), the selected clips for the
// selection, and for an ask about the whole edit the selection, if any.
std::set<Uuid> askedClips(const Ask& ask, const MagicPointers& pointers, const Project& project);
// True for video and image clips.
bool isPicture(const Clip& clip);
// The upper-cased first character.
std::string capitalised(std::string text);
// The parts with `by` between each two.
std::string joined(const std::vector<std::string>& parts, std::string_view by);
// "a, b and c" (or "a, b or c" with `last` "or"): names said as a list.
std::string listed(const std::vector<std::string>& names, std::string_view last = "and");

}  // namespace qf::local_support

namespace qf::local_support {

// Every clip id of the project.
std::set<Uuid> allClipIDs(const Project& project);
// The plan of the edits with the project as base, and the sentence.
LocalPointed::Outcome planned(const Project& base, const std::vector<MagicEdit>& edits, std::string said);
// The first video track, in order, holding a clip the predicate accepts.
std::optional<Uuid> mainVideoTrack(const Project& project, const std::function<bool(const Clip&)>& holds);
// A change that appends a new, plain track with this id.
MagicEdit addTrackEdit(TrackKind kind, const Uuid& id, std::string label);
// Black of this length put in on the main track at the cut `at`: the main track's clips from the
// cut on, and the sound linked to them, move later by the length (locked tracks stay). `moved`
// gets how many pictures moved.
std::vector<MagicEdit> blackAtCut(const Project& project, const Uuid& main, double at, double length, long& moved);

}  // namespace qf::local_support
