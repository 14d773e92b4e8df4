#pragma once

// Whether the viewer's picture has stalled: the judgement the frame pull
// makes when the current output gave it nothing, apart from the engine so it
// can be checked on plain numbers. A stall is a viewer that asks for a
// picture it is due and gets none: not one that stopped asking for a while
// (its window hidden, the main thread held by other work), not one waiting
// for a seek that has not landed or a start that has not begun.

#include <optional>

namespace qf::playback {

// Host seconds and media seconds, as the engine keeps them.
struct ViewerWait {
    double now = 0;
    bool playing = false;
    double lastTaken = 0;    // when a frame last came from the player's output
    double askingSince = 0;  // since when the viewer has asked at every refresh
    double seekStarted = 0;  // the latest seek: when it was asked for
    double seekLanded = 0;   // and when a seek last landed
    std::optional<double> startsAt;  // a scheduled start: the host time playback begins
    double shown = 0;   // the media time of the picture on screen
    double wanted = 0;  // the playhead: the clock while playing, else the seek's target
    double fps = 30;
};

// A wait longer than this for a due picture is a stall.
constexpr double kStallAfter = 0.25;
// A break longer than this between two asks: the viewer had stopped asking
// (a viewer refreshing less than twice a second is not watching).
constexpr double kAskingBreak = 0.5;
// While playing, a picture this far (seconds) from the clock is off.
constexpr double kPlayingOff = 0.25;
// While paused, a picture this many frames from the target is off.
constexpr double kPausedOffFrames = 1.5;

// How long (seconds) the viewer has asked in vain for a picture it is due,
// when that makes a stall; none otherwise.
std::optional<double> viewerStall(const ViewerWait& w);

}  // namespace qf::playback
