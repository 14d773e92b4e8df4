/*
 * Lays out the request form of one agent: a heading with the ideas and history menus, the prompt
 * box, and a foot with the model chips, the plan note and the button. The menus and the box do not
 * know each other; a picked text is written to the agent, and the box picks it up from there.
 * Return in the box and a click on the button run the same go callback. Whether there is already
 * an edit decides the heading, the placeholder and the ideas, and setHasEdit() swaps those three
 * in place.
 */
#include "prompt/popover/prompt_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "prompt/popover/history_menu.h"
#include "prompt/popover/model_chips.h"
#include "prompt/popover/popover_parts.h"
#include "prompt/popover/prompt_box.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace AgentIdeas {

// Builds a new list on each call, in the order the sections appear: Improve, Create, Sound with an
// edit, and just Create, Sound without one, as there is nothing to improve yet. Each idea holds
// its label, its symbol name and the full request that replaces the typed text when it is picked.
std::vector<IdeaSection> sections(bool hasEdit) {
    std::vector<IdeaSection> out;
    if (hasEdit) {
        out.push_back(
            {"Improve",
             {{"Tighten it", "scissors",
               "Make this shorter so people keep watching: open on the strongest moment, cut the slow starts and ends "
               "of shots, and drop weak or repeated shots."},
              {"Cut to the beat", "metronome",
               "Recut this to the beat of the music: cuts on beats, the biggest moments on bar starts, and end on a "
               "bar."},
              {"Smooth it out", "wind",
               "Smooth this out: fix jumpy cuts, add a dissolve only where the scene changes, even out the sound, and "
               "fade in and out."},
              {"One look", "camera.filters",
               "Give it one consistent look: the same warm film grade on every shot, matched in brightness so it "
               "feels like one film."}}});
    }
    out.push_back(
        {"Create",
         {{"Story", "book",
           "Make the best story you can from this footage: a clear beginning, middle and end, the strongest moments "
           "where they land hardest, and shots left to breathe where it matters."},
          {"Highlight reel", "sparkles",
           "Make a 30 to 60 second highlight reel of the best moments, cut to the beat of the music, opening on the "
           "strongest shot and ending on a bar."},
          {"Timelapse", "timer",
           "Make a timelapse over the music: speed the footage up, cut out the dead space where nothing changes, keep "
           "the moments where something happens, and end on the strongest shot."},
          {"Vlog", "person.wave.2",
           "Make an engaging vlog, up to 8 minutes: hook in the first few seconds, keep the parts where someone is "
           "talking or something happens, cut pauses, retakes and repeats, and add short titles to mark each part."},
          {"Vertical reel", "iphone",
           "Make a fast, punchy 15 to 30 second vertical video for Reels and TikTok: 1080 by 1920, a hook in the "
           "first second, quick cuts on the beat."}}});
    out.push_back(
        {"Sound",
         {{"Find music", "magnifyingglass",
           "Find music that suits this video and add it to the timeline. Make sure the music is royalty free and does "
           "not require attribution."},
          {"Music and levels", "music.note",
           "Pick the best music in my Media for this edit, cut so the music and pictures land together, keep voices "
           "clear over it, and fade in and out."}}});
    return out;
}

}  // namespace AgentIdeas

namespace PromptFormText {

// The English text is also the key in the string table, so rewording it here without changing the
// table loses the translation and shows the English.
QString heading(bool hasEdit) {
    return PopoverLook::lookUp(hasEdit ? "What should change?" : "What should it make?");
}

// The lookup runs with %1 still in the text and the name is filled in afterwards. One table entry
// thus serves every agent; filling in the name first would give a key per agent.
QString placeholder(MagicAgent::Kind kind, bool hasEdit) {
    const QString name = MagicAgent::name(kind);
    if (hasEdit)
        return PopoverLook::lookUp("Describe what to change, or leave this empty and %1 will make the best video it can "
                               "from your Media.")
            .arg(name);
    return PopoverLook::lookUp("Describe the video you want, or leave this empty and %1 will make the best video it can "
                           "from the clips and music in your Media.")
        .arg(name);
}

QString planNote(MagicAgent::Kind kind) { return QStringLiteral("Uses your %1 plan").arg(MagicAgent::name(kind)); }

}  // namespace PromptFormText

// The model and agent are kept by reference, here or in the child widgets, and must outlive the
// form. go is copied into two callbacks and called without a check, so it must hold a function; an
// empty std::function would throw on the first Return or click.
PromptForm::PromptForm(EditorModel& model, MagicAgent& ai, MagicAgent::Kind kind, bool hasEdit,
                       std::function<void()> go, Defaults& defaults, const QString& home, QWidget* parent)
    : QWidget(parent), ai_(ai), kind_(kind), hasEdit_(hasEdit) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An idea or an earlier request replaces the typed text; nothing is sent.
    const auto use = [this](const QString& text) { ai_.setPrompt(text); };
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    heading_ = PopoverLook::heading(PromptFormText::heading(hasEdit), this);
    head->addWidget(heading_);
    // The stretch takes up the spare width, which keeps the heading at the left and the menus at
    // the right edge.
    head->addStretch(1);
    auto* menus = new QHBoxLayout;
    menus->setSpacing(5);
    ideas_ = new IdeasMenu(AgentIdeas::sections(hasEdit), use, this);
    history_ = new HistoryMenu(model, use, this);
    menus->addWidget(ideas_);
    menus->addWidget(history_);
    head->addLayout(menus);
    column->addLayout(head);
    column->addSpacing(8);

    box_ = new PromptBox(model, ai, PromptFormText::placeholder(kind, hasEdit), this);
    // The box has emptied or changed nothing when this runs: submitted() carries no text, and the
    // request is read from the agent.
    connect(box_, &PromptBox::submitted, this, [go] { go(); });
    column->addWidget(box_);
    column->addSpacing(11);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(5);
    auto* notes = new QVBoxLayout;
    notes->setSpacing(5);
    chips_ = new ModelChipsRow(kind, defaults, home, this);
    notes->addWidget(chips_, 0, Qt::AlignLeft);
    plan_ = new PlanNote(PromptFormText::planNote(kind), this);
    notes->addWidget(plan_, 0, Qt::AlignLeft);
    // The chips and the plan note are stacked in one column, so the button stands beside both of
    // them.
    foot->addLayout(notes);
    foot->addStretch(1);
    makeIt_ = new PillButton(QStringLiteral("Make it"), true, false, std::nullopt, [go] { go(); }, this);
    makeIt_->setObjectName("makeIt");
    foot->addWidget(makeIt_);
    column->addLayout(foot);
}

// Leaves the typed request alone, as only the wording around it depends on the edit. The early
// return spares rebuilding the ideas and measuring the box again when nothing changed. Anything
// new that depends on hasEdit in the constructor has to be updated here as well, or it keeps its
// first state.
void PromptForm::setHasEdit(bool hasEdit) {
    if (hasEdit == hasEdit_) return;
    hasEdit_ = hasEdit;
    heading_->setText(PromptFormText::heading(hasEdit));
    box_->setPlaceholder(PromptFormText::placeholder(kind_, hasEdit));
    ideas_->setSections(AgentIdeas::sections(hasEdit));
}

}  // namespace qf
