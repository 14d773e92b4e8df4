// Where clips sit and how fast they play. Each tool acts on the named clip
// together with the clips linked to it, leaving out those on locked tracks.

#include "mcp/tools/timing_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "mcp/tools/perform.h"

namespace qf::MCPTools {
namespace {

// Reads a snapshot of the project, checks the request against it, and hands edits to perform. The
// edit tools throw before any edit is handed on, and return null because the answer is given by a
// callback that runs after the edits; where clips are shown, it reads the project again to report
// their new state. Linked clips are gathered first and locked ones dropped, so one edit carries a
// video clip and its sound together. Speeds and ramps are changed by a function run on the project
// it is given, which puts the project back when only rounding differs.
constexpr double kSlowest = 0.05;
constexpr double kFastest = 100;
constexpr double kDefaultEase = 0.4;
constexpr double kShortestEase = 0.04;
constexpr double kNoEase = 0.001;  // as a fraction of the played part of the file
const char* const kNoSpeed = "Only video and sound clips have a speed.";

// The named clip and the clips linked to it that are not on locked tracks.
std::vector<Uuid> editedSet(const Project& project, const Clip& clip) {
    // The named clip goes through the same lock filter as the others. The set leaves each id once,
    // in sorted order, so the named clip isn't necessarily first.
    const std::set<Uuid> ids = project.unlocked(project.linked({clip.id}));
    return {ids.begin(), ids.end()};
}

// Zero and negative speeds become 0.05, and 500 becomes 100.
double speedLimit(double speed) { return speed <= kSlowest ? kSlowest : std::min(speed, kFastest); }

std::string twoDecimals(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// Whether two projects differ only by rounding in their clips' times and
// ramps: a speed or ramp asked for again lands a hair away from itself, which
// is no change and makes no undo step.
bool sameButForRounding(const Project& before, const Project& after) {
    // Clips are compared by position below, so the counts must match before indexing.
    if (before.clips.size() != after.clips.size()) return false;
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9; };
    std::vector<Clip> evened;
    for (std::size_t i = 0; i < after.clips.size(); ++i) {
        const Clip& was = before.clips[i];
        Clip now = after.clips[i];
        if (!near(was.start, now.start) || !near(was.duration, now.duration) ||
            !near(was.sourceStart, now.sourceStart) || !near(was.speed, now.speed) ||
            was.ramp.has_value() != now.ramp.has_value())
            return false;
        if (was.ramp) {
            const SpeedRamp &a = *was.ramp, &b = *now.ramp;
            if (!near(a.inFrom, b.inFrom) || !near(a.inTo, b.inTo) || !near(a.outFrom, b.outFrom) ||
                !near(a.outTo, b.outTo) || !near(a.startSpeed, b.startSpeed) || !near(a.endSpeed, b.endSpeed))
                return false;
            // All six ramp values are near enough by now, so the old ramp stands in for the new
            // one and the exact comparison at the end can't trip over them.
            now.ramp = was.ramp;
        }
        now.start = was.start;
        now.duration = was.duration;
        now.sourceStart = was.sourceStart;
        now.speed = was.speed;
        evened.push_back(std::move(now));
    }
    // With the rounding evened out, everything else is compared exactly: a changed track, gain or
    // marker still makes the projects differ.
    Project same = after;
    same.clips = CowVector<Clip>(evened);
    return same == before;
}

// Performs the edits and answers with the views of the clips.
void performThenShow(const CallPtr& call, std::vector<MagicEdit> edits, std::vector<Uuid> ids) {
    // The callback holds its own copies of the call and the ids, so it doesn't depend on the
    // variables of the tool that started it.
    perform(std::move(edits), call, [call, ids = std::move(ids)] {
        call->run([&]() -> Json { return json(clipsJSON(ids, call->now())); });
    });
}

}  // namespace

void splitClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const Clip clip = clipArg(call->arguments, now);
        // Snapped before the range test, so the test is made on the time the blade will use.
        const double at = now.snapFrame(secondsArg(call->arguments, "at"));
        const double half = 0.5 / now.fps;
        // Both pieces need some length. At 25 fps half a frame is 0.02 s, so a clip from 2 to 5
        // refuses a cut at 2 and takes one at 2.04. Written as a negation, the test also refuses a
        // time that isn't a number.
        if (!(clip.start + half < at && at < clip.end() - half)) {
            throw MCPToolError{threeText(at) + "s isn't inside the clip (" + threeText(clip.start) + "\u2013" +
                               threeText(clip.end()) + ")."};
        }
        const std::vector<Uuid> ids = editedSet(now, clip);
        std::map<Uuid, Uuid> pieces;
        std::vector<Uuid> rights;
        // The ids of the right-hand pieces are chosen before the cut, so the callback can look
        // them up afterwards. The left-hand pieces keep the original ids, and rights follows the
        // order of ids.
        for (const Uuid& id : ids) rights.push_back(pieces[id] = Uuid::random());
        perform({MagicEdit::blade(ids, at, pieces, Uuid::random())}, call, [call, ids, rights] {
            call->run([&]() -> Json {
                const Project after = call->now();
                return json({{"left", clipsJSON(ids, after)}, {"right", clipsJSON(rights, after)}});
            });
        });
        return nullptr;
    });
}

void moveClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const Clip clip = clipArg(call->arguments, now);
        const double start = std::max(0.0, secondsArg(call->arguments, "start"));
        // Only the named clip can be given a new track, and it must be of the clip's own kind; the
        // linked clips are not in the map.
        std::map<Uuid, Uuid> tracks;
        if (const auto name = stringValue(call->arguments, "track"))
            tracks[clip.id] = trackArg(*name, now, trackKind(clip.kind));
        const std::vector<Uuid> ids = editedSet(now, clip);
        performThenShow(call, {MagicEdit::move(ids, clip.start, now.snapFrame(start), tracks)}, ids);
        return nullptr;
    });
}

void trimClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const Clip clip = clipArg(call->arguments, now);
        const std::vector<Uuid> ids = editedSet(now, clip);
        // The start edge can't reach before the beginning of the file, nor
        // the end edge past its end.
        const auto lowest = [](const Clip& c) { return c.playsSource() ? c.start - c.timelineSpan(0, c.sourceStart) : 0; };
        // Infinity means no limit: the clip plays no file, or the project knows no end for it.
        const auto highest = [&now](const Clip& c) {
            if (c.playsSource())
                if (const auto limit = now.sourceLimit(c)) return c.start + c.timelineSpan(c.sourceStart, *limit);
            return std::numeric_limits<double>::infinity();
        };

        const auto start = secondsValue(call->arguments, "start");
        const auto end = secondsValue(call->arguments, "end");
        // An edge that wasn't given keeps its exact present time and isn't snapped.
        const double newStart = start ? now.snapFrame(std::max({0.0, lowest(clip), *start})) : clip.start;
        const double newEnd = end ? now.snapFrame(std::min(highest(clip), *end)) : clip.end();
        // Both edges lie on frames, so a hair below a frame is a frame.
        const double frame = 1 / now.fps;
        if (!(newEnd - newStart >= frame - 1e-9)) throw MCPToolError{"That would leave the clip with no length."};

        // An edge asked for where it already is (on its frame) stays put.
        const double half = 0.5 / now.fps;
        // At 25 fps a difference up to 0.02 s is no move, so a clip lying slightly off the grid
        // isn't shifted by asking for its present edge.
        const bool head = std::abs(newStart - clip.start) > half;
        const bool tail = std::abs(newEnd - clip.end()) > half;
        // The linked clips' edges go to the same times, each within its own
        // file. A linked clip that lies apart from the named one (a clip
        // placed over one of them cut it) and would be left with less than a
        // frame keeps its edges: a trim never turns a clip's end before its
        // start.
        struct Edge {
            double from, to;
            std::vector<Uuid> ids;
        };
        std::vector<Edge> heads, tails;
        // Clips going to one time make one edit, which slides from the named clip's edge.
        const auto add = [&clip](std::vector<Edge>& edges, double from, double to, const Uuid& id) {
            for (Edge& e : edges)
                if (e.to == to) {
                    if (id == clip.id) e.from = from;
                    return e.ids.push_back(id);
                }
            edges.push_back({from, to, {id}});
        };
        for (const Uuid& id : ids) {
            // The ids were gathered from this same snapshot, so the lookup finds a clip.
            const Clip c = *now.clip(id);
            const bool named = id == clip.id;
            double s = c.start, e = c.end();
            if (head) s = named ? newStart : now.snapFrame(std::max({0.0, lowest(c), newStart}));
            if (tail) e = named ? newEnd : now.snapFrame(std::min(highest(c), newEnd));
            if (!(e - s >= frame - 1e-9)) continue;
            // A linked clip is tested against its own edge, so one that is already at the target
            // or held there by its file adds no edit.
            if (std::abs(s - c.start) > half) add(heads, c.start, s, id);
            if (std::abs(e - c.end()) > half) add(tails, c.end(), e, id);
        }
        std::vector<MagicEdit> edits;
        for (Edge& e : heads) edits.push_back(MagicEdit::trimHead(std::move(e.ids), e.from, e.to));
        for (Edge& e : tails) edits.push_back(MagicEdit::trimTail(std::move(e.ids), e.from, e.to));
        // With no edit to perform there is no callback to answer, so the present state is returned
        // here.
        if (edits.empty()) return json(clipsJSON(ids, now));
        performThenShow(call, std::move(edits), ids);
        return nullptr;
    });
}

void setSpeed(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const Clip clip = clipArg(call->arguments, now);
        if (!clip.playsSource()) throw MCPToolError{kNoSpeed};
        const double speed = speedLimit(numArg(call->arguments, "speed"));
        const std::vector<Uuid> ids = editedSet(now, clip);
        char label[64];
        // A speed of 2 reads "Speed ×2" and 0.5 reads "Slow ×0.5"; exactly 1 counts as Speed.
        std::snprintf(label, sizeof label, speed >= 1 ? "Speed \u00D7%g" : "Slow \u00D7%g", speed);
        const std::set<Uuid> set(ids.begin(), ids.end());
        // The comparison is with the project handed in, not with the snapshot above, so putting it
        // back can't undo anything that happened in between.
        auto body = [set, speed](Project& p) {
            const Project before = p;
            p.setSpeed(set, speed, false);
            if (sameButForRounding(before, p)) p = before;
        };
        performThenShow(call, {MagicEdit::change(clip.id, label, body)}, ids);
        return nullptr;
    });
}

void setSpeedRamp(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& args = call->arguments;
        const Project now = call->now();
        const Clip clip = clipArg(args, now);
        if (!clip.playsSource()) throw MCPToolError{kNoSpeed};
        const std::vector<Uuid> ids = editedSet(now, clip);
        const std::set<Uuid> set(ids.begin(), ids.end());

        // Removal wins over the other arguments; speed, from and to aren't looked at.
        if (boolValue(args, "remove").value_or(false)) {
            auto body = [set](Project& p) { p.retime(set, false, [](Clip& c) { c.ramp.reset(); }); };
            performThenShow(call, {MagicEdit::change(clip.id, "No ramp", body)}, ids);
            return nullptr;
        }
        const auto speed = number(args, "speed");
        if (!speed) throw MCPToolError{"speed is needed (or remove: true)."};
        const double s0 = clip.sourceStart;
        // The floor keeps the divisions by len below from dividing by zero.
        const double len = std::max(0.000001, clip.sourceLength());
        const double s1 = s0 + len;
        const double ease = std::max(kShortestEase, secondsValue(args, "ease").value_or(kDefaultEase));
        const auto around = number(args, "around");
        const auto from = secondsValue(args, "from");
        const auto to = secondsValue(args, "to");
        if (!from && !to)
            throw MCPToolError{"Give from and/or to (seconds in the file); for one speed throughout, use set_speed."};

        const auto fraction = [](double x) { return std::clamp(x, 0.0, 1.0); };
        // The range is held inside the played part of the file, and its end never comes before its
        // start: from 8 and to 6 both become 8.
        const double f = from ? std::min(s1, std::max(s0, *from)) : s0;
        const double t = to ? std::min(s1, std::max(f, *to)) : s1;
        // These values mean no ease on either side. One is filled in below only if its edge lies
        // more than 0.001 s inside the clip.
        double inFrom = 0, inTo = 0, outFrom = 1, outTo = 1;
        if (from && f > s0 + 0.001) {
            // The ease lies before from and, on the other side, after to. For a part from 10 to 20
            // with from 13, to 16 and ease 0.4, the points are 0.26, 0.3, 0.6 and 0.64. With from
            // 10.2 the first would be -0.02 and is cut to 0, leaving a shorter ease.
            inFrom = fraction((f - ease - s0) / len);
            inTo = fraction((f - s0) / len);
        }
        if (to && t < s1 - 0.001) {
            outFrom = fraction((t - s0) / len);
            outTo = fraction((t + ease - s0) / len);
        }
        // With from 10 and to 20 on that same part, neither edge is inside, both eases stay empty
        // and the request is refused.
        if (inTo - inFrom < kNoEase && outTo - outFrom < kNoEase) {
            throw MCPToolError{
                "That ramp would sit outside the clip: from and to should be inside its part of the file (" +
                twoDecimals(s0) + "\u2013" + twoDecimals(s1) + "s)."};
        }
        const double middle = speedLimit(*speed);
        // The speed outside the range is the same on both sides, and normal speed unless around is
        // given.
        const double outer = speedLimit(around.value_or(1));
        // Fractions rather than seconds, as one set of points serves the whole set of clips.
        const std::array<double, 4> points{inFrom, inTo, outFrom, outTo};
        auto body = [set, middle, outer, points](Project& p) {
            const Project before = p;
            p.setRamp(set, middle, points, outer, outer, false);
            if (sameButForRounding(before, p)) p = before;
        };
        performThenShow(call, {MagicEdit::change(clip.id, middle < outer ? "Slow-mo ramp" : "Speed ramp", body)}, ids);
        return nullptr;
    });
}

void deleteClips(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        std::set<Uuid> named;
        const auto it = call->arguments.find("clip_ids");
        // Checked before the loop because get throws on an item that isn't a string. A missing
        // list, or one with any other kind of item, names no clips and ends in the error below.
        const bool strings = it != call->arguments.end() && it->is_array() &&
                             std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_string(); });
        if (strings) {
            for (const Json& item : *it) {
                const std::string given = item.get<std::string>();
                const auto id = Uuid::parse(given);
                // One bad id refuses the whole call, so a list is never partly deleted.
                if (!id || !now.clip(*id)) throw MCPToolError{"No clip with id " + given + "."};
                named.insert(*id);
            }
        }
        const std::set<Uuid> ids = now.unlocked(now.linked(named));
        if (ids.empty()) throw MCPToolError{"Nothing to delete (locked tracks?)."};
        const bool ripple = boolValue(call->arguments, "ripple").value_or(false);
        // Linked clips are counted too: naming a video clip with its linked sound answers "Deleted
        // 2 clips."
        const std::size_t count = ids.size();
        perform({MagicEdit::remove({ids.begin(), ids.end()}, ripple)}, call, [call, count] {
            call->answer(text("Deleted " + std::to_string(count) + " clip" + (count == 1 ? "" : "s") + "."));
        });
        return nullptr;
    });
}

}  // namespace qf::MCPTools
