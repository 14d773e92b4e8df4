#pragma once

// The "thinking" overlay that covers the editor window while Magic works out
// a request: at most one is up at a time, and at most one more may still be
// fading after it handed over to the show. The overlay itself draws over the
// editor (magic/show); this is what the rest of the program reaches it
// through: the MCP handler follows an agent's tool calls with it, the local
// run drives it, and stopping Magic ends it.

#include <functional>
#include <optional>
#include <set>

#include "platform/core/uuid.h"

class QColor;
class QString;

namespace qf {

struct Project;
class EditorModel;

class MagicThinking {
public:
    // In order: a later stage never goes back to an earlier one.
    enum class Stage { looking = 0, analyzing = 1, thinking = 2 };

    virtual ~MagicThinking();

    // The overlay of the work in progress, if any.
    static MagicThinking* current();
    static void setCurrent(MagicThinking* overlay);
    // The overlay last handed over to a show, fading while its ghosts land.
    static MagicThinking* leaving();
    static void setLeaving(MagicThinking* overlay);

    // Puts up a new current overlay over the editor window of the front
    // timeline, removing the current and the leaving one at once. None when
    // showing the work is switched off or that window is missing or hidden.
    // `name` is who works ("Local", an agent's name), `color` tints its dots.
    // Defined with the overlay in magic/show: whatever calls it links that.
    static MagicThinking* begin(EditorModel& model, const QString& name, const QColor& color);

    // True once it is fading out or has a completion waiting.
    virtual bool ending() const = 0;
    // Fades out and goes; `then` runs when it has gone.
    virtual void end(std::function<void()> then) = 0;

    // What an agent's tool calls show on it.
    virtual void look() = 0;
    virtual void focus(const Uuid& asset) = 0;
    virtual void advance(Stage to) = 0;
    // Ghost clips of the edit being worked out.
    virtual void plan(const Project& project) = 0;

    // Scans the clips, library tiles and viewer of the media about to be
    // analysed (all media when none are given).
    virtual void analyze(const std::optional<std::set<Uuid>>& /*assets*/) {}
    // Seconds until the last ghost clip has finished drawing.
    virtual double secondsUntilDrawn() const { return 0.7; }
    // Fades out for the show, leaving each ghost until its real clip lands.
    virtual void handOver() {}
};

}  // namespace qf
