#pragma once

// The lines the analysis scenarios write, made from what the analyses gave,
// so their formats can be checked without running the analyses.

#include <optional>
#include <string>

#include <QString>

#include "analysis/scene_tags.h"
#include "speech/transcripts.h"

namespace qf::scenarios {

// "SCRUB <name> <ready>/101 frames ready, <ms> ms each" for 101 calls taking `seconds` in all.
QString stripLine(const QString& name, int ready, double seconds);
// The two "SCENES" lines, joined by a newline (one write): the kept tags with
// their confidences, "-" when no frame could be read, then every label.
QString scenesLines(const std::optional<SceneTags>& kept, const std::string& all);
// "TRANSCRIBE <s>s [<language>] <words>", each word "start-end text", joined
// by " | "; language "-" and words "nil" when nothing was transcribed.
QString transcribeLine(const Transcripts::Heard& heard, double seconds);

}  // namespace qf::scenarios
