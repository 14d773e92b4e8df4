#pragma once

// Reading a typed Local request: keyword and pattern predicates, the media a
// request names or wants to see, and the recipe request through a language
// model checked against the request's own words. Every function is pure
// except applyMedia, which fills the recipe it is given.

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/scene_tags.h"
#include "magic/local/local_recipe.h"
#include "magic/local/recipe_model.h"
#include "model/media_asset.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;

struct LocalBrain {
    // The recipe request's error; `message` is the sentence shown to the user.
    struct Failure : std::exception {
        std::string message;
        explicit Failure(std::string m) : message(std::move(m)) {}
        const char* what() const noexcept override { return message.c_str(); }
    };

    // The scene keywords of a library item; none while it has none yet.
    using Shows = std::function<std::optional<SceneTags>(const Uuid&)>;

    // Phrase rules. Each takes the request as typed.
    static std::optional<std::string> quotedWords(const std::string& request);
    static std::optional<std::string> titleAsked(const std::string& request);
    static bool wantsLibrary(const std::string& request);
    static std::optional<double> speed(const std::string& request);
    static bool wantsEvery(const std::string& request);
    static std::optional<int> shotCount(const std::string& request);
    static bool isGeneral(const std::string& request);
    static bool asksJudgement(const std::string& request);
    static bool wantsSoundEffects(const std::string& request);
    static bool wantsLevels(const std::string& request);
    // Words that never count as things a request asks to see.
    static const std::set<std::string>& notThings();

    // Media named and shown.
    static std::vector<MediaAsset> named(const std::string& request, const std::vector<MediaAsset>& media);
    static std::vector<MediaAsset> showing(const std::vector<std::string>& words, const std::vector<MediaAsset>& media,
                                           const Shows& shows);
    static std::string askedPhrase(const std::string& request, const std::vector<std::string>& matched);
    static std::map<Uuid, std::vector<double>> moments(const std::vector<std::string>& words,
                                                       const std::vector<MediaAsset>& media, const Shows& shows);
    static void applyMedia(LocalRecipe& recipe, const std::vector<MediaAsset>& named, const std::string& action,
                           const std::string& request, const std::set<Uuid>& pointed, bool hasEdit, bool folder);
    static std::vector<MediaAsset> soundEffects(const Project& project);

    // The recipe request. Blocks on the model's answer, so callers run it off
    // the main loop. Throws Failure.
    static LocalRecipe recipe(const std::string& request, const std::vector<MediaAsset>& media,
                              const std::set<Uuid>& pointed, bool hasEdit, bool folder, const Shows& shows,
                              const RecipeModel& model = RecipeModel::onDevice());
    // The recipe with every model setting the request's words don't support
    // reset, and cannotDo cleaned.
    static LocalRecipe checked(const LocalRecipe& recipe, const std::string& request);
    // None when the model can be used, else why not, as a sentence.
    static std::optional<std::string> unavailableReason(const RecipeModel& model = RecipeModel::onDevice());
    // What the model is told, with the library's file names.
    static std::string instructions(const std::vector<MediaAsset>& media);
};

}  // namespace qf
