// Grade, framing and picture effects of clips. Each tool works out the whole
// new state from the clip's present one before anything changes, so a call
// that fails leaves the project as it was.

#include "mcp/tools/look_tools.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "magic/mcp_draft.h"
#include "mcp/tools/clip_edits.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "render/grade_baking.h"
#include "render/looks.h"
#include "source/render_context.h"
#include "source/source_color.h"

namespace qf::MCPTools {
namespace {

// ---- transform ---------------------------------------------------------------------

constexpr double kLowestScale = 0.05;
constexpr double kHighestScale = 10;
// An offset of 0.5 shifts the picture by half its width or height at scale 1. Centring an edge at
// the highest scale takes 0.5 * 10 = 5, so this limit still lets focusOffset reach either edge
// there.
constexpr double kOffsetLimit = 5;
constexpr double kShortestMove = 0.05;
constexpr double kDefaultZoomScale = 2;

// Knows only the three real moves. "off" gives none here just like a misspelt name, so callers
// test for "off" first and refuse what is left.
std::optional<ZoomMove::Mode> moveMode(const std::string& name) {
    if (name == "in") return ZoomMove::Mode::zoomIn;
    if (name == "in_out") return ZoomMove::Mode::inOut;
    if (name == "out") return ZoomMove::Mode::zoomOut;
    return std::nullopt;
}

// The default ramp of a move over a clip of `length`.
double rampOf(ZoomMove::Mode mode, double length) {
    // An out move has its ramp between p3 and p4, the others between p1 and p2. For in_out the
    // first ramp stands for both, since timesOf gives the two the same length.
    const ZoomMove starter = ZoomMove::starter(mode, length);
    return mode == ZoomMove::Mode::zoomOut ? starter.p4 - starter.p3 : starter.p2 - starter.p1;
}

// A move's length asked for in seconds, within the clip.
double moveLength(double seconds, ZoomMove::Mode mode, double length) {
    // The upper bound is applied last, so it wins on very short clips: a clip of 0.04 s gets a
    // move of 0.04 s, not 0.05. An in_out move gets at most half the clip so that its two ramps
    // don't overlap: 3 s asked for on a 4 s clip gives 2 s.
    return std::min(std::max(seconds, kShortestMove), mode == ZoomMove::Mode::inOut ? length / 2 : length);
}

// Seconds from the start of the clip. The move runs in from p1 to p2, holds until p3 and runs out
// from p3 to p4; a ramp whose two times are equal doesn't take place.
struct Times {
    double p1, p2, p3, p4;
};

// The four times of a move of length m starting at `start` (the mode's default without it).
Times timesOf(ZoomMove::Mode mode, double m, std::optional<double> start, double length) {
    // `start` is used as it comes, so the times may run past the clip. Callers have to pass the
    // finished move through fit(length).
    switch (mode) {
    case ZoomMove::Mode::zoomIn: {
        const double p1 = start.value_or(0);
        // Both late times sit at the clip's end, so there is no way back out: m = 2 on a 10 s clip
        // gives 0, 2, 10, 10.
        return {p1, p1 + m, length, length};
    }
    case ZoomMove::Mode::inOut: {
        const double p1 = start.value_or(0);
        // The ramp out may not begin before the ramp in is over. With length 10, m = 3 and start
        // 6, length - m would be 7 while the ramp in lasts until 9, so p3 becomes 9.
        return {p1, p1 + m, std::max(length - m, p1 + m), length};
    }
    case ZoomMove::Mode::zoomOut: {
        // Without a start the move ends with the clip: m = 3 on a 10 s clip gives 7 to 10. Here
        // `start` places the ramp out, not the ramp in.
        const double p3 = start.value_or(length - m);
        return {0, 0, p3, p3 + m};
    }
    }
    return {0, 0, length, length};
}

// A template because ZoomMove and AxisMove are separate types that both carry p1 to p4.
template <class Move>
void setTimes(Move& move, const Times& t) {
    move.p1 = t.p1;
    move.p2 = t.p2;
    move.p3 = t.p3;
    move.p4 = t.p4;
}

// The offset that centres the point `focus` (0…1 across or down the picture) at `scale`.
double focusOffset(double focus, double scale) {
    // The offset runs against the focus, because the picture has to move left to bring a point on
    // its right to the middle: focus 0.75 at scale 2 gives -(0.25) * 2 = -0.5. It grows with the
    // scale, so pass the scale the clip will end up with.
    return std::clamp(-(std::clamp(focus, 0.0, 1.0) - 0.5) * scale, -kOffsetLimit, kOffsetLimit);
}

// Works out the whole new move of one axis; none means the axis has no move. A named move is built
// anew, a start offset alone creates a move where there was none, and otherwise the existing move
// is adjusted. `prefix` is "x" or "y" and forms the argument names, such as x_from and x_seconds.
std::optional<AxisMove> parseAxisMove(const Json& arguments, const std::string& prefix, const std::string& focusKey,
                                      const std::optional<AxisMove>& existing, double scale, double length) {
    std::optional<double> from;
    // The focus key wins over the plain _from offset when both are given.
    if (const auto focus = number(arguments, focusKey))
        from = focusOffset(*focus, scale);
    else if (const auto given = number(arguments, prefix + "_from"))
        from = std::clamp(*given, -kOffsetLimit, kOffsetLimit);
    const auto seconds = secondsValue(arguments, prefix + "_seconds");
    const auto start = secondsValue(arguments, prefix + "_start");
    const auto smooth = boolValue(arguments, prefix + "_smooth");

    if (const auto name = stringValue(arguments, prefix + "_move")) {
        // Drops an existing move too, whatever else was given for this axis.
        if (*name == "off") return std::nullopt;
        const auto mode = moveMode(*name);
        if (!mode) throw MCPToolError{prefix + "_move is in, in_out, out or off."};
        AxisMove move;
        move.mode = *mode;
        // Naming a move keeps the start offset and smoothness of the one it replaces, but not its
        // times: those come from the arguments or from the defaults of the new mode.
        move.from = from.value_or(existing ? existing->from : 0);
        const double m = seconds ? moveLength(*seconds, *mode, length) : rampOf(*mode, length);
        setTimes(move, timesOf(*mode, m, start, length));
        move.smooth = smooth.value_or(existing ? existing->smooth : true);
        move.fit(length);
        return move;
    }
    if (!existing) {
        // With no move to adjust, a length, start or smoothness by itself has nothing to act on
        // and creates nothing.
        if (!from) return std::nullopt;
        // A start offset alone pans over the whole clip.
        AxisMove move;
        move.mode = ZoomMove::Mode::zoomIn;
        move.from = *from;
        // Unlike a named move, which falls back on the starter's ramp, this one takes the full
        // length of the clip unless seconds are given.
        const double m = seconds ? std::min(std::max(*seconds, kShortestMove), length) : length;
        setTimes(move, timesOf(ZoomMove::Mode::zoomIn, m, start, length));
        move.smooth = smooth.value_or(true);
        move.fit(length);
        return move;
    }
    AxisMove move = *existing;
    if (from) move.from = *from;
    if (smooth) move.smooth = *smooth;
    // A change of offset or smoothness alone leaves the four times exactly as stored.
    if (!seconds && !start) return move;
    // When only a new start is given, the present ramp length is measured from the move and kept.
    const double m = seconds ? moveLength(*seconds, move.mode, length)
                             : (move.mode == ZoomMove::Mode::zoomOut ? move.p4 - move.p3 : move.p2 - move.p1);
    // An in move keeps its start unless a new one is given; an out move ends with the clip.
    double begins = move.mode == ZoomMove::Mode::zoomOut ? length - m : move.p1;
    // A given start wins over both defaults. For an out move of 7 to 10 on a 10 s clip, x_seconds
    // 2 alone gives 8 to 10, while x_seconds 2 with x_start 5 gives 5 to 7.
    if (start) begins = *start;
    setTimes(move, timesOf(move.mode, m, begins, length));
    move.fit(length);
    return move;
}

std::optional<double> zoomFrom(double given) {
    // A starting scale of 1 is stored as none, within 0.0001 to allow for rounding, so that the
    // same move doesn't exist in two forms.
    const double f = std::clamp(given, kLowestScale, kHighestScale);
    return std::abs(f - 1) < 0.0001 ? std::nullopt : std::optional<double>(f);
}

// ---- effects -----------------------------------------------------------------------

// False, or an object whose "remove" is true.
bool removes(const Json* value) {
    // The boolean true is no removal, and it isn't an object either, so setEffects leaves an
    // effect given as true as it stands.
    if (!value) return false;
    if (value->is_boolean()) return !value->get<bool>();
    if (!value->is_object()) return false;
    const auto it = value->find("remove");
    // Only the JSON boolean counts; the text "true" or the number 1 doesn't remove anything.
    return it != value->end() && it->is_boolean() && it->get<bool>();
}

// The pointer leads into `arguments` and is good only as long as that object lives unchanged. A
// key holding JSON null is found and gives a pointer, not nullptr.
const Json* field(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

// A switch: true unless it holds the boolean false.
bool switchOn(const Json& object) { return boolValue(object, "on").value_or(true); }

template <class T>
void clampInto(T& target, const Json& object, const char* key, double lo, double hi) {
    // A missing key or a value that isn't a number leaves the target alone. This is what lets a
    // call change one setting of an effect and keep the others.
    if (const auto v = number(object, key)) target = std::clamp(*v, lo, hi);
}

std::optional<HueSaturation::Range> rangeNamed(std::string name) {
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes outside ASCII can be. Only the wanted name is lowered, so it matches table
    // entries written in lower case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [range, text] : json::EnumNames<HueSaturation::Range>::names)
        if (text == name) return range;
    return std::nullopt;
}

// ---- grade -------------------------------------------------------------------------

constexpr double kNeutralKelvin = 6500;
const char* const kNothingToChange = "Nothing to change: give clip_ids and at least one setting.";

// The camera Log profiles with the names people know them by, in menu order.
const std::vector<std::pair<SourceColor::CameraLog, std::string>>& cameraLogs() {
    using L = SourceColor::CameraLog;
    // Built on the first call and kept, so the returned reference stays good. The order also shows
    // in the refusal of an unknown input_color.
    static const std::vector<std::pair<L, std::string>> logs = {
        {L::canonLog3, "Canon Log 3"},       {L::canonLog2, "Canon Log 2"},    {L::sonySLog3, "Sony S-Log3"},
        {L::panasonicVLog, "Panasonic V-Log"}, {L::fujiFLog2, "Fujifilm F-Log2"}, {L::nikonNLog, "Nikon N-Log"}};
    return logs;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test has to come first: the subtraction is unsigned and would wrap round for a text
    // shorter than `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string expandHome(const std::string& path) {
    if (path == "~") return QDir::homePath().toStdString();
    // Only the user's own home is expanded; "~name/x.cube" stays as written. substr(1) keeps the
    // slash, so "~/a.cube" becomes the home path followed by "/a.cube".
    if (path.rfind("~/", 0) == 0) return QDir::homePath().toStdString() + path.substr(1);
    return path;
}

// What became of a .cube file named by `look`, checked off the main thread.
enum class CubeCheck { notAFile, missing, unreadable, readable };

// Tables are read into a context of the tool's own: only the answer matters here,
// and the renderer reads the file again into its own caches.
RenderContext& checkingContext() {
    // Made on first use and then shared by later checks. It is used only in the work
    // checkCubeThenFinish hands to the call's worker; keep it off the main thread.
    static RenderContext context;
    return context;
}

// The request as read before any clip is looked at.
struct GradeRequest {
    Project snapshot;  // the project the clips are checked on
    std::vector<std::string> ids;
    std::optional<std::pair<double, double>> picked;  // kelvin and tint from a point
    // Stays notAFile unless the look ends in .cube and isn't built in, so gradeEdits can take that
    // value to mean an unknown look name.
    CubeCheck cube = CubeCheck::notAFile;
    std::string cubePath;
};

std::optional<ColorGrade> neutralOrNot(const ColorGrade& grade) {
    // A grade that does nothing is stored as no grade, so a clip set back to neutral equals one
    // that was never graded.
    return grade.isNeutral() ? std::nullopt : std::optional<ColorGrade>(grade);
}

// The edits for every clip of the request, or the first refusal.
std::vector<MagicEdit> gradeEdits(const Json& a, const GradeRequest& r) {
    // Nothing is changed in here. The edits are only collected, so a refusal at the third clip
    // throws away those of the first two and the project stays as it was.
    if (r.ids.empty()) throw MCPToolError{kNothingToChange};
    const auto inputColor = stringValue(a, "input_color");
    const auto inputExposure = number(a, "input_exposure");
    const auto look = stringValue(a, "look");
    const auto intensity = number(a, "look_intensity");
    std::optional<double> kelvin, tint;
    // A picked point supplies both values, and the kelvin, temperature and tint arguments are then
    // not read.
    if (r.picked) {
        kelvin = r.picked->first;
        tint = r.picked->second;
    } else {
        kelvin = number(a, "kelvin");
        if (!kelvin) {
            // Temperature is an even scale in reciprocal kelvin, 1.2 units of a million / K per
            // step, used only without a kelvin value. At 50: 1000000 / 6500 = 153.85, less 60 is
            // 93.85, which gives about 10656 K, rounded to 10660 in the edit. At -50 it comes to
            // about 4676 K. The clamp also keeps the divisor well above zero.
            if (const auto t = number(a, "temperature"))
                kelvin = 1'000'000 / (1'000'000 / kNeutralKelvin - 1.2 * std::clamp(*t, -50.0, 50.0));
        }
        tint = number(a, "tint");
    }
    const auto shadows = number(a, "shadows_level");
    const auto midtones = number(a, "midtones_level");
    const auto highlights = number(a, "highlights_level");
    const auto enabled = boolValue(a, "enabled");
    // Asks whether a setting was given, not what it holds: `enabled` false or a level of 0 is a
    // change too.
    const bool colorChange = intensity || kelvin || tint || shadows || midtones || highlights || enabled;

    std::vector<MagicEdit> edits;
    for (const std::string& text : r.ids) {
        const auto id = Uuid::parse(text);
        // An id that can't be parsed and an id of no clip end in the same refusal. finishGrade
        // relies on this when it parses the ids again.
        const auto clip = id ? r.snapshot.clip(*id) : std::nullopt;
        if (!clip) throw MCPToolError{"No clip with id " + text + "."};
        const std::string name = r.snapshot.name(*clip);
        switch (clip->kind) {
        case ClipKind::video:
        case ClipKind::image: break;
        case ClipKind::audio: throw MCPToolError{name + " is sound; it has no color."};
        case ClipKind::solid:
            throw MCPToolError{name + " is a solid: its color is set with set_solid_color, not graded."};
        case ClipKind::text:
            throw MCPToolError{name + " is a title: its color, outline and shadow are set with set_title_style, not "
                                      "graded."};
        }
        if (inputColor) {
            const std::string wanted = lower(*inputColor);
            std::optional<std::string> stored;
            // An empty `stored` is also the right result for "default" and "none", so a separate
            // flag has to tell a match from an unknown name.
            bool found = false;
            for (const auto& [log, display] : cameraLogs()) {
                const std::string raw(SourceColor::rawValue(log));
                // Either form will do, in any letter case: the stored raw value or the display
                // name. The raw value is what the clip keeps.
                if (lower(raw) == wanted || lower(display) == wanted) {
                    stored = raw;
                    found = true;
                    break;
                }
            }
            if (!found && wanted != "default" && wanted != "none") {
                std::string list;
                for (const auto& [log, display] : cameraLogs())
                    list += (list.empty() ? "" : ", ") + std::string(SourceColor::rawValue(log));
                throw MCPToolError{"input_color is \"default\" or one of: " + list + "."};
            }
            edits.push_back(clipChange(clip->id, "Input color", [stored](Clip& c) { c.inputColor = stored; }));
        }
        if (inputExposure) {
            const double stops = std::clamp(*inputExposure, -4.0, 2.0);
            // Zero stops are stored as none, the same as a clip whose exposure was never set.
            const std::optional<double> stored = stops == 0 ? std::nullopt : std::optional<double>(stops);
            edits.push_back(clipChange(clip->id, "Log exposure", [stored](Clip& c) { c.inputExposure = stored; }));
        }
        if (look) {
            if (lower(*look) == "none") {
                edits.push_back(clipChange(clip->id, "No look", [](Clip& c) {
                    // Only the look is taken away and the other settings of the grade stay. If
                    // nothing else is left, the grade goes as a whole.
                    ColorGrade g = c.grade.value_or(ColorGrade{});
                    g.look.reset();
                    c.grade = neutralOrNot(g);
                }));
            } else if (BuiltInLook::named(*look)) {
                edits.push_back(MagicEdit::look(clip->id, *look));
            } else {
                // The file was checked earlier by checkCubeThenFinish; here its answer only
                // becomes an edit or a message.
                switch (r.cube) {
                case CubeCheck::notAFile:
                    throw MCPToolError{"No look called " + *look + ". list_looks has the built-in ones."};
                case CubeCheck::missing: throw MCPToolError{"No file at " + r.cubePath + "."};
                case CubeCheck::unreadable:
                    throw MCPToolError{QFileInfo(QString::fromStdString(r.cubePath)).fileName().toStdString() +
                                       " isn't a 3D .cube LUT Quillframe can read (it needs a LUT_3D_SIZE line and "
                                       "that many\u00B3 rows of three numbers)."};
                // The edit holds the expanded path, so nothing later has to deal with "~".
                case CubeCheck::readable: edits.push_back(MagicEdit::look(clip->id, r.cubePath)); break;
                }
            }
        }
        // These three have edits of their own kind, with bounds taken from range(key). The
        // remaining settings share the "Color" edit below.
        for (const auto& [key, arg] : {std::pair{MagicGradeKey::exposure, "exposure"},
                                       std::pair{MagicGradeKey::contrast, "contrast"},
                                       std::pair{MagicGradeKey::saturation, "saturation"}}) {
            if (const auto v = number(a, arg)) {
                const MagicGradeRange bounds = range(key);
                edits.push_back(MagicEdit::grade(clip->id, key, std::clamp(*v, bounds.lower, bounds.upper)));
            }
        }
        if (colorChange) {
            edits.push_back(clipChange(clip->id, "Color", [=](Clip& c) {
                // Starts from the grade the clip has when the edit is applied, not from the
                // snapshot, so a look or exposure set by an edit before it in the list is kept.
                ColorGrade g = c.grade.value_or(ColorGrade{});
                double k = g.kelvin.value_or(kNeutralKelvin);
                double v = g.lightTint.value_or(0);
                if (intensity) g.lookIntensity = std::clamp(*intensity, 0.0, 1.0);
                // Kelvin is kept in steps of 10 and tint in whole steps: 10656 becomes 10660, and
                // a tint of 3.4 becomes 3.
                if (kelvin) k = std::round(*kelvin / 10) * 10;
                if (tint) v = std::round(*tint);
                // Without this test a call that only sets, say, the shadows would also rewrite the
                // stored white balance.
                if (kelvin || tint) {
                    // Neutral values are stored as none: 6504 K rounds to 6500 and is dropped,
                    // while 6506 K rounds to 6510 and stays.
                    g.kelvin = std::abs(k - kNeutralKelvin) < 5 ? std::nullopt
                                                                : std::optional<double>(std::clamp(k, 2000.0, 15000.0));
                    g.lightTint = std::abs(v) < 0.5 ? std::nullopt : std::optional<double>(std::clamp(v, -100.0, 100.0));
                }
                if (shadows) g.shadowsLevel = std::clamp(*shadows, -100.0, 100.0);
                if (midtones) g.midtonesLevel = std::clamp(*midtones, -100.0, 100.0);
                if (highlights) g.highlightsLevel = std::clamp(*highlights, -100.0, 100.0);
                // The grade stores the opposite of the argument: `enabled` false sets `off`.
                if (enabled) g.off = !*enabled;
                c.grade = neutralOrNot(g);
            }));
        }
    }
    // Reached when clips were named but no setting among the arguments could be read.
    if (edits.empty()) throw MCPToolError{kNothingToChange};
    return edits;
}

void finishGrade(const CallPtr& call, const GradeRequest& request) {
    // Needs a run of its own, because after a wait it is called from a callback when the run in
    // setGrade has already returned. Without it a refusal from gradeEdits would have nothing to
    // turn it into an answer.
    call->run([&]() -> Json {
        // The clips are checked on the project as it is now: what the call
        // waited for (a .cube file read, a picked white balance) gave others
        // time to change it, and a clip deleted meanwhile is refused rather
        // than answered as graded.
        GradeRequest current = request;
        current.snapshot = call->now();
        std::vector<Uuid> ids;
        std::vector<MagicEdit> edits = gradeEdits(call->arguments, current);
        // Must come after gradeEdits, which has refused any id that doesn't parse; only that makes
        // the dereference valid.
        for (const std::string& text : request.ids) ids.push_back(*Uuid::parse(text));
        performThenList(std::move(edits), call, std::move(ids));
        return nullptr;
    });
}

// Reads a .cube file the look names, off the main thread, before the clips are checked.
void checkCubeThenFinish(const CallPtr& call, GradeRequest request) {
    const auto look = stringValue(call->arguments, "look");
    // Looks that need no file go straight on: none given, "none", a built-in name or a text
    // without the ending. A built-in name wins over a file, and the ending may be in either letter
    // case.
    if (!look || lower(*look) == "none" || BuiltInLook::named(*look) ||
        !endsWith(lower(expandHome(*look)), ".cube")) {
        finishGrade(call, request);
        return;
    }
    request.cubePath = expandHome(*look);
    const std::string path = request.cubePath;
    // The first function runs on the worker and gets only its own copy of the path; the second
    // gets the answer on the main thread. The captured shared pointer keeps the call alive in
    // between.
    runThenOnMain(
        *call->worker, call->context,
        [path] {
            // Tested first so that a wrong path and a file that isn't a usable table get different
            // messages.
            if (!QFileInfo::exists(QString::fromStdString(path))) return CubeCheck::missing;
            return GradeBaker::cubeFile(checkingContext(), path) ? CubeCheck::readable : CubeCheck::unreadable;
        },
        [call, request](CubeCheck check) mutable {
            request.cube = check;
            finishGrade(call, request);
        });
}

}  // namespace

// Collects the clip ids, then passes the request along: with neutral_point it first waits for the
// model to pick a white balance, then checkCubeThenFinish may wait for a file, and finishGrade
// makes the edits. Each stage either hands on or answers with a refusal, so the call is answered
// once.
void setGrade(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& a = call->arguments;
        GradeRequest request;
        request.snapshot = call->now();
        const auto list = a.find("clip_ids");
        // The list counts only if it holds nothing but strings; otherwise clip_id is tried. An
        // empty list passes the test, so clip_id isn't looked at and the call is refused later for
        // having no clips.
        if (list != a.end() && list->is_array() &&
            std::all_of(list->begin(), list->end(), [](const Json& v) { return v.is_string(); })) {
            for (const Json& v : *list) request.ids.push_back(v.get<std::string>());
        } else if (const auto one = stringValue(a, "clip_id")) {
            request.ids.push_back(*one);
        }
        const auto point = a.find("neutral_point");
        if (point == a.end() || !point->is_array()) {
            checkCubeThenFinish(call, std::move(request));
            return nullptr;
        }
        std::vector<double> xy;
        for (const Json& v : *point)
            if (v.is_number()) xy.push_back(v.get<double>());
        if (xy.size() != 2 || !std::all_of(xy.begin(), xy.end(), [](double v) { return v >= 0 && v <= 1; }))
            throw MCPToolError{"neutral_point is [x, y], each 0...1."};
        if (call->draft)
            throw MCPToolError{"neutral_point isn't available while making a Magic edit; set kelvin and tint."};
        // A time on the timeline, not within the clip, as the comparison with the clip's start
        // below shows.
        const double t = secondsValue(a, "neutral_time").value_or(call->playhead());
        const auto first = request.ids.empty() ? std::nullopt : Uuid::parse(request.ids.front());
        const auto clip = first ? request.snapshot.clip(*first) : std::nullopt;
        // The end is exclusive: a clip from 2 s to 5 s accepts 2 but not 5. Only the first clip is
        // sampled, and the balance found there is applied to every clip of the request.
        if (!clip || !(clip->start <= t && t < clip->end()))
            throw MCPToolError{"neutral_time has to be within the first clip."};
        // The model is held by a QPointer, which turns null when the editor model is destroyed.
        if (!call->model) throw MCPToolError{"Quillframe isn't ready yet."};
        call->model->balanceOf(*clip, xy[0], xy[1], t,
                               [call, request](std::optional<std::pair<double, double>> picked) mutable {
                                   if (!picked) {
                                       // Answers through fail instead of throwing, since the
                                       // surrounding run may have returned by the time the result
                                       // arrives.
                                       call->fail("There's no white or grey to go by at that point (too dark, "
                                                  "blown out, or a colour).");
                                       return;
                                   }
                                   request.picked = picked;
                                   checkCubeThenFinish(call, std::move(request));
                               });
        return nullptr;
    });
}

// The order of the steps matters: the scale is settled first, then the zoom, which may raise it,
// and only then the focus points and axis moves, whose offsets depend on it.
void setTransform(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& a = call->arguments;
        const Clip clip = clipArg(a, call->now());
        if (!clip.isTransformable()) {
            if (clip.kind == ClipKind::text) throw MCPToolError{"Titles are placed with set_title_style."};
            throw MCPToolError{"Sound has no picture to move."};
        }
        const double length = clip.duration;
        // A reset starts from the default transform, and the other arguments of the same call are
        // then applied on top of it.
        ClipTransform t = boolValue(a, "reset").value_or(false) ? ClipTransform{} : clip.transform.value_or(ClipTransform{});
        const auto scale = number(a, "scale");
        if (scale) t.scale = std::clamp(*scale, kLowestScale, kHighestScale);
        if (const auto x = number(a, "x")) t.x = std::clamp(*x, -kOffsetLimit, kOffsetLimit);
        if (const auto y = number(a, "y")) t.y = std::clamp(*y, -kOffsetLimit, kOffsetLimit);
        if (const auto rotation = number(a, "rotation")) {
            if (clip.kind == ClipKind::solid) throw MCPToolError{"A solid color has nothing to rotate."};
            // Multiples of 90 up to 3600 either way pass, so -90 is one turn back and 450 is five
            // turns. The limit also keeps the conversion to int below in range.
            if (!std::isfinite(*rotation) || std::abs(*rotation) > 3600 || std::fmod(*rotation, 90) != 0)
                throw MCPToolError{"rotation is 0, 90, 180 or 270 (clockwise)."};
            // Cleared first so that the rotation given is the final one, not one added to the
            // turns the clip already had.
            t.quarterTurns.reset();
            t.turn(static_cast<int>(*rotation / 90));
        }
        if (const auto zoom = stringValue(a, "zoom")) {
            if (*zoom == "off") {
                t.zoom.reset();
            } else {
                const auto mode = moveMode(*zoom);
                if (!mode) throw MCPToolError{"zoom is in, in_out, out or off."};
                // A zoom needs a scale to work towards. At 1.01 or less it becomes 2, but a scale
                // given in this call is kept, even if it is 1.
                if (!scale && t.scale <= 1.01) t.scale = kDefaultZoomScale;
                // Built from the starter, so unlike an axis move it takes over neither the start
                // scale nor the smoothness of the zoom it replaces.
                ZoomMove z = ZoomMove::starter(*mode, length);
                const auto seconds = secondsValue(a, "zoom_seconds");
                const double m = seconds ? moveLength(*seconds, *mode, length) : rampOf(*mode, length);
                setTimes(z, timesOf(*mode, m, secondsValue(a, "zoom_start"), length));
                z.smooth = boolValue(a, "zoom_smooth").value_or(true);
                if (const auto from = number(a, "zoom_from")) z.from = zoomFrom(*from);
                z.fit(length);
                t.zoom = z;
            }
        } else if (t.zoom) {
            // Without a "zoom" argument an existing zoom can change its smoothness and start
            // scale; its times stay, and zoom_seconds and zoom_start aren't read.
            if (const auto smooth = boolValue(a, "zoom_smooth")) t.zoom->smooth = *smooth;
            if (const auto from = number(a, "zoom_from")) t.zoom->from = zoomFrom(*from);
        }
        // Has to follow the zoom. With focus_x 0.75 and zoom "in" on a clip at scale 1, the scale
        // is now 2 and x becomes -0.5; worked out earlier it would be -0.25. A focus also replaces
        // an x given in the same call.
        if (const auto focus = number(a, "focus_x")) t.x = focusOffset(*focus, t.scale);
        if (const auto focus = number(a, "focus_y")) t.y = focusOffset(*focus, t.scale);
        t.xMove = parseAxisMove(a, "x", "from_focus_x", t.xMove, t.scale, length);
        t.yMove = parseAxisMove(a, "y", "from_focus_y", t.yMove, t.scale, length);
        t.clampOffsets();
        // A transform equal to the default is stored as none, so a clip moved back to its place
        // counts as untouched.
        const std::optional<ClipTransform> stored = t == ClipTransform{} ? std::nullopt : std::optional(t);
        performThenList({clipChange(clip.id, "Transform", [stored](Clip& c) { c.transform = stored; })}, call,
                        {clip.id});
        return nullptr;
    });
}

// Builds the new value of each effect from a copy of the clip's present one and applies them
// together at the end, so a refusal in a later effect also holds back the earlier ones. An effect
// that isn't named keeps its value.
void setEffects(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& a = call->arguments;
        const Project project = call->now();
        const Clip clip = clipArg(a, project);

        std::vector<MagicEdit> voiceEdits;
        if (const Json* voice = field(a, "voice_isolation")) {
            std::vector<Clip> sounds;
            if (clip.kind == ClipKind::audio) {
                sounds.push_back(clip);
            } else if (clip.linkID) {
                // Reached only when the clip has a link. Two empty link ids compare equal, so
                // without that condition every unlinked sound of the project would be taken.
                for (const Clip& c : project.clips)
                    if (c.kind == ClipKind::audio && c.linkID == clip.linkID) sounds.push_back(c);
            }
            if (sounds.empty()) throw MCPToolError{project.name(clip) + " has no sound to enhance."};
            for (const Clip& sound : sounds) {
                std::optional<VoiceIsolation> value = sound.voiceIsolation;
                if (removes(voice)) {
                    value.reset();
                } else if (voice->is_object()) {
                    // A sound without the effect starts at full amount: {"amount": 40} gives 40
                    // switched on, and an empty object gives 100.
                    VoiceIsolation v = sound.voiceIsolation.value_or(VoiceIsolation{.on = true, .amount = 100});
                    // Switches on unless told otherwise, so an object that leaves out "on" also
                    // turns an effect back on that was off. The other effects below do the same.
                    v.on = switchOn(*voice);
                    clampInto(v.amount, *voice, "amount", 0, 100);
                    value = v;
                }
                voiceEdits.push_back(clipChange(sound.id, "Voice Isolation", [value](Clip& c) { c.voiceIsolation = value; }));
            }
        }
        // A sound clip ends here in either case; arguments for picture effects given along with
        // voice_isolation aren't read.
        if (clip.kind == ClipKind::audio) {
            if (voiceEdits.empty()) throw MCPToolError{"Sound takes voice_isolation; the other effects are for pictures."};
            performThenList(std::move(voiceEdits), call, {clip.id});
            return nullptr;
        }
        if (!clip.isTransformable()) throw MCPToolError{"Titles have their own outline and shadow: set_title_style."};
        const bool picture = clip.kind == ClipKind::video || clip.kind == ClipKind::image;

        std::optional<ClipMask> mask = clip.mask;
        if (const Json* m = field(a, "mask")) {
            if (removes(m)) {
                mask.reset();
            } else if (m->is_object()) {
                ClipMask v = clip.mask.value_or(ClipMask{});
                v.on = switchOn(*m);
                // The centre may lie up to one picture size outside the picture, while width and
                // height below keep at least 0.02 so the mask can't shrink to nothing.
                clampInto(v.x, *m, "x", -1, 2);
                clampInto(v.y, *m, "y", -1, 2);
                clampInto(v.width, *m, "width", 0.02, 2);
                clampInto(v.height, *m, "height", 0.02, 2);
                clampInto(v.feather, *m, "feather", 0, 200);
                clampInto(v.corners, *m, "corners", 0, 100);
                clampInto(v.shadow, *m, "shadow", 0, 100);
                mask = v;
            }
        }
        std::optional<ChromaKey> key = clip.greenScreen;
        if (const Json* g = field(a, "green_screen")) {
            if (removes(g)) {
                key.reset();
            } else if (g->is_object()) {
                // Stands inside the object branch, so a solid refuses a new key but still lets one
                // be removed.
                if (clip.kind == ClipKind::solid) throw MCPToolError{"A solid has no screen to take out."};
                ChromaKey v = clip.greenScreen.value_or(ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10});
                v.on = switchOn(*g);
                // Only the exact text "blue" selects blue; another text selects the other screen,
                // and without one the present choice stays.
                if (const auto screen = stringValue(*g, "screen")) v.blue = *screen == "blue";
                clampInto(v.threshold, *g, "threshold", 0, 100);
                clampInto(v.feather, *g, "feather", 0, 100);
                key = v;
            }
        }
        std::optional<HueSaturation> hue = clip.hueSaturation;
        if (const Json* h = field(a, "hue_saturation")) {
            if (removes(h)) {
                hue.reset();
            } else if (h->is_object()) {
                if (!picture) throw MCPToolError{"Hue/Saturation is for video and photos."};
                HueSaturation v = clip.hueSaturation.value_or(HueSaturation{});
                const auto rangeText = stringValue(*h, "range");
                // A missing or unknown range name falls back on master instead of being refused.
                const HueSaturation::Range range =
                    (rangeText ? rangeNamed(*rangeText) : std::nullopt).value_or(HueSaturation::Range::master);
                // Works on a copy of this one range, written back below, so the shifts of the
                // other ranges stay. Within the range, keys that aren't given keep their values
                // too.
                HueSaturation::Shift shift = v.shift(range);
                clampInto(shift.hue, *h, "hue", -180, 180);
                clampInto(shift.saturation, *h, "saturation", -100, 100);
                clampInto(shift.lightness, *h, "lightness", -100, 100);
                // A range that shifts nothing is taken out of the map, so setting its values back
                // to 0 leaves no empty entry behind.
                if (shift.isZero())
                    v.shifts.erase(range);
                else
                    v.shifts[range] = shift;
                v.on = switchOn(*h);
                hue = v;
            }
        }
        std::optional<LevelsAdjust> levels = clip.levels;
        if (const Json* l = field(a, "levels")) {
            if (removes(l)) {
                levels.reset();
            } else if (l->is_object()) {
                if (!picture) throw MCPToolError{"Levels is for video and photos."};
                LevelsAdjust v = clip.levels.value_or(LevelsAdjust{});
                v.on = switchOn(*l);
                clampInto(v.black, *l, "black", 0, 254);
                clampInto(v.white, *l, "white", 1, 255);
                // The midtone handle is placed once black and white stand where they will stay.
                if (v.white <= v.black) v.white = std::min(v.black + 1, 255.0);
                if (const auto at = number(*l, "midtones")) v.midtones = v.midtonesAt(*at);
                levels = v;
            }
        }
        // No argument changes the drop shadow here. It is carried along because the edit writes
        // the effects as one set.
        const std::optional<TextShadow> shadow = clip.dropShadow;
        std::vector<MagicEdit> edits{clipChange(clip.id, "Effects", [mask, key, shadow, hue, levels](Clip& c) {
            c.mask = mask;
            c.greenScreen = key;
            c.dropShadow = shadow;
            c.hueSaturation = hue;
            c.levels = levels;
        })};
        // The voice edits change other clips when the sound is linked, yet they go into the same
        // list, so picture and sound are handed over in one call.
        for (MagicEdit& edit : voiceEdits) edits.push_back(std::move(edit));
        performThenList(std::move(edits), call, {clip.id});
        return nullptr;
    });
}

}  // namespace qf::MCPTools
