/*
 * Answers a recipe request by matching its words against the request reader's phrase tables; both
 * ways of asking end in the same read and differ only in where the library's names come from.
 */
#include "magic/local/recipe_model.h"

#include "magic/local/request_reader.h"

namespace qf {

namespace {

// Reads the request on this computer with the request reader; always there.
class ReaderRecipeModel final : public RecipeModel {
public:
    std::optional<Reason> unavailability() const override { return std::nullopt; }
    RecipeOut fill(const std::string& instructions, const std::string& request) const override {
        // The names are cut out of the instructions' fixed sentence at each ", ", so "a, b.mp4"
        // arrives as two names; instructions without that sentence give none.
        return RequestReader::read(request, RequestReader::mediaNames(instructions));
    }
    RecipeOut fillNamed(const std::string&, const std::string& request,
                        const std::vector<std::string>& names) const override {
        return RequestReader::read(request, names);
    }
};

}  // namespace

const RecipeModel& RecipeModel::onDevice() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const ReaderRecipeModel model;
    return model;
}

}  // namespace qf
