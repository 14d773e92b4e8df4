#include "magic/local/local_title.h"

#include <algorithm>

#include <QRegularExpression>

#include "magic/local/local_brain.h"
#include "magic/local/local_support.h"
#include "magic/local/request_text.h"
#include "platform/core/counted.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

bool LocalTitle::asks(const std::string& request, const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(), isPicture) && !newCut(request) &&
           LocalBrain::titleAsked(request).has_value();
}

std::string LocalTitle::text(const std::string& request) {
    if (const auto quoted = LocalBrain::quotedWords(request); quoted && !quoted->empty()) return *quoted;
    static const QRegularExpression marker(
        QStringLiteral("\\b(that says|which says|that reads|which reads|it says|says|saying|reads|reading|called|"
                       "named|call it|name it|with the words|with the text)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    // Where the words end: punctuation, or a word that starts another part of the request.
    static const QRegularExpression stop(
        QStringLiteral("[.,;:!?\\n]|\\s+(and|then|at|on|over|in|to|for|from|with|before|after|as|plus|also)\\s+(the|a|an|it|"
                       "my|its|this|that|every|all|some|music|start|end|beginning|top|bottom|front|\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString typed = QString::fromStdString(request);
    const auto found = marker.match(typed);
    if (!found.hasMatch()) return "";
    QString rest = typed.mid(found.capturedEnd());
    if (const auto end = stop.match(rest); end.hasMatch()) rest = rest.left(end.capturedStart());
    rest = rest.trimmed();
    // Quotes typed around only part of it, or left open, go.
    while (!rest.isEmpty() && QStringLiteral("\"'\u201C\u201D\u2018\u2019").contains(rest.front())) rest.remove(0, 1);
    while (!rest.isEmpty() && QStringLiteral("\"'\u201C\u201D\u2018\u2019").contains(rest.back())) rest.chop(1);
    if (rest.size() > 80) return "";
    return rest.trimmed().toStdString();
}

bool LocalTitle::atEnd(const std::string& request) {
    return says(request_text::lowered(request),
                {"at the end", "the end", "at end", "in the end", "to the end", "end of", "ending", "end screen",
                 "end card", "end title", "outro", "closing", "at the close", "last shot", "at the finish",
                 "final shot", "finale"});
}

bool LocalTitle::newCut(const std::string& request) {
    const std::string t = request_text::lowered(request);
    if (says(t, {"new cut", "new edit", "new video", "montage", "recut", "re-cut", "from scratch", "start over"}))
        return true;
    if (LocalBrain::wantsLibrary(request)) return true;
    if (!says(t, {"make a", "make an", "make me", "create", "build a", "cut a", "edit a"})) return false;
    return says(t, {"video", "cut", "edit", "montage", "reel", "recap", "vlog", "movie", "film"});
}

LocalTitle::Spot LocalTitle::spot(const std::string& request, double fps) {
    const QString text = QString::fromStdString(request);
    if (!MagicTimes::span(text, fps))
        for (const auto& t : MagicTimes::times(text, fps))
            if (!t.unitOnly) return {Spot::Kind::at, t.seconds};
    if (atEnd(request)) return {Spot::Kind::end};
    if (says(request_text::lowered(request), {"playhead", "here", "right now", "this point"})) return {Spot::Kind::playhead};
    return {Spot::Kind::start};
}

Outcome LocalTitle::plan(const std::string& request, double playhead, const Project& project) {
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
    const Spot where = spot(request, project.fps);
    double start = first;
    switch (where.kind) {
        case Spot::Kind::start: start = first; break;
        case Spot::Kind::end: start = latest; break;
        case Spot::Kind::playhead: start = std::min(latest, std::max(first, playhead)); break;
        case Spot::Kind::at: start = std::min(latest, std::max(first, where.time)); break;
    }
    const std::string words = LocalTitle::text(request);
    const std::string text = words.empty() ? "Title" : words;
    // A project without a usable frame rate keeps the times unsnapped. The
    // title never runs past the picture: one at the end ends with it.
    const double titleStart = snapped(start, project.fps);
    const double pictureEnd = snapped(last, project.fps);
    const double titleLength = where.kind == Spot::Kind::end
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
    edits.push_back(MagicEdit::place({title}, std::nullopt));
    edits.push_back(MagicEdit::type(title.id, text));
    edits.push_back(MagicEdit::fadeIn(title.id, 0.4));
    edits.push_back(MagicEdit::fadeOut(title.id, 0.5));

    std::string place;
    switch (where.kind) {
        case Spot::Kind::start: place = "at the start"; break;
        case Spot::Kind::end: place = "over the last " + counted(rounded(length), "second", "seconds"); break;
        case Spot::Kind::playhead: place = "at the playhead"; break;
        case Spot::Kind::at: place = "at " + MagicMention::clock(start).toStdString(); break;
    }
    return planned(project, edits, "Added a title, \u201c" + text + "\u201d, " + place + ".");
}

}  // namespace qf
