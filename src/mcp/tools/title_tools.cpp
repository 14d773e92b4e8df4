// Titles and solid colours: clips that carry no media, placed on a free video
// track and styled or recoloured afterwards.

#include "mcp/tools/title_tools.h"

#include <algorithm>

#include <QFontDatabase>
#include <QString>

#include "mcp/text_units.h"
#include "mcp/tools/perform.h"

namespace qf::MCPTools {
namespace {

// Builds clips without media, places them on a video track and edits them later by id. A new clip
// goes on the track that was named, else on the first suitable one free for its whole length, else
// on a new track, which has to exist before the clip is placed. Later changes are checked in full
// before an edit is built, so a refused argument leaves the project as it was. The functions that
// make these changes find their clip again in the project they are handed rather than using the
// copy read earlier.
constexpr double kDefaultLength = 3;
constexpr double kShortestTitle = 0.2;
constexpr std::size_t kSuggestedFonts = 5;
const RGBA kTitleBackdrop{0.16, 0.16, 0.2, 1};
const RGBA kBlack{0, 0, 0, 1};

// Points into the arguments, so it is good only while they live; null stands for a missing key.
const Json* argument(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

// Whether a clip on the track lies over start…end.
bool taken(const Project& project, const Uuid& track, double start, double end) {
    // Clips that merely meet don't overlap: one from 2 to 5 leaves 5 to 8 free, but not 4.9 to 8.
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [&](const Clip& c) { return c.trackID == track && c.start < end && c.end() > start; });
}

// A clip that plays no media: no fades, link, asset or effects.
Clip plainClip(ClipKind kind, const Uuid& track, double start, double duration, const RGBA& color) {
    // The id comes with the new Clip; callers read it from the result to address the clip in later
    // edits.
    Clip c;
    c.trackID = track;
    c.kind = kind;
    c.start = start;
    c.duration = duration;
    c.color = color;
    return c;
}

std::vector<std::string> installedFamilies() {
    std::vector<std::string> out;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family)) out.push_back(family.toStdString());
    return out;
}

void answerWithClip(const CallPtr& call, std::vector<MagicEdit> edits, const Uuid& id) {
    perform(std::move(edits), call,
            [call, id] { call->run([&]() -> Json { return json(clipsJSON({id}, call->now())); }); });
}

}  // namespace

std::string missingFontMessage(const std::string& name, const std::vector<std::string>& installed) {
    std::vector<std::string> names{"System"};
    for (const std::string& family : installed) {
        // The list starts with System, so it is full at six names: System and five families.
        if (names.size() > kSuggestedFonts) break;
        // Skips repeats, and a family that is itself called System.
        if (std::find(names.begin(), names.end(), family) == names.end()) names.push_back(family);
    }
    std::string list = names.front();
    // Only the last name gets "or", as in "System, Arial or Georgia"; with no families the list is
    // just "System".
    for (std::size_t i = 1; i < names.size(); ++i) list += (i + 1 == names.size() ? " or " : ", ") + names[i];
    return name + " isn't installed on this computer. Try " + list + ".";
}

void addTitle(const CallPtr& call) {
    call->run([&]() -> Json {
        // Text made only of spaces is trimmed to nothing and refused like missing text.
        const std::string words =
            QString::fromStdString(stringValue(call->arguments, "text").value_or("")).trimmed().toStdString();
        if (words.empty()) throw MCPToolError{"The title needs some text."};
        const double start = std::max(0.0, secondsValue(call->arguments, "start").value_or(0));
        const double length = std::max(kShortestTitle, secondsValue(call->arguments, "duration").value_or(kDefaultLength));

        const Project now = call->now();
        std::optional<Uuid> track;
        if (const auto name = stringValue(call->arguments, "track")) {
            track = trackArg(*name, now, TrackKind::video);
        } else {
            // Titles sit above the picture, so V1 is never chosen.
            for (std::size_t i = 1; i < now.videoTracks.size() && !track; ++i)
                if (!taken(now, now.videoTracks[i].id, start, start + length)) track = now.videoTracks[i].id;
        }
        // Shared by the three branches below. It holds copies because one branch passes it on to
        // inTurn, and the times are snapped once, as it is made.
        const auto place = [call, words, at = now.snapFrame(start), span = now.snapFrame(length)](
                               std::vector<MagicEdit> edits, const Uuid& on) {
            Clip title = plainClip(ClipKind::text, on, at, span, kTitleBackdrop);
            title.text.string.clear();  // the words are typed in by the show
            const Uuid id = title.id;
            edits.push_back(MagicEdit::place({title}, std::nullopt));
            // Must follow the place edit, since it types into the clip that edit adds.
            edits.push_back(MagicEdit::type(id, words));
            // The track's name is looked up after the edits, when a newly made track is in the
            // project.
            perform(std::move(edits), call, [call, id, on, from = title.start, to = title.end()] {
                call->run([&]() -> Json {
                    return json({{"added",
                                  {{"id", id.toString()},
                                   {"track", trackName(on, call->now())},
                                   {"start", three(from)},
                                   {"end", three(to)}}}});
                });
            });
        };
        if (track) {
            place({}, *track);
        } else if (call->draft) {
            // The id is chosen here so that the title can name a track that won't exist until the
            // edit before it is applied.
            const Uuid made = Uuid::random();
            place({addTrackEdit(TrackKind::video, made)}, made);
        } else {
            // The new track is its own step, made in the call's turn; the
            // title's show follows in that same turn, so nothing comes between.
            inTurn(call, [call, place]() -> Json {
                call->model->addTrack(TrackKind::video);
                // Takes the last video track as the one just added, so this relies on addTrack
                // putting new tracks at the end.
                place({}, call->model->project().videoTracks.back().id);
                return nullptr;
            });
        }
        return nullptr;
    });
}

void setTitleStyle(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& args = call->arguments;
        const Clip clip = clipArg(args, call->now());
        if (clip.kind != ClipKind::text) throw MCPToolError{"That clip isn't a title."};

        std::optional<std::string> font;
        if (const auto given = stringValue(args, "font")) {
            const QString name = trimmedBlanks(QString::fromStdString(*given));
            // A blank name or "system" in any capitals still fills the optional, so it counts as a
            // change; an unfilled one means no font was given.
            if (name.isEmpty() || name.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0) {
                font = std::string();
            } else {
                const std::vector<std::string> families = installedFamilies();
                for (const std::string& family : families) {
                    // Capitals are ignored in the match but the installed spelling is stored:
                    // "arial" becomes "Arial".
                    if (QString::fromStdString(family).compare(name, Qt::CaseInsensitive) == 0) {
                        font = family;
                        break;
                    }
                }
                if (!font) throw MCPToolError{missingFontMessage(name.toStdString(), families)};
            }
        }
        // A missing value stays missing instead of becoming a limit, so the style keeps what it
        // had. A size of 5 becomes 12.
        const auto clamped = [&](const char* key, double lo, double hi) -> std::optional<double> {
            const auto v = number(args, key);
            return v ? std::optional<double>(std::clamp(*v, lo, hi)) : std::nullopt;
        };
        const auto color = colorArg(argument(args, "color"));
        const auto words = stringValue(args, "text");
        const auto size = clamped("size", 12, 600);
        const auto bold = boolValue(args, "bold");
        const auto x = clamped("x", 0, 1);
        const auto y = clamped("y", 0, 1);
        const auto outline = boolValue(args, "outline");
        const auto outlineColor = colorArg(argument(args, "outline_color"));
        const auto outlineWidth = clamped("outline_width", 1, 40);
        const auto shadow = boolValue(args, "shadow");
        const auto shadowColor = colorArg(argument(args, "shadow_color"));
        const auto shadowOpacity = clamped("shadow_opacity", 0, 1);
        const auto shadowBlur = clamped("shadow_blur", 0, 60);
        const auto shadowDistance = clamped("shadow_distance", 0, 60);
        // These test whether a value was given, not what it is, so outline: false counts as a
        // request too. The same holds for the shadow.
        const bool outlineGiven = outline || outlineColor || outlineWidth;
        const bool shadowGiven = shadow || shadowColor || shadowOpacity || shadowBlur || shadowDistance;
        if (!font && !color && !words && !size && !bold && !x && !y && !outlineGiven && !shadowGiven)
            throw MCPToolError{
                "Give at least one of text, font, size, bold, color, x, y, outline\u2026, shadow\u2026."};

        const Uuid id = clip.id;
        // Copies every optional, so the function needs nothing from this call when it runs.
        auto body = [=](Project& p) {
            p.clips.mutateWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) {
                TextStyle& t = c.text;
                if (font) t.fontName = *font;
                if (color) t.color = *color;
                if (size) t.size = *size;
                if (bold) t.bold = *bold;
                if (x) t.x = *x;
                if (y) t.y = *y;
                if (outlineGiven) {
                    // Starts from the clip's present outline, or a black one of width 6, so
                    // settings that weren't given are kept.
                    TextOutline o = t.outline.value_or(TextOutline{true, kBlack, 6});
                    if (outlineColor) o.color = *outlineColor;
                    if (outlineWidth) o.width = *outlineWidth;
                    // Giving just a colour or width turns the outline on. With outline: false it
                    // goes off but keeps its colour and width for later.
                    o.on = outline.value_or(true);
                    t.outline = o;
                }
                if (shadowGiven) {
                    TextShadow s = t.shadow.value_or(TextShadow{true, kBlack, 0.6, 14, 5});
                    if (shadowColor) s.color = *shadowColor;
                    if (shadowOpacity) s.opacity = *shadowOpacity;
                    if (shadowBlur) s.blur = *shadowBlur;
                    if (shadowDistance) s.distance = *shadowDistance;
                    // On unless shadow: false was given, by the same rule as the outline.
                    s.on = shadow.value_or(true);
                    t.shadow = s;
                }
            });
        };
        std::vector<MagicEdit> edits;
        // The words are an edit of their own, ahead of the style.
        if (words) edits.push_back(MagicEdit::type(id, *words));
        edits.push_back(MagicEdit::change(id, "Title style", body));
        answerWithClip(call, std::move(edits), id);
        return nullptr;
    });
}

void addSolid(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const RGBA color = colorArg(argument(call->arguments, "color")).value_or(kBlack);
        // Snapped before the search for a track, so the overlap test uses the times the clip will
        // have.
        const double start = now.snapFrame(std::max(0.0, secondsValue(call->arguments, "start").value_or(0)));
        // At least one frame: at 25 fps a duration of 0 becomes 0.04 s.
        const double length =
            now.snapFrame(std::max(1 / now.fps, secondsValue(call->arguments, "duration").value_or(kDefaultLength)));

        std::vector<MagicEdit> edits;
        std::optional<Uuid> track;
        if (const auto name = stringValue(call->arguments, "track")) {
            track = trackArg(*name, now, TrackKind::video);
        } else {
            // Unlike a title, a solid may go on the first video track; locked tracks are passed
            // over.
            for (const Track& t : now.videoTracks) {
                if (!t.locked && !taken(now, t.id, start, start + length)) {
                    track = t.id;
                    break;
                }
            }
        }
        if (!track) {
            track = Uuid::random();
            // Queued before the clip is placed, under an id chosen here, so the place edit finds
            // its track.
            edits.push_back(addTrackEdit(TrackKind::video, *track));
        }
        const Clip solid = plainClip(ClipKind::solid, *track, start, length, color);
        const Uuid id = solid.id;
        edits.push_back(MagicEdit::place({solid}, std::nullopt));
        answerWithClip(call, std::move(edits), id);
        return nullptr;
    });
}

void setSolidColor(const CallPtr& call) {
    call->run([&]() -> Json {
        const Clip clip = clipArg(call->arguments, call->now());
        if (clip.kind != ClipKind::solid) throw MCPToolError{"That clip isn't a solid."};
        // There is no default here, unlike when a solid is added: a call without a colour is
        // refused.
        const auto color = colorArg(argument(call->arguments, "color"));
        if (!color) throw MCPToolError{"color is needed, like #000000."};
        const Uuid id = clip.id;
        const RGBA to = *color;
        auto body = [id, to](Project& p) {
            p.clips.mutateWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) { c.color = to; });
        };
        answerWithClip(call, {MagicEdit::change(id, "Color", body)}, id);
        return nullptr;
    });
}

}  // namespace qf::MCPTools
