#pragma once

// The inspector's writes to the project, apart from its widgets: the one-step
// and live clip edits every section uses, the section menus (copy, paste,
// reset, remove), the add-effect menu, the effect sections' eyes and menus,
// and the Playback section's speed, ramp and volume edits.
//
// Every clip edit passes its ids through the unlocked set first: a clip on a
// locked track is never changed from the inspector.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "ui/inspector/inspector_logic.h"

namespace qf {
class EditorModel;
}

namespace qf::inspector {

using Action = std::function<void()>;

// A section's options menu. An empty action is an entry not offered.
struct SectionMenu {
    Action copy{};
    Action paste{};
    bool copyable = true;
    Action reset{};
    bool resettable = false;
    Action remove{};
};

// One entry of a menu as shown: a separator, a titled entry, a group
// heading, or a submenu (an entry with children).
struct MenuEntry {
    QString title{};
    bool enabled = true;
    bool separator = false;
    Action action{};
    bool checked = false;
    bool heading = false;
    std::vector<MenuEntry> children{};
};
// The entry with this title, looked for in submenus too; null when none.
const MenuEntry* findEntry(const std::vector<MenuEntry>& entries, const QString& title);
std::vector<MenuEntry> menuEntries(const QString& title, const SectionMenu& menu);

// The add-effect button's record.
struct AddEffectMenu {
    Action grade{};
    Action hueSaturation{};
    Action levels{};
    Action mask{};
    Action smartMask{};
    Action greenScreen{};
    Action voiceIsolation{};
    std::vector<std::pair<QString, Action>> pastes{};
    // Shown when one of its seven actions is there or it has pastes.
    bool shown() const;
};
std::vector<MenuEntry> menuEntries(const AddEffectMenu& menu);

// One effect section of the colour page or of the others.
struct EffectSection {
    QString title;
    std::vector<Clip> carriers;
    std::set<Uuid> ids;
    Clip first;
    bool on = true;  // first's record is on
    SectionMenu menu;
    Action eye;
};

class InspectorEdits {
public:
    explicit InspectorEdits(EditorModel& model);
    EditorModel& model() { return model_; }

    // ---- view state shared with the widgets ----
    HueSaturation::Range hueRange = HueSaturation::Range::master;
    std::optional<std::vector<Clip>> speedOrigin;
    std::optional<std::vector<Clip>> rampOrigin;
    std::optional<double> rampPlayhead;
    // Where the viewer goes back to after a zoom or pan graph drag previewed other times.
    std::optional<double> zoomPlayhead;
    // Asked to scroll a section to the top; set by the actions that fill one.
    std::function<void(const QString&)> onReveal;

    // ---- the edit paths ----
    // One undo step applying `change` to the unlocked clips of `ids`, in project order.
    void effect(const std::set<Uuid>& ids, const ClipChange& change);
    // The same as a live change, committed by `commit`.
    void liveEffect(const std::set<Uuid>& ids, const ClipChange& change);
    // A colour well's change: live, committed 0.8 s after the last one.
    void settlingEffect(const std::set<Uuid>& ids, const ClipChange& change);
    void commit();
    // Opens the section titled so (its collapsed flag stored false).
    void openSection(const QString& title);
    void reveal(const QString& title);
    // Whether the section's collapsed flag says so; `fallback` when it is missing or not a Boolean.
    bool collapsed(const QString& title, bool fallback) const;
    void setCollapsed(const QString& title, bool collapsed);

    // ---- menus ----
    SectionMenu sectionMenu(const std::string& key, const std::optional<Clip>& source, const std::vector<Clip>& targets,
                            const std::function<void(Clip&, const Clip&)>& apply, bool resettable, Action reset,
                            Action remove);
    AddEffectMenu addEffectMenu(const std::vector<Clip>& visual, const std::vector<Clip>& sound, EditorPage page);

    // ---- sections ----
    // The effect sections of a page, top to bottom, each with at least one carrier.
    std::vector<EffectSection> effectSections(const std::vector<Clip>& clips, EditorPage page);
    // The "Color" section's eye, menu and whether the eye is on.
    struct ColorSection {
        bool on = true;
        ColorGrade shown;
        SectionMenu menu;
        Action eye;
    };
    ColorSection colorSection(const std::vector<Clip>& clips);
    struct VoiceSection {
        std::vector<Clip> carriers;
        std::set<Uuid> ids;
        VoiceIsolation first;
        SectionMenu menu;
        Action eye;
    };
    std::optional<VoiceSection> voiceIsolationSection(const std::vector<Clip>& audio);
    SectionMenu solidMenu(const Clip& clip);
    SectionMenu transformMenu(const std::vector<Clip>& clips);
    SectionMenu titlePositionMenu(const Clip& clip);
    SectionMenu fadeMenu(const QString& name, const std::vector<Clip>& clips);
    SectionMenu textMenu(const Clip& clip);
    // `selected` is every clip the inspector shows; `reset` is given while the section is marked.
    SectionMenu playbackMenu(const std::vector<Clip>& selected, const std::vector<Clip>& sourced,
                             const std::vector<Clip>& audio, Action reset);

    // ---- Playback rows ----
    void setVolume(const std::vector<Clip>& audio, double value);
    void beginSpeed();
    void applySpeed(double factor, const std::set<Uuid>& ids);
    void speedChanged(double percent, const std::set<Uuid>& ids);
    void endSpeed();
    void toggleRamp(const Clip& clip, const std::set<Uuid>& ids);
    // The speed-ramp graph of the clip `graph`: a drag begins, each shape it
    // reports (with the dragged handle's place in the source, 0 … 1), the
    // drag's end, and the final shape.
    struct RampShape {
        double mid = 1;
        double p1 = 0, p2 = 0, p3 = 1, p4 = 1;
        double start = 1, end = 1;
    };
    void rampBegan();
    void rampChanged(const RampShape& shape, std::optional<double> position, const Uuid& graph,
                     const std::set<Uuid>& ids);
    void rampEnded();
    void rampFinal(const RampShape& shape, const std::set<Uuid>& ids);

    // ---- other rows ----
    // The transform of every clip of `ids`, changed and stored (none for the identity).
    void updateTransform(const std::set<Uuid>& ids, const std::function<void(ClipTransform&)>& change);
    // A title's text style, changed live and committed 0.8 s after the last change.
    void updateText(const Uuid& id, const std::function<void(TextStyle&)>& change);
    // Refuses sizes outside 16 … 8192; the reason when refused.
    std::optional<QString> typeSequenceSize(int width, int height);
    // The mask's subject row: back to a plain shape (its analysis stopped),
    // invert, and cut out / colour only.
    void maskShape(const std::set<Uuid>& ids);
    void maskFlip(const std::set<Uuid>& ids);
    void maskMode(const std::set<Uuid>& ids);

private:
    // The subjects the masks of `ids` follow; after an edit dropped some,
    // `stopUnfollowed` stops the analyses of those no mask follows any more.
    std::set<Uuid> subjectsOf(const std::set<Uuid>& ids) const;
    void stopUnfollowed(std::set<Uuid> subjects);
    std::set<Uuid> unlockedOf(const std::set<Uuid>& ids) const;
    std::set<Uuid> speedTargets(const std::set<Uuid>& ids) const;

    EditorModel& model_;
};

}  // namespace qf::inspector
