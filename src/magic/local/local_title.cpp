#include "magic/local/local_title.h"

#include <algorithm>
#include <cmath>

#include "magic/local/local_support.h"
#include "platform/core/counted.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

Outcome LocalTitle::plan(const Ask& ask, double playhead, const Project& project) {
    std::vector<Clip> pictures;
    for (const auto& c : project.clips)
        if (isPicture(c)) pictures.push_back(c);
    if (pictures.empty()) return Outcome::saying("There's no edit on the timeline to put a title on.");
    double first = pictures.front().start, last = pictures.front().end();
    for (const auto& c : pictures) {
        first = std::min(first, c.start);
        last = std::max(last, c.end());
    }
    const double length = std::clamp((last - first) / 4, 1.0, 3.0);
    const double latest = std::max(first, last - length);
    AskPlace where;
    where.kind = AskPlace::Kind::start;
    if (ask.place) where = *ask.place;
    double start = first;
    switch (where.kind) {
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end: start = latest; break;
        case AskPlace::Kind::playhead: start = std::min(latest, std::max(first, playhead)); break;
        case AskPlace::Kind::time: start = std::min(latest, std::max(first, where.time)); break;
        default: start = first; break;
    }
    const std::string text = ask.value.empty() ? "Title" : ask.value;
    // A project without a usable frame rate keeps the times unsnapped. The
    // title never runs past the picture: one at the end ends with it.
    const double titleStart = snapped(start, project.fps);
    const double pictureEnd = snapped(last, project.fps);
    const double titleLength = where.kind == AskPlace::Kind::end
                                   ? std::max(pictureEnd - titleStart, snapped(std::min(length, 1.0), project.fps))
                                   : std::min(snapped(length, project.fps), std::max(pictureEnd - titleStart, 0.0));

    std::vector<MagicEdit> edits;
    std::optional<Uuid> track;
    for (std::size_t i = 1; i < project.videoTracks.size() && !track; ++i) {
        const Track& t = project.videoTracks[i];
        if (t.locked) continue;
        const bool busy = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == t.id && c.start < titleStart + titleLength && c.end() > titleStart;
        });
        if (!busy) track = t.id;
    }
    if (!track) {
        const Uuid id = Uuid::random();
        track = id;
        edits.push_back(addTrackEdit(TrackKind::video, id, "Add video track"));
    }
    Clip title{.trackID = *track, .kind = ClipKind::text, .start = titleStart, .duration = titleLength};
    title.text.string = "";
    title.text.fontName = "Helvetica";
    title.text.bold = true;
    title.text.size = 130;
    // Words for a caption, and a lower third, stand low on the picture where captions do, in
    // smaller letters with a dark edge so they read over any shot, as the editor's own lower
    // third does.
    const bool low = ask.lettering == Ask::Lettering::lowerThird || ask.lettering == Ask::Lettering::caption;
    // A line feed starts the second line: a name strap's name over what they are, one block
    // centred where its middle is set, so two lines stand a little higher than one.
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (low) {
        title.text.size = 64;
        title.text.y = lines > 1 ? 0.81 : 0.84;
        title.text.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
    } else if (ask.lettering == Ask::Lettering::top) {
        title.text.y = 0.14;
        title.text.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
    }
    // Letters asked bigger or smaller than a title's usual size.
    if (ask.amount.kind == AskAmount::Kind::factor && ask.amount.value > 0)
        title.text.size = std::round(title.text.size * std::clamp(ask.amount.value, 0.3, 2.2));
    edits.push_back(MagicEdit::place({title}, std::nullopt));
    edits.push_back(MagicEdit::type(title.id, text));
    edits.push_back(MagicEdit::fadeIn(title.id, 0.4));
    edits.push_back(MagicEdit::fadeOut(title.id, 0.5));

    std::string place;
    switch (where.kind) {
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end: place = "over the last " + counted(rounded(length), "second", "seconds"); break;
        case AskPlace::Kind::playhead: place = "at the playhead"; break;
        case AskPlace::Kind::time: place = "at " + MagicMention::clock(start).toStdString(); break;
        default: place = "at the start"; break;
    }
    // The note says the words as they stand, one line after the other, and how big they are.
    std::string shown = text;
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at))
        shown.replace(at, 1, "\u201d over \u201c");
    const std::string sized = !(ask.amount.kind == AskAmount::Kind::factor && ask.amount.value > 0) ? ""
                              : ask.amount.value > 1 ? " in big letters"
                                                     : " in small letters";
    if (lines > 1 && ask.lettering == Ask::Lettering::lowerThird)
        return planned(project, edits, "Added a lower third of two lines, \u201c" + shown + "\u201d, " + place + ".");
    switch (ask.lettering) {
        case Ask::Lettering::top:
            return planned(project, edits,
                           "Added a title, \u201c" + shown + "\u201d," + sized + " at the top of the picture, " + place + ".");
        case Ask::Lettering::caption:
            return planned(project, edits,
                           "Added your words, \u201c" + shown + "\u201d, as a title low on the picture where captions stand, " +
                               place + " (they are not captions of what's said).");
        case Ask::Lettering::lowerThird:
            return planned(project, edits, "Added a lower third, \u201c" + shown + "\u201d, " + place + ".");
        case Ask::Lettering::title: break;
    }
    return planned(project, edits, "Added a title, \u201c" + shown + "\u201d," + sized + " " + place + ".");
}

}  // namespace qf
