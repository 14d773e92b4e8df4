#pragma once

// The "thinking" overlay that covers the editor window while Magic works out
// a request: at most one is up at a time. The overlay itself draws over the
// editor; this is what the rest of the program reaches it through: the MCP
// handler follows an agent's tool calls with it, and stopping Magic ends it.

#include <functional>

namespace qf {

struct Project;
class Uuid;

class MagicThinking {
public:
    // In order: a later stage never goes back to an earlier one.
    enum class Stage { looking = 0, analyzing = 1, thinking = 2 };

    virtual ~MagicThinking();

    // The overlay of the work in progress, if any.
    static MagicThinking* current();
    static void setCurrent(MagicThinking* overlay);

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
};

}  // namespace qf
