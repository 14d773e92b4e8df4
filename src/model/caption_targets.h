#pragma once

// Which clips captions go on, switching captions on and off, and storing a
// user's correction of one caption's words. Plain functions of a project
// value; callers run them inside an edit step.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/project.h"
#include "platform/core/uuid.h"

namespace qf {

// The clips that show captions, in clip order: none without a caption track;
// otherwise the audio clips marked captioned that are neither freeze frames
// nor reversed.
std::vector<Clip> captionedClips(const Project& project);

// The clips captions go on for a choice of clips: the choice widened by its
// link partners, keeping the audio clips that are not freeze frames. A camera
// clip's picture is never a target; its linked sound is.
std::set<Uuid> captionTargets(const Project& project, const std::set<Uuid>& ids);

// The clips captions go on when nothing was chosen: the sound of camera files
// on any track, and the sound of audio files on the tracks other audio tracks
// duck under (the voice tracks). Clips whose asset left the library are not
// targets.
std::set<Uuid> defaultCaptionTargets(const Project& project);

// Creates the caption track when there is none (shown, default style) and
// marks exactly these clips captioned, whatever their kind.
void addCaptions(Project& project, const std::set<Uuid>& ids);

// Clears the mark on these clips (not widened by links). When no clip stays
// marked the caption track and every correction go; otherwise only the
// corrections of media that a marked clip still uses are kept.
void removeCaptions(Project& project, const std::set<Uuid>& ids);

// All captions off: no track, no corrections, no marks.
void removeCaptionTrack(Project& project);

// Stores `text` as the correction of the transcript words at the source times
// `covered` of the media `assetID`: one word per covered time when the counts
// match; else the whole text on the first time and the others merged with
// empty text; blank text empties every covered word. A new fix replaces any
// fix within half a millisecond of its time; the media's fixes stay sorted.
void setCaptionText(Project& project, const Uuid& assetID, const std::vector<double>& covered,
                    const std::string& text);

// The words of a text, split at white space, without empty pieces.
std::vector<std::string> captionWords(const std::string& text);

}  // namespace qf
