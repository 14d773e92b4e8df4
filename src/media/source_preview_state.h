#pragma once

// The library's hover preview in the viewer: a library item shown at the
// time under the pointer, first from the scrub cache through the playback
// engine when a timeline is loaded, else as a sharp frame from the media
// store, one request at a time for the newest time asked for.

#include <optional>
#include <string>

#include <QObject>

#include "model/media_asset.h"
#include "platform/av/video_frame.h"

namespace qf {

class MediaStore;

// What the preview needs of the viewer's playback engine. The engine fills
// it; the defaults stand for an engine that shows nothing.
class PreviewScreen {
public:
    virtual ~PreviewScreen() = default;
    // Stops showing composed scrub frames (and a shown still).
    virtual void endScrubFrames() = 0;
    // The loaded timeline's length in seconds; 0 when none.
    virtual double timelineDuration() const { return 0; }
    // Shows `picture` in place of the player's frame: turned upright by the
    // orientation, fitted into the render size over black, as the scrub
    // picture at `time`. Nothing happens for an empty picture.
    virtual void showStill(const av::FramePtr& picture, int orientation, double time);

    bool stillShowing = false;       // a still is on screen
    bool restorePlayerFrame = false;  // the viewer must return to the player's own frame
};

class SourcePreviewState : public QObject {
    Q_OBJECT
public:
    struct Current {
        MediaAsset asset{};
        double time = 0;                    // source seconds within the asset
        av::FramePtr image{};               // the sharp frame once fetched
        std::optional<std::string> note{};  // none for the hover itself
    };

    SourcePreviewState() = default;

    // Set by the editor model when it makes both, cleared before the engine
    // goes; not owned.
    PreviewScreen* engine = nullptr;

    const std::optional<Current>& current() const { return current_; }
    // Written also by the trim readout and the Magic show's flash (with a note).
    void setCurrent(std::optional<Current> current);
    bool drawing() const { return drawing_; }
    bool fetching() const { return fetching_; }
    std::optional<double> wanted() const { return wanted_; }

    // The pointer rests on `asset` at `time` (kept within 0 and its length
    // by the caller).
    void hover(const MediaAsset& asset, double time, MediaStore& media);
    // Asks for a sharp frame of `asset` at `time` (kept within 0 and its
    // length by the caller); while one is being loaded only the newest time
    // asked for is loaded next. `current` is left to the caller.
    void want(const MediaAsset& asset, double time, MediaStore& media);
    // Forgets the time asked for (a cached frame is shown instead).
    void dropWanted() { wanted_.reset(); }
    // Ends the preview: forgets the wanted time, gives the viewer back to the
    // player when the preview's cached frame was drawn, and clears `current`
    // (publishing only when it was set). A request in flight ends normally.
    virtual void clear();

signals:
    void currentChanged();

private:
    void fetch(const MediaAsset& asset, MediaStore& media);

    std::optional<Current> current_;
    bool drawing_ = false;
    bool fetching_ = false;
    std::optional<double> wanted_;
};

}  // namespace qf
