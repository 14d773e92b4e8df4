// The title presets and adding a title at the playhead.

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/title_preset.h"
#include "editor/transport.h"

namespace qf {

namespace {

// Defines the look of the title presets and puts a new title into the timeline at the playhead.
// addTitle() reads the project to choose a track, has makeClips() build the clips from a text
// payload, gives them the style of the preset and hands them to insert(). Times that differ by no
// more than this tolerance count as touching, not overlapping.
constexpr double kOverlapTolerance = 0.000001;

TextShadow presetShadow(double opacity) {
    return TextShadow{.on = true, .color = RGBA{0, 0, 0, 1}, .opacity = opacity, .blur = 14, .distance = 5};
}

// Qt returns the word itself when no translation is loaded. The result becomes the title's own
// text, so it stays in the language that was in use when the title was added.
std::string localized(const char* word) { return QCoreApplication::translate("TitlePreset", word).toStdString(); }

}  // namespace

std::string_view rawValue(TitlePreset preset) {
    switch (preset) {
        case TitlePreset::title: return "title";
        case TitlePreset::subtitle: return "subtitle";
        case TitlePreset::lowerThird: return "lowerThird";
        case TitlePreset::corner: return "corner";
    }
    return "title";
}

// Goes through kTitlePresets and compares with rawValue(), so a new preset must be in that list to
// be found. The match is exact: "title" is found, "Title" is not.
std::optional<TitlePreset> titlePreset(std::string_view raw) {
    for (TitlePreset p : kTitlePresets)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

TextStyle style(TitlePreset preset) {
    TextStyle s;
    s.fontName = "Helvetica";
    s.color = RGBA{1, 1, 1, 1};
    // Both effects are cleared first, so a preset has only those its case turns on: lowerThird
    // gets an outline and no shadow, the others a shadow and no outline.
    s.outline.reset();
    s.shadow.reset();
    switch (preset) {
        case TitlePreset::title:
            s.string = localized("Title");
            s.bold = true;
            s.size = 130;
            s.x = 0.5;
            s.y = 0.5;
            s.shadow = presetShadow(0.5);
            break;
        case TitlePreset::subtitle:
            s.string = localized("Subtitle");
            s.bold = false;
            s.size = 62;
            s.x = 0.5;
            s.y = 0.64;
            s.shadow = presetShadow(0.5);
            break;
        case TitlePreset::lowerThird:
            s.string = localized("Name");
            s.bold = true;
            s.size = 64;
            s.x = 0.5;
            s.y = 0.84;
            s.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
            break;
        case TitlePreset::corner:
            s.string = localized("Note");
            s.bold = false;
            s.size = 40;
            s.x = 0.84;
            s.y = 0.1;
            s.shadow = presetShadow(0.6);
            break;
    }
    return s;
}

void EditorModel::addTitle(TitlePreset preset) {
    const DragPayload payload = DragPayload::text();
    const double d = payloadDuration(payload);
    const double p = transport_->playhead();
    const auto spot = project().firstFreeVideoSpot(p, d);
    const auto& video = project().videoTracks.get();
    // V1 is the first video track. With no video tracks it stays empty, and the title goes to a
    // new track.
    const std::optional<Uuid> v1 = video.empty() ? std::nullopt : std::optional<Uuid>(video.front().id);

    // A free unlocked track above V1 for the whole span.
    std::optional<Uuid> above;
    // Starts at 1 to pass over V1 and stops at the first fit, so the lowest free track wins.
    for (std::size_t i = 1; i < video.size() && !above; ++i) {
        const Track& t = video[i];
        if (t.locked) continue;
        // For a title from 10 to 15, a clip that starts at 15 or ends at 10 leaves the track free,
        // while one from 14 to 20 takes it.
        const bool taken = std::any_of(project().clips.begin(), project().clips.end(), [&](const Clip& c) {
            return c.trackID == t.id && c.start < p + d - kOverlapTolerance && p + kOverlapTolerance < c.start + c.duration;
        });
        if (!taken) above = t.id;
    }

    // V1 only on an empty timeline; a title over any edit goes above it.
    const bool v1Empty = v1 && std::none_of(project().clips.begin(), project().clips.end(),
                                            [&v1](const Clip& c) { return c.trackID == *v1; });
    // The new-track token stands unless one of the two cases below finds a place.
    Uuid track = TrackToken::newVideo;
    // The free spot may start later than the playhead, so its start is compared too; otherwise the
    // title would be put on V1 on the strength of room found elsewhere.
    if (spot && v1 && spot->track == *v1 && std::abs(spot->start - p) <= kOverlapTolerance && v1Empty)
        track = *v1;
    else if (above)
        track = *above;
    const Uuid audio = project().audioTracks.empty() ? TrackToken::newAudio : project().audioTracks.front().id;

    std::vector<Clip> clips = makeClips(payload, p, track, audio);
    const TextStyle presetStyle = style(preset);
    for (Clip& c : clips) c.text = presetStyle;
    insert(std::move(clips));
}

}  // namespace qf
