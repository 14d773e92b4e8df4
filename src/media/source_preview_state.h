#pragma once

// The library's hover preview in the viewer: a library item shown at a wanted
// time while the pointer rests on it.

#include <optional>

#include <QObject>
#include <QPointer>

#include "platform/core/uuid.h"

namespace qf {

// What the preview needs of the playback engine: ending the composed scrub
// frames so the player's own picture returns. The engine implements it.
class PreviewScreen {
public:
    virtual ~PreviewScreen() = default;
    virtual void endScrubFrames() = 0;
};

class SourcePreviewState : public QObject {
    Q_OBJECT
public:
    SourcePreviewState() = default;

    // Set once by the editor model right after construction; not owned.
    PreviewScreen* engine = nullptr;

    std::optional<Uuid> shown() const { return shown_; }
    std::optional<double> wanted() const { return wanted_; }
    bool showingStill() const { return showingStill_; }

    // Ends the hover preview: forgets the wanted time, gives the viewer back
    // to the player when the preview's still was on screen, and clears the
    // shown item (publishing only when one was shown).
    virtual void clear();

signals:
    void shownChanged();

protected:
    std::optional<Uuid> shown_;
    std::optional<double> wanted_;
    bool showingStill_ = false;
};

}  // namespace qf
