#pragma once

// The one Magic show that may play at a time, and stopping all Magic work.
// A show registers itself while it plays; a show made from an outside app's
// live edits (one with a performer) always plays to its end.
//
// The show itself (cursors, cards, marks, the clock) lives in magic/show;
// `play` and `perform` are defined there, so whatever calls them links it.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>

#include "magic/core/magic_plan.h"

namespace qf {

class Defaults;
class EditorModel;
struct LocalRecipe;

class MagicShow {
public:
    // An outside app whose live edits are shown with its own cursor.
    struct Performer {
        QString name;                   // the app's display name
        QColor color;                   // its cursor's colour
        std::optional<QPointF> start;   // where its cursor is parked now (window coordinates)
        // Called once when the edits have been shown, with where the cursor ended.
        std::function<void(std::optional<QPointF>)> done;
    };

    virtual ~MagicShow();

    // The show now playing, if any.
    static MagicShow* current();
    static void setCurrent(MagicShow* show);
    // Counts stops: a run compares the number it started under.
    static int runID();

    // Stops the show without a performer, the agent run, the local run and
    // the thinking overlay (Escape, the Magic button while working).
    static void stopAll();
    // Once the app is certain to quit, before its tabs are written: an
    // outside app's show lands whole at once (it jumps to its end, as after
    // a click), then everything else is stopped as stopAll does, so no tab
    // holds a show's frame part way through its moves and no agent program
    // is left working for an app that is going.
    static void endForQuit();
    // While the app asks whether it may quit (`ask`, the tabs' questions):
    // an outside app's show lands whole at once, as at a quit; the show of
    // the user's own run holds still, its tab back as it was before it, so
    // a save the questions make keeps the project before the show, as the
    // quit would; and no show starts playing and no outside app's edit is
    // made until the questions are answered. Gives `ask`'s answer; after a
    // no, a held show plays on from where it stood and the waiting turns go
    // on their next look.
    static bool askingToQuit(const std::function<bool()>& ask);
    // True while the app asks whether it may quit.
    static bool quitAsked();

    // The local Magic run: chooses media and a song, analyses them under the
    // thinking overlay, plans a new cut or an improvement from the recipe and
    // plays it (or applies it at once with showing the work off). Returns at
    // once; refused without a trace while a show plays, Magic is busy or no
    // timeline is on screen. `done`, when given, gets a note and whether an
    // edit was made, at most once, never after a stop. With `fromMouse` the
    // pointer's place in the window is offered to the show.
    static void start(EditorModel& model, bool fromMouse, const LocalRecipe& recipe,
                      std::function<void(QString, bool)> done);

    // Plays the plan into the editor's timeline (or, with showing the work
    // switched off, applies it at once). False when it was refused: a show
    // plays, the plan has no tasks or no timeline is on screen; then nothing
    // changed and `done` is never called. `done` runs 0.35 s after the show
    // finished, never after a stop.
    static bool play(EditorModel& model, const MagicPlan& plan, std::function<void()> done);
    // Shows an outside app's live edits with its cursor once it is their turn
    // (`whenFree`); applies them at once when no timeline is on screen. The
    // performer's `done` is called exactly once (with no point when the
    // model went before their turn came).
    static void perform(EditorModel& model, std::vector<MagicEdit> edits, Performer performer);

    // Runs `turn` once no Magic show plays and no Magic run is in progress,
    // after every turn asked for before it: at once when nothing plays and
    // nobody waits, else from a queue checked every 50 ms and whenever a show
    // ends. A show rebuilds the project from its start on every frame and
    // commits that, so whatever an outside app changes in the project or its
    // history goes through here and is never made under a show and lost.
    // A turn that starts a show holds the turns behind it back until that
    // show ends; one that asks for another turn while it runs gets it at once.
    // `turn` is given the model, or null when the model went while it waited.
    static void whenFree(EditorModel& model, std::function<void(EditorModel*)> turn);
    // True when no show plays, no Magic run is in progress and the app is
    // not asking whether it may quit.
    static bool free();
    // Serves the turns that can go now (a show that ends calls it).
    static void serveTurns();
    // The whole plan as one undoable step, in task order.
    static void applyAtOnce(EditorModel& model, const MagicPlan& plan);
    // Zooms and scrolls the timeline so the plan's result fits (never less
    // than 4 s); returns the pixels per second it ended at.
    static double fit(EditorModel& model, const MagicPlan& plan);
    // The "magicShowWork" setting: show the work (true when absent).
    static bool animated(const Defaults& defaults);

    virtual bool hasPerformer() const = 0;
    // Ends the show at once, putting the project back as it was.
    virtual void abort() = 0;
    // Ends the show at once with its whole edit committed, as at its end.
    virtual void complete() = 0;
    // Holds the show where it stands, its tab back as it was before the
    // show, for as long as the app asks whether it may quit.
    virtual void holdStill() {}
};

}  // namespace qf
