#pragma once

// What Local says when it leaves a request as it was: each asked part it
// can't do named back in the request's own words, a request in another
// language told that Local reads English, and never a bare "nothing to do"
// for a request that asked something. Pure functions of the request and the
// recipe's cannotDo.

#include <QString>

#include <string>

namespace qf::LocalMagic {

// Between the pieces of a list of what was not done that the reader made,
// where a piece may hold commas of its own ("make it fill the frame, please").
inline constexpr char16_t kPieceBreak = u'\x1f';

// Whether a piece of a request reads as an ask: it starts with a verb ("fly
// a drone", "blur the faces"), not with a thing ("the dog").
bool readsAsAsk(const std::string& piece);

// Whether the request reads as English; requests without letters do too.
bool readsAsEnglish(const std::string& request);

// Whether a request put as a question asks for a change ("could you make it warmer?",
// "would it be possible to add a title?") rather than for an answer ("could you tell me how
// long it is?", "what song is this?").
bool asksForAChange(const std::string& request);

// "add sound effects, slow motion" → "add sound effects or do “slow motion”":
// pieces that start with a verb stand as they are, others are quoted.
QString undoneAsks(const std::string& cannotDo);

// The sentence that follows the note of an edit made without some of what
// was asked: " Local can't add a lens flare."; empty when nothing was left out.
// A piece that asks back ("Which one: @a or @b?") stands as it is.
QString leftOutSentence(const std::string& cannotDo);

// The note for a request that asks for no change: it only says how the video is or that
// something in it is liked ("the beach is such a calm moment").
QString saidNote(const std::string& request);

// The whole note for a request Local leaves as it was.
QString refusalNote(const std::string& request, const std::string& cannotDo);

}  // namespace qf::LocalMagic
