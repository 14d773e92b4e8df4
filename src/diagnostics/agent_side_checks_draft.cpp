// The check of editing through the tools inside the agent's Magic draft: the
// editor's own project stays as it was, and the draft's edits, as a plan,
// rebuild the draft's project in every order the plan's waits allow.

#include <algorithm>
#include <cmath>
#include <set>

#include <QCoreApplication>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/core/magic_plan.h"
#include "magic/mcp_draft.h"

namespace qf::diagnostics {

using nlohmann::json;

namespace {

// Gives "[0, 2, 1]" for three values and "[]" for none; orderDiffers uses it for both an order and
// a task's waits, so the two can be compared by eye in the log.
std::string intList(const std::vector<int>& values) {
    std::string out = "[";
    for (size_t k = 0; k < values.size(); ++k) out += (k ? ", " : "") + std::to_string(values[k]);
    return out + "]";
}

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a kind is added. A value that matches no case falls through to the return below.
const char* kindName(ClipKind kind) {
    switch (kind) {
        case ClipKind::video: return "video";
        case ClipKind::audio: return "audio";
        case ClipKind::image: return "image";
        case ClipKind::solid: return "solid";
        case ClipKind::text: return "text";
    }
    return "";
}

// Puts the clips in an order that depends on their ids alone. Replaying a plan in another order
// can add the same clips in another sequence, and a plain comparison of projects would call that a
// difference. The project comes in by value, so the caller's copy keeps its own order. Both sides
// of a comparison must go through here.
Project clipsById(Project p) {
    std::vector<Clip> clips(p.clips.begin(), p.clips.end());
    std::stable_sort(clips.begin(), clips.end(),
                     [](const Clip& a, const Clip& b) { return a.id.toString() < b.id.toString(); });
    p.clips = CowVector<Clip>(std::move(clips));
    return p;
}

// Text that is no id and an id that no clip has both give an empty result, so callers need only
// one test.
std::optional<Clip> lookUp(const Project& p, const std::string& text) {
    const auto parsed = Uuid::parse(text);
    return parsed ? p.clip(*parsed) : std::nullopt;
}

}  // namespace

// Returns drawn + 1 orders of task indices. The first is the plan's own, 0 to n-1, taken as it
// stands without looking at the waits; the others are built one task at a time from those whose
// waits are already met. Orders are not compared with each other, so a small plan can give the
// same one several times.
std::vector<std::vector<int>> replayOrders(const MagicPlan& plan, int drawn) {
    const int n = int(plan.tasks.size());
    std::vector<std::vector<int>> orders(1);
    for (int k = 0; k < n; ++k) orders[0].push_back(k);
    // A fixed starting state makes the drawn orders the same on every run for the same plan, so a
    // failing order number in the log can be found again.
    SeededRandom random(0);
    random.state = 0x9E3779B97F4A7C1Cull;  // the state itself, not a seed the generator mixes
    for (int d = 0; d < drawn; ++d) {
        std::vector<int> order;
        std::set<int> taken;
        while (int(order.size()) < n) {
            // Collected anew for each step, because the task just taken may have released others.
            // Indices go in ascending, so a given random number picks the same task each time.
            std::vector<int> ready;
            for (int k = 0; k < n; ++k) {
                if (taken.count(k)) continue;
                const auto& after = plan.tasks[k].after;
                // A task with no waits passes at once, since all_of is true for an empty range;
                // that is how the first step finds something to take.
                if (std::all_of(after.begin(), after.end(), [&](int a) { return taken.count(a) > 0; }))
                    ready.push_back(k);
            }
            // Waits always name earlier tasks, so a ready task exists; a
            // broken plan ends the order short rather than looping.
            if (ready.empty()) break;
            const double r = random.next();
            // Scales the random number to an index: 0.6 with three ready tasks gives 1.8, cut to
            // 1, the second of them. The remainder keeps the index in range should the product
            // ever reach the size itself.
            const int pick = ready[size_t(r * double(ready.size())) % ready.size()];
            order.push_back(pick);
            taken.insert(pick);
        }
        // After an early break this order holds fewer than n tasks. orderDiffers then applies only
        // those, so the missing edits can show up as a difference.
        orders.push_back(std::move(order));
    }
    return orders;
}

// Applies the tasks to a copy of the base in the order numbered n and returns true when the
// outcome is not the expected project. The n must be an index into orders, and each order must
// hold valid task indices, as replayOrders makes them.
bool orderDiffers(const Project& base, const MagicPlan& plan, const Project& expected,
                  const std::vector<std::vector<int>>& orders, int n, bool verbose) {
    Project replayed = base;
    for (int task : orders[size_t(n)]) plan.tasks[size_t(task)].edit.apply(replayed, 1);
    replayed = clipsById(replayed);
    const Project wanted = clipsById(expected);
    // Compares whole projects, not just their clips, so a difference in another part of the
    // project, such as the frame size, counts too.
    if (replayed == wanted) return false;
    // Without --verbose only orders 0, 1 and 2 are described in the log. Later ones still count as
    // failing, and one broken plan does not fill the log with over twenty long lines.
    if (n >= 3 && !verbose) return true;
    std::vector<std::string> differing;
    // Walks the replayed clips only, so "gone" means that the expected project has no such clip. A
    // clip that only the expected project has is not listed; it shows in the two counts of the log
    // line, replayed first. An empty list with equal counts points to a difference outside the
    // clips.
    for (const Clip& c : replayed.clips) {
        const auto there = wanted.clip(c.id);
        if (there && *there == c) continue;
        differing.push_back(std::string(kindName(c.kind)) + "@" + number(c.start) + "-" + number(c.end()) + " vs " +
                            (there ? number(there->start) + "-" + number(there->end()) : std::string("gone")));
    }
    std::string after = "[";
    std::vector<std::string> labels;
    for (size_t t = 0; t < plan.tasks.size(); ++t) {
        after += (t ? ", " : "") + intList(plan.tasks[t].after);
        labels.push_back(plan.tasks[t].edit.label(1));
    }
    after += "]";
    SelfTest::log("  order " + std::to_string(n) + " " + intList(orders[size_t(n)]) + " differs: " +
                  list(differing) + " counts " + std::to_string(replayed.clips.size()) + "/" +
                  std::to_string(wanted.clips.size()) + " after=" + after + " labels=" + list(labels));
    return true;
}

// Runs a fixed script of tool calls on a draft, then judges three things: the editor's project,
// the draft's result, and the plan made from the draft's edits. The result serves as the expected
// outcome for each replay order, so it is read once, after the last call.
CheckLine magicDraftCheck(const SelfTestRun& run) {
    const ToolProject setup = toolProject(run);
    EditorModel m(QString(), false);
    m.history().load(setup.project, std::nullopt, false);
    // Taken from the history after loading, so that the draft, the replays and the untouched test
    // all start from the project as the editor holds it.
    const Project base = m.history().project();
    const DraftScope draft(MCPDraft::open(base));
    if (!setup.testAsset) return {false, ResultLine("MAGIC DRAFT", false).str() + " no video with sound"};

    // Every call below goes through here and so carries the draft. A call without it would be
    // aimed at the editor's own project and could spoil the untouched test.
    const auto tool = [&](const std::string& name, const json& arguments) {
        return call(m, name, arguments, draft.get());
    };
    const std::string asset = setup.testAsset->id.toString();
    const std::string c1 = added(tool("add_clip", {{"asset_id", asset}, {"duration", 3.0}}).json);
    const std::string c2 = added(tool("add_clip", {{"asset_id", asset}, {"source_start", 1.0}, {"duration", 2.0}}).json);
    const std::string c3 = added(tool("add_clip", {{"asset_id", asset}, {"source_start", 0.5}, {"duration", 1.5}}).json);
    tool("trim_clip", {{"clip_id", c1}, {"start", 0.5}});
    tool("set_grade", {{"clip_ids", json::array({c2})}, {"look", "Mono"}, {"exposure", 0.2}});
    tool("add_title", {{"text", "Hello"}, {"start", 0.0}, {"duration", 1.5}});
    tool("set_transition", {{"clip_id", c2}, {"kind", "dissolve"}});
    // The move is undone by the next call, and the undo has to work inside the draft. Should the
    // clip still be there at the end, it must start before 8.0.
    tool("move_clip", {{"clip_id", c3}, {"start", 8.0}});
    tool("history", {{"action", "undo"}});
    tool("set_audio", {{"clip_id", c3}, {"gain_db", -12.0}, {"fade_out", 0.5}});
    // The ramp set next has to replace this plain speed: the clip ends with a speed of 0.25, and
    // 4.0 is left only around the slow stretch.
    const ToolReply speedReply = tool("set_speed", {{"clip_id", c2}, {"speed", 4.0}});
    const ToolReply rampReply = tool("set_speed_ramp", {{"clip_id", c2},
                                                         {"speed", 0.25},
                                                         {"from", 1.5},
                                                         {"to", 2.2},
                                                         {"ease", 0.2},
                                                         {"around", 4.0}});
    tool("set_sequence", {{"width", 1080}, {"height", 1920}});
    tool("delete_clips", {{"clip_ids", json::array({c1})}, {"ripple", true}});
    tool("delete_clips", {{"clip_ids", json::array({c3})}, {"ripple", true}});
    // Saving from within a draft has to come back with an error, while fetching a frame from it
    // has to work.
    const bool refused = tool("save_project", json::object()).error.has_value();
    const bool frame = !tool("get_frame", {{"time", 1.0}}).error;

    const bool untouched = m.history().project() == base;
    const Project result = draft.get()->project();
    const MagicPlan plan = MCPDraftPlanning::plan(base, draft.get()->edits());
    const int n = int(plan.tasks.size());

    const bool verbose = QCoreApplication::arguments().contains("--verbose");
    const auto orders = replayOrders(plan, 20);
    int failing = 0;
    for (size_t k = 0; k < orders.size(); ++k)
        if (orderDiffers(base, plan, result, orders, int(k), verbose)) ++failing;
    // More than one is required below. A plan that chained each task to the one before would have
    // a single free task, and replayOrders could then draw only one order, which would make the
    // replay test say little.
    const int startFree =
        int(std::count_if(plan.tasks.begin(), plan.tasks.end(), [](const MagicTask& t) { return t.after.empty(); }));

    // A clip whose id could not be read cannot be looked up: it counts as
    // not found where it must be found and as not gone where it must go.
    const auto clip1 = lookUp(result, c1), clip2 = lookUp(result, c2), clip3 = lookUp(result, c3);
    const bool hasTitle = std::any_of(result.clips.begin(), result.clips.end(), [](const Clip& c) {
        return c.kind == ClipKind::text && c.text.string == "Hello";
    });
    // Both deletes must have worked on the result: the first clip is gone, and the third is gone
    // or at least not at the undone 8.0. The tests for empty ids keep a failed add from passing as
    // a successful delete.
    const bool shape = result.width == 1080 && hasTitle && !c3.empty() && (!clip3 || clip3->start < 8.0) &&
                       !c1.empty() && !clip1;
    bool ramp = !rampReply.error && clip2 && clip2->isRamped() && clip2->speed == 0.25 && clip2->ramp &&
                std::abs(clip2->ramp->inTo - 1.5) < 0.001 && std::abs(clip2->ramp->outFrom - 2.2) < 0.001;
    if (ramp) {
        // Reads the speed at the clip's first source moment. The clip was added from source time
        // 1.0, ahead of the slow stretch from 1.5 to 2.2, so the speed there must be the
        // surrounding 4.0 and not 0.25.
        const double first = clip2->ramp && clip2->playsSource() ? clip2->ramp->speed(clip2->sourceStart, clip2->speed)
                                                                 : clip2->speed;
        ramp = std::abs(first - 4.0) < 0.000001;
    }
    const bool speed = !speedReply.error && speedReply.json.has_value() && ramp;
    const bool replay = failing == 0;
    const bool ok = untouched && replay && shape && speed && refused && frame && startFree > 1;

    ResultLine line("MAGIC DRAFT", ok);
    line.text(" speed=" + std::string(speed ? "true" : "false"));
    line.field("ramp", ramp);
    if (rampReply.error) line.text(" " + *rampReply.error);
    line.field("untouched", untouched)
        .field("replay", replay)
        .field("failing", std::to_string(failing) + "/" + std::to_string(orders.size()))
        .field("shape", shape)
        .field("edits", n)
        .field("startFree", startFree)
        .field("refused", refused);
    // Names a clip only when its add gave no id, so a normal line stays short and a failed add is
    // not mistaken for a failure of the later edits.
    for (const auto& [key, text] : {std::pair{"clip1", &c1}, std::pair{"clip2", &c2}, std::pair{"clip3", &c3}})
        if (text->empty()) line.field(key, false);
    return {ok, line.str()};
}

}  // namespace qf::diagnostics
