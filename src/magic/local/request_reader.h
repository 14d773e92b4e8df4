#pragma once

// Reads a typed request into the seven recipe settings on this computer,
// from the request's own words: lengths written the ways people write them,
// pace, look, music and frame from everyday words, negations, the library
// files it names, and the parts of the request none of that covers. Pure and
// deterministic: no model, no files, no network.

#include <string>
#include <vector>

#include "magic/local/recipe_model.h"

namespace qf::RequestReader {

// The request read as settings within the recipe's guides.
RecipeOut read(const std::string& request, const std::vector<std::string>& mediaNames = {});

// Whether the request asks for the edit to be better in general ("make it
// pop", "polish it"), in words not negated.
bool asksImprovement(const std::string& request);

// Whether a word like "16:10" or "4:5" is a frame ratio rather than a clock
// time ("1:30").
bool isFrameRatio(const std::string& word);

// The library's file names as the recipe instructions list them. A name that
// itself holds ", " can't be told apart here: pass the names to read().
std::vector<std::string> mediaNames(const std::string& instructions);

// Whether the words ask for a look by a name none of the looks here answers
// ("sepia", "a vhs look"), not negated.
bool namesLookNotMade(const std::string& text);

// Whether the words say "cool" as the verb of the picture ("cool the colours", "cool down
// the shots", "cool everything off"): a wish for cooler colours, never praise.
bool coolsThePicture(const std::string& text);

// The length a request asks for, in whole seconds clamped to 0…900; 0 when
// it asks for none.
int seconds(const std::string& request);

}  // namespace qf::RequestReader
