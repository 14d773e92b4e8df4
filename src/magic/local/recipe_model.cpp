#include "magic/local/recipe_model.h"

#include <stdexcept>

namespace qf {

namespace {

class NoRecipeModel final : public RecipeModel {
public:
    std::optional<Reason> unavailability() const override { return Reason::other; }
    RecipeOut fill(const std::string&, const std::string&) const override {
        throw std::runtime_error("There is no on-device language model.");
    }
};

}  // namespace

const RecipeModel& RecipeModel::onDevice() {
    static const NoRecipeModel model;
    return model;
}

}  // namespace qf
