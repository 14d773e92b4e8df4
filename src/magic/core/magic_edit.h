#pragma once

// The one vocabulary of scripted edits. The MCP tools, the planners and the
// agent's draft express every change as MagicEdit values, and the show plays
// them frame by frame: `apply` takes a progress so a half-done edit can be
// drawn, and everyone else applies it whole with 1.
//
// Edits are never compared or saved: `change` carries a function.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/project.h"

namespace qf {

// The three grade controls a `grade` edit can set.
enum class MagicGradeKey { exposure, contrast, saturation };

struct MagicGradeRange {
    double lower = 0;
    double upper = 0;
};

inline constexpr std::array<MagicGradeKey, 3> kMagicGradeKeys{MagicGradeKey::exposure, MagicGradeKey::contrast,
                                                              MagicGradeKey::saturation};
// Callers bound values with it and the show draws its knobs over it.
MagicGradeRange range(MagicGradeKey key);

class MagicEdit {
public:
    // The cases, in declaration order; `kind()` gives the one an edit holds.
    struct Place {
        std::vector<Clip> clips;
        std::optional<Uuid> asset;  // not used by apply
    };
    struct TrimHead {
        std::vector<Uuid> ids;
        double from = 0;
        double to = 0;
    };
    struct TrimTail {
        std::vector<Uuid> ids;
        double from = 0;
        double to = 0;
    };
    struct Move {
        std::vector<Uuid> ids;
        double from = 0;  // the lead clip's start before
        double to = 0;    // and after
        std::map<Uuid, Uuid> tracks;  // clip id → new track id
    };
    struct Blade {
        std::vector<Uuid> ids;
        double at = 0;
        std::map<Uuid, Uuid> pieces;  // clip id → id of the new right-hand piece
        std::optional<Uuid> link;     // link id of the right-hand pieces of linked clips
    };
    struct Remove {
        std::vector<Uuid> ids;
        bool ripple = false;
    };
    struct Change {
        std::optional<Uuid> clip;  // none for a project-wide change
        std::string label;
        std::function<void(Project&)> change;
    };
    struct Type {
        Uuid clip;
        std::string text;
    };
    struct Gain {
        Uuid clip;
        double from = 0;
        double to = 0;
    };
    struct FadeIn {
        Uuid clip;
        double to = 0;
    };
    struct FadeOut {
        Uuid clip;
        double to = 0;
    };
    struct Look {
        Uuid clip;
        std::string name;
    };
    struct Grade {
        Uuid clip;
        MagicGradeKey key = MagicGradeKey::exposure;
        double to = 0;
    };
    struct SetTransition {
        Uuid clip;
        Transition transition;
    };

    enum class Kind {
        place, trimHead, trimTail, move, blade, remove, change, type, gain, fadeIn, fadeOut, look, grade, transition
    };
    using Value = std::variant<Place, TrimHead, TrimTail, Move, Blade, Remove, Change, Type, Gain, FadeIn, FadeOut,
                               Look, Grade, SetTransition>;

    explicit MagicEdit(Value value) : value_(std::move(value)) {}

    static MagicEdit place(std::vector<Clip> clips, std::optional<Uuid> asset) {
        return MagicEdit(Place{std::move(clips), asset});
    }
    static MagicEdit trimHead(std::vector<Uuid> ids, double from, double to) { return MagicEdit(TrimHead{std::move(ids), from, to}); }
    static MagicEdit trimTail(std::vector<Uuid> ids, double from, double to) { return MagicEdit(TrimTail{std::move(ids), from, to}); }
    static MagicEdit move(std::vector<Uuid> ids, double from, double to, std::map<Uuid, Uuid> tracks = {}) {
        return MagicEdit(Move{std::move(ids), from, to, std::move(tracks)});
    }
    static MagicEdit blade(std::vector<Uuid> ids, double at, std::map<Uuid, Uuid> pieces, std::optional<Uuid> link) {
        return MagicEdit(Blade{std::move(ids), at, std::move(pieces), link});
    }
    static MagicEdit remove(std::vector<Uuid> ids, bool ripple) { return MagicEdit(Remove{std::move(ids), ripple}); }
    static MagicEdit change(std::optional<Uuid> clip, std::string label, std::function<void(Project&)> change) {
        return MagicEdit(Change{clip, std::move(label), std::move(change)});
    }
    static MagicEdit type(const Uuid& clip, std::string text) { return MagicEdit(Type{clip, std::move(text)}); }
    static MagicEdit gain(const Uuid& clip, double from, double to) { return MagicEdit(Gain{clip, from, to}); }
    static MagicEdit fadeIn(const Uuid& clip, double to) { return MagicEdit(FadeIn{clip, to}); }
    static MagicEdit fadeOut(const Uuid& clip, double to) { return MagicEdit(FadeOut{clip, to}); }
    static MagicEdit look(const Uuid& clip, std::string name) { return MagicEdit(Look{clip, std::move(name)}); }
    static MagicEdit grade(const Uuid& clip, MagicGradeKey key, double to) { return MagicEdit(Grade{clip, key, to}); }
    static MagicEdit transition(const Uuid& clip, Transition t) { return MagicEdit(SetTransition{clip, t}); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    const Value& value() const { return value_; }
    // The case's values when the edit is that case, else null.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value_);
    }

    // Changes the project as far as progress p (0 not started, 1 done; values
    // outside are clamped). Pure on the value handed in; never fails: ids
    // without a clip are skipped.
    void apply(Project& project, double p) const;
    // The show's card text; only `type` depends on p: the text typed so far,
    // with "|" while typing, and of a long text only its last 120 bytes
    // after "…".
    std::string label(double p) const;
    // The clips the edit touches, in the edit's own order.
    std::vector<Uuid> clipIDs() const;
    // Seconds the show spends performing the edit.
    double performTime() const;

private:
    Value value_;
};

// In-out cubic easing: 4u³ below 0.5, 1 − (2 − 2u)³ ÷ 2 up to 1, clamped.
double easeInOut(double u);
// The first `count` user-perceived characters of the text.
std::string firstCharacters(const std::string& text, std::size_t count);

}  // namespace qf
