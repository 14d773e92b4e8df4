#pragma once

// The one Magic show that may play at a time, and stopping all Magic work.
// A show registers itself while it plays; a show made from an outside app's
// live edits (one with a performer) always plays to its end.

namespace qf {

class MagicShow {
public:
    virtual ~MagicShow();

    // The show now playing, if any.
    static MagicShow* current();
    static void setCurrent(MagicShow* show);
    // Counts stops: a run compares the number it started under.
    static int runID();

    // Stops the show without a performer, the agent run, the local run and
    // the thinking overlay (Escape, the Magic button while working).
    static void stopAll();

    virtual bool hasPerformer() const = 0;
    // Ends the show at once, putting the project back as it was.
    virtual void abort() = 0;
};

}  // namespace qf
