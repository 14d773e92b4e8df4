#pragma once

// Reading a typed Local request: keyword and pattern predicates, the media a
// request names or wants to see, and the recipe request through a language
// model checked against the request's own words. Every function is pure
// except applyMedia, which fills the recipe it is given.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "analysis/scene_tags.h"
#include "magic/local/local_recipe.h"
#include "magic/local/recipe_model.h"
#include "model/media_asset.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;

// The library as the media rules read it, prepared once per library change:
// each name's words and camera numbers and each scene keyword's words, stems
// and search aliases in lookup tables, so a request's words are looked up
// rather than compared with every item. Immutable once built; safe to share
// between threads.
class LibraryIndex {
public:
    using Shows = std::function<std::optional<SceneTags>(const Uuid&)>;

    LibraryIndex() = default;
    LibraryIndex(std::vector<MediaAsset> media, const Shows& shows);

    const std::vector<MediaAsset>& media() const { return media_; }
    // The items' names in library order, and the model's instructions that list them.
    const std::vector<std::string>& names() const { return names_; }
    const std::string& instructions() const { return instructions_; }
    // The item's scene keywords as they were when the index was built.
    const std::optional<SceneTags>& tags(std::size_t item) const { return tags_[item]; }
    std::optional<std::size_t> find(const Uuid& id) const;

    // Library order throughout.
    std::vector<std::size_t> named(const std::string& request) const;
    std::vector<std::size_t> showing(const std::vector<std::string>& words) const;
    std::map<Uuid, std::vector<double>> moments(const std::vector<std::string>& words,
                                                const std::vector<std::size_t>& items) const;
    // The tags of one item that a word matches (by SceneTags::matching's rule),
    // as indices into its tags, in stored order.
    std::vector<std::size_t> matching(std::size_t item, const std::string& word) const;

private:
    struct Hit {
        std::uint32_t item, tag;
        friend bool operator<(const Hit& a, const Hit& b) { return a.item != b.item ? a.item < b.item : a.tag < b.tag; }
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    std::vector<Hit> hits(const std::string& word) const;

    std::vector<MediaAsset> media_;
    std::vector<std::string> names_;
    std::string instructions_;
    std::vector<std::optional<SceneTags>> tags_;
    std::map<Uuid, std::size_t> byId_;
    // Names without their extension, lower-cased: each name's first word with
    // the lengths of the names it starts, and the names themselves; names not
    // starting with a letter or digit are compared one by one.
    std::map<QString, std::vector<qsizetype>, std::less<>> byFirstWord_;
    std::map<QString, std::vector<std::size_t>, std::less<>> byBase_;
    std::vector<std::size_t> oddNames_;
    std::vector<QString> bases_;
    // Camera numbers of three digits or more.
    std::map<QString, std::vector<std::size_t>, std::less<>> byNumber_;
    // Scene keywords: by each candidate word, its singular, and its stem.
    std::map<std::string, std::vector<Hit>> byWord_;
    std::map<std::string, std::vector<Hit>> byStem_;
};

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
    // The same over a library prepared beforehand.
    static LocalRecipe recipe(const std::string& request, const LibraryIndex& library, const std::set<Uuid>& pointed,
                              bool hasEdit, bool folder, const RecipeModel& model = RecipeModel::onDevice());
    // The recipe with every model setting the request's words don't support
    // reset, and cannotDo cleaned.
    static LocalRecipe checked(const LocalRecipe& recipe, const std::string& request);
    // The same with the request reader's reading of the request at hand (the
    // program's own model answers with it), so the request is read once.
    static LocalRecipe checked(const LocalRecipe& recipe, const std::string& request, const RecipeOut& reading);
    // None when the model can be used, else why not, as a sentence.
    static std::optional<std::string> unavailableReason(const RecipeModel& model = RecipeModel::onDevice());
    // What the model is told, with the library's file names.
    static std::string instructions(const std::vector<MediaAsset>& media);
};

}  // namespace qf
