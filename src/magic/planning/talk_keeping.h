#pragma once

// Keeping what is said whole when a planner trims a shot: the stretches of
// talking in a shot's media, and the part of a talking shot to keep for a
// wanted length, which starts before its first word and ends in a pause
// between sentences. Internal to the planning library.

#include <optional>
#include <utility>
#include <vector>

namespace qf {

// (start, end) seconds into a media file, in time order.
using SpokenWords = std::vector<std::pair<double, double>>;

// Words closer than this belong to one passage: a cut never falls between them.
inline constexpr double kPassageGap = 0.45;
// What stays before a passage's first word and after its last.
inline constexpr double kTalkLead = 0.12;
inline constexpr double kTalkTail = 0.2;

// The passages of talking: runs of words less than the passage gap apart.
std::vector<std::pair<double, double>> passagesOf(const SpokenWords& words);

// The part of a talking shot to keep, in source seconds.
struct TalkCut {
    double head = 0;
    double end = 0;
    bool whole = true;  // every passage of the shot is kept
};

// For a shot playing source seconds [lo, hi] that may range over [from, to]
// of its media: the stretch of about `wanted` source seconds to keep, never
// less than all the talking when `whole`. It holds every passage when
// `wanted` allows (moved earlier when needed to
// stay inside [from, to]); otherwise it starts before the first passage and
// ends after the passage whose end comes nearest the wanted length, or in the
// pause after the nearest word when no passage ends near it. None
// when no word is said in [lo, hi].
std::optional<TalkCut> talkCut(double lo, double hi, double from, double to, const SpokenWords& words, double wanted,
                               bool whole);

// The stretch nearest [head, end] in length, between `shortest` and
// `longest`, whose ends lie in pauses between sentences: each end moves out
// to take in the passage it cuts into, or in to leave it out, within [from,
// to]. None when no such stretch exists. `words` in time order.
std::optional<std::pair<double, double>> sentenceStretch(double head, double end, double from, double to,
                                                         const SpokenWords& words, double shortest, double longest);

}  // namespace qf
