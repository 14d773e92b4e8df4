#pragma once

// Small helpers shared by the Local request handlers: frame snapping, printf
// formatting of the handlers' sentences, and the @-mentions of a request.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "magic/core/magic_mention.h"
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
// " " + the lower-cased text + " ".
std::string padded(const std::string& text);
// The request's mentions with the project's assets and clip labels.
std::vector<MagicMention::Found> clipMentions(const std::string& typed, const Project& project);
// The ids that the clip mentions name and the clips of the files that the
// media mentions name, then the selection when it is meant: a selection
// mention, the word "selected" in `lowered`, or no clip or file mention.
std::set<Uuid> targetSet(const std::vector<MagicMention::Found>& mentions, const std::string& lowered,
                         const std::vector<Uuid>& selected, const Project& project);
// The timeline clips of the library files that the media mentions name.
std::set<Uuid> mentionedFileClips(const std::vector<MagicMention::Found>& mentions, const Project& project);
// True for video and image clips.
bool isPicture(const Clip& clip);
// The upper-cased first character.
std::string capitalised(std::string text);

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
// The lower-cased text holds one of the phrases.
bool says(const std::string& lowered, std::initializer_list<const char*> phrases);

}  // namespace qf::local_support
