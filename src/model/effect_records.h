#pragma once

// The per-clip effect records. An absent effect field on a clip means the
// effect was never added; an effect with `on` false keeps its settings and
// does nothing.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "model/motion_records.h"
#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

// The shape of a clip's own fade in or out; an absent curve counts as linear.
enum class FadeCurve { linear, easeIn, easeOut, smooth };

enum class TransitionKind { dissolve, dipToBlack, wipe };

// The transition into a clip from the clip before it; stored on the incoming
// clip only, its place on the timeline is derived when needed.
struct Transition {
    TransitionKind kind = TransitionKind::dissolve;
    double duration = 0;  // seconds

    friend bool operator==(const Transition&, const Transition&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static Transition decode(const json::ObjectReader& r);
};

// The forward source a reversed clip returns to when turned forward again.
struct ReverseSource {
    Uuid assetID{};
    double sourceStart = 0;  // source seconds

    friend bool operator==(const ReverseSource&, const ReverseSource&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ReverseSource decode(const json::ObjectReader& r);
};

// The subject a subject mask follows. Each new pick gets its own id, which
// names the subject's stored matte track.
struct SubjectPick {
    Uuid id = Uuid::random();
    double x = 0;     // across the source picture, 0 left … 1 right
    double y = 0;     // down the source picture, 0 top … 1 bottom
    double time = 0;  // source seconds of the picked frame

    SubjectPick() = default;
    SubjectPick(double x, double y, double time) : x(x), y(y), time(time) {}
    SubjectPick(Uuid id, double x, double y, double time) : id(id), x(x), y(y), time(time) {}

    friend bool operator==(const SubjectPick&, const SubjectPick&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static SubjectPick decode(const json::ObjectReader& r);
};

// A shape mask, or a subject-following mask when `subject` is present.
// Positions and sizes are fractions of the clip's picture before its
// transform, so the mask travels with the picture. `ClipMask{}` is the
// default mask: on, centred, 0.6 × 0.6, square corners.
struct ClipMask {
    bool on = true;
    double x = 0.5;
    double y = 0.5;
    double width = 0.6;
    double height = 0.6;
    double rotation = 0;  // degrees clockwise
    double feather = 0;   // points
    double corners = 0;   // 0…100 % of half the shorter side
    bool keepOutside = false;
    std::optional<double> shadow = std::nullopt;  // 0…100; absent or 0 means none
    std::optional<SubjectPick> subject = std::nullopt;
    std::optional<bool> colorOnly = std::nullopt;  // true: only limits the colour changes

    friend bool operator==(const ClipMask&, const ClipMask&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ClipMask decode(const json::ObjectReader& r);
};

// A green- or blue-screen key.
struct ChromaKey {
    bool on = true;
    bool blue = false;      // false keys out green
    double threshold = 0;   // 0…100
    double feather = 0;     // 0…100

    friend bool operator==(const ChromaKey&, const ChromaKey&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ChromaKey decode(const json::ObjectReader& r);
};

// Isolation of the voice in a clip's sound.
struct VoiceIsolation {
    bool on = true;
    double amount = 0;  // 0…100

    // The gains with which the isolated voice and the rest are mixed back.
    struct Mix {
        double voice = 1;
        double rest = 1;
        friend bool operator==(const Mix&, const Mix&) = default;
    };
    // Does not consult `on`: callers ask only when isolation is on and ready.
    Mix mix() const;

    friend bool operator==(const VoiceIsolation&, const VoiceIsolation&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static VoiceIsolation decode(const json::ObjectReader& r);
};

// Scale, position, animated zoom and pans, and quarter turns of a picture.
// `ClipTransform{}` is the identity: a clip is transformed exactly when its
// transform differs from it.
struct ClipTransform {
    double scale = 1;  // 1 fits the frame
    double x = 0;      // offset across, fraction of the frame width
    double y = 0;      // offset down, fraction of the frame height
    std::optional<ZoomMove> zoom = std::nullopt;
    std::optional<AxisMove> xMove = std::nullopt;
    std::optional<AxisMove> yMove = std::nullopt;
    std::optional<int> quarterTurns = std::nullopt;  // 1…3 clockwise; none is absent, never 0

    friend bool operator==(const ClipTransform&, const ClipTransform&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ClipTransform decode(const json::ObjectReader& r);

    // Edit rules (defined in the edit_*.cpp files).
    // animated zoom and pan
    // The transform in force at a clip-local time, without moves; none when
    // that is the default transform.
    std::optional<ClipTransform> at(double t) const;
    // Keeps the offsets and the pans' start offsets inside the covered area.
    void clampOffsets();
    // Adds clockwise quarter turns; a whole turn is stored as absent.
    void turn(int by);
};

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<FadeCurve> {
    static constexpr std::array<std::pair<FadeCurve, std::string_view>, 4> names{
        {{FadeCurve::linear, "linear"},
         {FadeCurve::easeIn, "easeIn"},
         {FadeCurve::easeOut, "easeOut"},
         {FadeCurve::smooth, "smooth"}}};
};

template <>
struct EnumNames<TransitionKind> {
    static constexpr std::array<std::pair<TransitionKind, std::string_view>, 3> names{
        {{TransitionKind::dissolve, "dissolve"},
         {TransitionKind::dipToBlack, "dipToBlack"},
         {TransitionKind::wipe, "wipe"}}};
};

}  // namespace qf::json
