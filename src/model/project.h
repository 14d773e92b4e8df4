#pragma once

// The whole editable document: sequence settings, tracks, clips, the media
// library, markers, the marked range, captions, linked folders, hidden media
// and the remembered Magic requests. A plain value: copies share list storage
// until one of them changes, so undo snapshots and comparisons stay cheap.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/caption_records.h"
#include "model/clip.h"
#include "model/magic_history.h"
#include "model/marker.h"
#include "model/media_asset.h"
#include "model/media_folder.h"
#include "model/track.h"
#include "platform/core/cow_vector.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project {
    // The new, empty project: 1920 × 1080 at 30 fps, SDR, tracks V1, V2, A1, A2.
    Project();

    int width = 1920;
    int height = 1080;
    double fps = 30;
    std::optional<bool> hdr;  // true: HLG; absent (or false): Rec. 709
    bool settingsLocked = false;
    CowVector<Track> videoTracks;  // V1 first, the bottom of the picture
    CowVector<Track> audioTracks;  // A1 first
    CowVector<Clip> clips;         // every clip of every track, in stored order
    CowVector<MediaAsset> assets;  // the media library
    std::optional<std::string> exportName;
    std::optional<std::string> exportDir;
    std::optional<CowVector<Marker>> markers;  // absent and empty both mean none
    std::optional<double> inPoint;
    std::optional<double> outPoint;
    std::optional<CowVector<MagicHistory::Entry>> magicHistory;  // newest first
    std::optional<CaptionTrack> captions;
    std::optional<json::UuidMap<std::vector<CaptionFix>>> captionFixes;  // by clip id
    std::optional<CowVector<MediaFolder>> folders;                       // absent and empty mean the same
    std::optional<CowVector<std::string>> hiddenMedia;                   // hides each path and all under it

    // Reading takes the project as written, apart from values later work could
    // not survive: a frame rate that is not a positive finite number, a frame
    // size outside 16…16384, or any number that is not finite fails the read.
    static constexpr int kMinFrameSide = 16;
    static constexpr int kMaxFrameSide = 16384;
    void encode(json::ObjectWriter& w) const;
    static Project decode(const json::ObjectReader& r);
    friend bool operator==(const Project&, const Project&) = default;

    // ---- the media library's folders and paths ----

    // The linked folder that holds `holding` (at or under its path); with
    // nested linked folders the innermost wins.
    std::optional<MediaFolder> linkedFolder(const std::string& holding) const;
    // True when the path, or a folder above it, was hidden from the library.
    bool isHidden(const std::string& path) const;
    // Drops linked folders that hold no asset unless their id is kept, and the
    // hidden entries that no kept folder holds any more.
    void pruneFolders(const std::set<Uuid>& keeping);
    // Rewrites every stored path equal to `from` or under it to lie under `to`.
    void movePaths(const std::string& from, const std::string& to);
    // Records each asset's and linked folder's path relative to `projectDir`.
    void stampRelativePaths(const std::string& projectDir);
    // Re-finds, through their relative paths, the linked folders and assets
    // missing from their absolute paths; returns how many assets were found
    // one by one (those carried along by a folder are not counted).
    int resolveMovedMedia(const std::string& projectDir);

private:
    struct Blank {};
    explicit Project(Blank) {}

public:
    // Edit rules (defined in the edit_*.cpp files).
    // transitions, crossfades, tracks
    // (their result records are in model/transition_plan.h and
    // model/audio_crossfade.h; `struct` names them here without the include)
    // Where the transition of `into` lies after `from`; none when it cannot be placed.
    std::optional<struct TransitionSpan> transitionSpan(const Clip& from, const Clip& into) const;
    // How a picture clip takes part in the transitions at its two ends.
    struct TransitionPlan transitionPlan(const Clip& clip, const std::optional<Clip>& previous,
                                         const std::optional<Clip>& next) const;
    struct TransitionPlan transitionPlan(const Clip& clip) const;  // from its touching neighbours
    // Trims incoming clips so their dissolves and wipes get media before the cut.
    void makeRoomForTransitions(const std::set<Uuid>& into);
    // The crossfade a picture transition puts on the sound linked to the picture.
    struct AudioCrossfade audioCrossfade(const Clip& clip) const;
    Uuid addTrack(TrackKind kind);     // returns the new track's id
    void removeTrack(const Uuid& id);  // refused for the only track of its kind
    // A new duckUnder naming the track itself or closing a ducking cycle is
    // refused (the old value stays); the rest of the change stands.
    void updateTrack(const Uuid& id, const std::function<void(Track&)>& change);
    std::optional<Track> track(const Uuid& id) const;  // video tracks first
    std::optional<int> trackIndex(const Uuid& id, TrackKind kind) const;
    void materializeTokens();  // placeholder clips onto one new track per kind
    // basics, split, snapping, remove, overlaps, retime
    // (id sets are std::set<Uuid>; a proposed change to several clips is a
    // std::map from clip id to the clip's whole new version)
    struct FrameSize {
        double width = 0;
        double height = 0;
        friend bool operator==(const FrameSize&, const FrameSize&) = default;
    };
    struct ClosedRange {  // lower <= upper
        double lower = 0;
        double upper = 0;
        friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
    };
    struct TimeSpan {  // timeline seconds
        double start = 0;
        double end = 0;
        friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
    };
    struct TrimBlocker {  // the clip's end when isRightEdge, else its start
        Uuid clipID;
        bool isRightEdge = false;
        friend bool operator==(const TrimBlocker&, const TrimBlocker&) = default;
    };
    struct VideoSpot {
        Uuid track;
        double start = 0;
        friend bool operator==(const VideoSpot&, const VideoSpot&) = default;
    };
    double duration() const;  // the latest clip end, 0 without clips
    FrameSize size() const;
    bool isHDR() const;
    void sanitize();  // the repair after every edit step
    std::optional<Clip> clip(const Uuid& id) const;
    std::optional<MediaAsset> asset(const std::optional<Uuid>& id) const;
    std::string name(const Clip& of) const;
    bool isLocked(const Uuid& trackID) const;
    bool isAudible(const Track& track) const;
    std::set<Uuid> unlocked(const std::set<Uuid>& ids) const;
    std::set<Uuid> linked(const std::set<Uuid>& ids) const;
    void unlink(const std::set<Uuid>& ids);
    std::optional<Clip> previousTouching(const Clip& clip) const;
    std::optional<Clip> nextTouching(const Clip& clip) const;
    std::set<Uuid> split(const std::set<Uuid>& ids, double at);
    ClosedRange trimLimits(const Clip& clip, bool left, const std::set<Uuid>& excluding) const;
    std::vector<TrimBlocker> trimBlockers(const std::map<Uuid, Clip>& trial) const;
    std::optional<double> sourceLimit(const Clip& clip) const;
    double headRoom(const Clip& clip) const;
    double tailRoom(const Clip& clip) const;
    std::vector<double> snapTargets(const std::set<Uuid>& excluding) const;
    std::vector<double> editPoints() const;
    double snapFrame(double t) const;
    std::vector<Marker> markerList() const;
    std::optional<TimeSpan> playRange() const;
    void remove(const std::set<Uuid>& ids, bool ripple);
    void rippleRemove(double from, double to, const std::set<Uuid>& tracks);
    double pullLeft(const Uuid& on, double from, double by);
    void closeAllGaps(const Uuid& on);
    std::optional<TimeSpan> gap(const Uuid& on, double at) const;
    bool fits(const std::map<Uuid, Clip>& changed) const;
    std::map<Uuid, Clip> carried(const std::map<Uuid, Clip>& by) const;
    void resolveOverlaps(const std::set<Uuid>& keeping);
    std::optional<VideoSpot> firstFreeVideoSpot(double from, double duration) const;
    std::optional<Uuid> freeTrack(TrackKind kind, double start, double duration) const;
    void fitClips(const std::set<Uuid>& toMedia);
    Project cropped(TimeSpan to) const;
    // `change` edits one clip in place; it is called only for the clips that
    // play their source, and must leave a positive speed.
    void retime(const std::set<Uuid>& ids, bool sticky, const std::function<void(Clip&)>& change);
    void setSpeed(const std::set<Uuid>& ids, double speed, bool sticky);
    // points: ease-in start and end, ease-out start and end, fractions 0…1 of
    // each clip's source span.
    void setRamp(const std::set<Uuid>& ids, double speed, const std::array<double, 4>& points, double start, double end,
                 bool sticky);
};

}  // namespace qf
