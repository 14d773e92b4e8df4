#pragma once

// What the recipe request asks of a model that reads a request into
// settings, and the program's own one. This platform has no on-device
// language model and the program downloads none; the program's model is the
// request reader (request_reader.h), which reads the request's own words on
// this computer and is always available. Tests can put a scripted model in
// its place.

#include <optional>
#include <string>
#include <vector>

namespace qf {

// The seven settings a model fills from a request, within these guides:
// seconds 0…900 (0 when no length is given); pace "unchanged", "calm",
// "fast"; look "unchanged", "none" or a built-in look name; music
// "unchanged", "off", "add"; frame "unchanged", "vertical", "horizontal",
// "square"; cannotDo free words; mediaAction "unchanged", "only", "remove".
struct RecipeOut {
    int seconds = 0;
    std::string pace = "unchanged";
    std::string look = "unchanged";
    std::string music = "unchanged";
    std::string frame = "unchanged";
    std::string cannotDo{};
    std::string mediaAction = "unchanged";

    friend bool operator==(const RecipeOut&, const RecipeOut&) = default;
};

class RecipeModel {
public:
    // Why a model can't be used; each kind has its own sentence for the user.
    enum class Reason { systemTooOld, notEnabled, notReady, other };

    virtual ~RecipeModel() = default;
    // None when the model can be used.
    virtual std::optional<Reason> unavailability() const = 0;
    // Answers one request under the given instructions; a fresh session each
    // call. Throws std::exception (its what() says why) when it can't.
    virtual RecipeOut fill(const std::string& instructions, const std::string& request) const = 0;
    // The same with the library's names as a list, for a model that reads
    // them whole (a name may itself hold ", "); others read the instructions.
    virtual RecipeOut fillNamed(const std::string& instructions, const std::string& request,
                                const std::vector<std::string>& names) const {
        (void)names;
        return fill(instructions, request);
    }

    // The program's model: the request reader, always available.
    static const RecipeModel& onDevice();
};

}  // namespace qf
