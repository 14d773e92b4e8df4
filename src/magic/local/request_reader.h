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

// The library's file names as the recipe instructions list them.
std::vector<std::string> mediaNames(const std::string& instructions);

// The length a request asks for, in whole seconds clamped to 0…900; 0 when
// it asks for none.
int seconds(const std::string& request);

}  // namespace qf::RequestReader
