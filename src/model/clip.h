#pragma once

// One clip on a track: what it shows or plays, where it sits on the timeline,
// and every per-clip effect. Absent optional effects were never added. The
// large effect records sit in copy-on-write boxes, so copying a clip (which
// every edit that moves it does) copies a pointer for each of them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/color_records.h"
#include "model/effect_records.h"
#include "model/motion_records.h"
#include "model/title_records.h"
#include "model/track.h"
#include "platform/core/cow_optional.h"
#include "platform/core/uuid.h"

namespace qf {

enum class ClipKind { video, audio, image, solid, text };

// The kind of track a clip of this kind lies on: sound on audio tracks,
// every picture kind on video tracks.
constexpr TrackKind trackKind(ClipKind kind) { return kind == ClipKind::audio ? TrackKind::audio : TrackKind::video; }

// True for the kinds that play media time (video and sound); images, solids
// and titles show the same thing all along.
constexpr bool usesSource(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::audio; }

// Made with designated initialisers in field order, as in
//     Clip{.trackID = t, .kind = ClipKind::video, .start = 0, .duration = 5}
// where every field left out takes the default below (a new id included).
struct Clip {
    Uuid id = Uuid::random();
    Uuid trackID{};  // a track of the matching kind, or a TrackToken placeholder
    ClipKind kind = ClipKind::video;
    std::optional<Uuid> assetID{};  // video, audio and image clips
    double start = 0;               // timeline seconds
    double duration = 0;            // timeline seconds
    double sourceStart = 0;         // media seconds shown at `start`
    double speed = 1;               // source seconds per timeline second
    double fadeIn = 0;
    double fadeOut = 0;
    std::optional<FadeCurve> fadeInCurve{};   // absent: linear
    std::optional<FadeCurve> fadeOutCurve{};  // absent: linear
    double gainDB = 0;
    std::optional<Uuid> linkID{};    // clips sharing a value move and trim together
    RGBA color{0.16, 0.16, 0.2, 1};  // fill of a solid
    TextStyle text{};                // title of a text clip
    CowOptional<ColorGrade> grade{};
    std::optional<std::string> inputColor{};  // camera Log profile name
    std::optional<double> inputExposure{};
    CowOptional<ClipTransform> transform{};
    std::optional<Transition> transitionIn{};
    std::optional<bool> freeze{};
    std::optional<ReverseSource> reversedFrom{};
    std::optional<bool> reversed{};
    CowOptional<SpeedRamp> ramp{};
    std::optional<bool> captioned{};
    CowOptional<ClipMask> mask{};
    CowOptional<ChromaKey> greenScreen{};
    CowOptional<TextShadow> dropShadow{};
    CowOptional<HueSaturation> hueSaturation{};
    CowOptional<LevelsAdjust> levels{};
    std::optional<VoiceIsolation> voiceIsolation{};

    void encode(json::ObjectWriter& w) const;
    static Clip decode(const json::ObjectReader& r);
    void hashInto(Hasher& h) const;
    friend bool operator==(const Clip&, const Clip&) = default;

    // Edit rules (defined in the edit_*.cpp files).
    // speed ramps, source time and fades
    struct SpeedRange {
        double lo = 0;
        double hi = 0;
        friend bool operator==(const SpeedRange&, const SpeedRange&) = default;
    };
    bool isRamped() const;        // has a ramp and plays its source
    double sourceLength() const;  // source seconds the clip covers
    // Timeline seconds the source span from one source time to another takes.
    double timelineSpan(double from, double to) const;
    double sourceTime(double at) const;  // source time shown at timeline time `at`
    double speedAtSource(double at) const;
    SpeedRange speedRange() const;
    // The gain (0…1) of the clip's own fades at a timeline time.
    double fadeGain(double at) const;
    // basics, split, snapping, remove, overlaps, retime
    double end() const;            // start + duration
    bool isFreeze() const;         // freeze is present and true
    bool playsBackwards() const;   // reversed is present and true
    bool isReversed() const;       // plays backwards, or was reversed from another source
    bool isTransformable() const;  // video, image or solid
    bool playsSource() const;      // video or audio, and not a freeze frame
    // Move one edge to timeline time t in place; the argument is not checked.
    void trimHead(double to);
    void trimTail(double to);
};

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<ClipKind> {
    static constexpr std::array<std::pair<ClipKind, std::string_view>, 5> names{{{ClipKind::video, "video"},
                                                                                 {ClipKind::audio, "audio"},
                                                                                 {ClipKind::image, "image"},
                                                                                 {ClipKind::solid, "solid"},
                                                                                 {ClipKind::text, "text"}}};
};

}  // namespace qf::json
