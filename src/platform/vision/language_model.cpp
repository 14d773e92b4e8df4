/*
 * Answers with fixed values: both checks return false, and respond() ignores its arguments and
 * returns nullopt.
 */
#include "platform/vision/language_model.h"

namespace qf::vision {

bool SystemLanguageModel::available() { return false; }

bool SystemLanguageModel::acceptsImages() { return false; }

std::optional<std::string> SystemLanguageModel::respond(const std::string&, const std::string&, const ImageView&) {
    return std::nullopt;
}

}  // namespace qf::vision
