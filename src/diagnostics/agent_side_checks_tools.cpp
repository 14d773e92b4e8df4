// The checks of the editing tools on an editor model of their own: the basic
// edits with their undo and the refusal of an unknown clip, then the rest of
// the tools one small group at a time.

#include <algorithm>
#include <cmath>
#include <map>

#include <QFile>
#include <QFileInfo>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/mcp_draft.h"
#include "model/caption_targets.h"
#include "mcp/tools/mcp_tools.h"

namespace qf::diagnostics {

using nlohmann::json;

namespace {

// The bound itself does not count as near, and a NaN on either side gives false.
bool near(double a, double b, double within) { return std::abs(a - b) < within; }

// Sorted by start so that the checks can speak of the first and last clip whatever order the
// project stores them in. Clips with the same start keep their stored order.
std::vector<Clip> videoClips(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

int count(const Project& p, ClipKind kind) {
    return int(std::count_if(p.clips.begin(), p.clips.end(), [kind](const Clip& c) { return c.kind == kind; }));
}

// Each check gets a model of its own, so edits and undo steps from one cannot reach another.
std::unique_ptr<EditorModel> loadedModel(const Project& project) {
    auto model = std::make_unique<EditorModel>(QString(), false);
    model->history().load(project, std::nullopt, false);
    return model;
}

std::string failLine(const char* tag) { return ResultLine(tag, false).str() + " "; }

}  // namespace

// Shows each clip as start-end in the order given; it does not sort, so callers that want timeline
// order pass the clips through videoClips first.
std::string spanList(const std::vector<Clip>& clips) {
    std::vector<std::string> spans;
    for (const Clip& c : clips) spans.push_back(number(c.start) + "-" + number(c.start + c.duration));
    return list(spans);
}

// Seven edits that succeed and one that must not. The clips run 0-3 and 3-5; the trim makes the
// first 0-2.5, the split at 4.0 cuts the second into 3-4 and 4-5, and the delete removes the later
// half. That leaves 0-2.5 and 3-4, which is what the shape test looks for.
CheckLine mcpToolsCheck(const SelfTestRun& run) {
    const ToolProject setup = toolProject(run);
    if (!setup.testAsset) return {false, failLine("MCP TOOLS")};
    const auto model = loadedModel(setup.project);
    EditorModel& m = *model;
    const std::string asset = setup.testAsset->id.toString();

    const ToolReply one = call(m, "add_clip", {{"asset_id", asset}, {"duration", 3.0}});
    const ToolReply two = call(m, "add_clip", {{"asset_id", asset}, {"source_start", 1.0}, {"duration", 2.0}});
    const std::string first = added(one.json), second = added(two.json);
    call(m, "trim_clip", {{"clip_id", first}, {"end", 2.5}});
    call(m, "set_transition", {{"clip_id", second}, {"kind", "dissolve"}, {"duration", 0.4}});
    call(m, "set_grade", {{"clip_ids", json::array({second})}, {"look", "Mono"}, {"exposure", 0.3}});
    const ToolReply cut = call(m, "split_clip", {{"clip_id", second}, {"at", 4.0}});
    std::string right;
    // The split names the new clip under "right", while the helper reads "added", so the value is
    // wrapped in an object of the form the helper knows. A reply without the key passes null on.
    if (cut.json && cut.json->is_object()) right = added(json{{"added", cut.json->value("right", json())}});
    call(m, "delete_clips", {{"clip_ids", json::array({right})}, {"ripple", true}});
    // No clip can have this id. The call must report an error and must not add an undo step, or
    // the seven undos below would not reach the start.
    const ToolReply unknown = call(m, "move_clip", {{"clip_id", "nope"}, {"start", 1.0}});

    const Project edited = m.history().project();
    const std::vector<Clip> v1 = videoClips(edited);
    const bool shape = v1.size() == 2 && near(v1[0].end(), 2.5, 1e-6) && near(v1[1].start, 3.0, 1e-6) &&
                       near(v1[1].end(), 4.0, 1e-6);
    // The last clip is the left half of the split, so this also shows that a split keeps the grade
    // set before it.
    const bool grade = !v1.empty() && v1.back().grade && v1.back().grade->look == std::optional<std::string>("Mono") &&
                       near(v1.back().grade->exposure, 0.3, 1e-9);
    // The sound has to follow the picture through every edit: two video clips are left, so two
    // audio clips must be, with none remaining from the deleted half.
    const bool audio = count(edited, ClipKind::audio) == 2;
    // One undo for each successful edit: two adds, trim, transition, grade, split and delete. If
    // one of them took more than one step, clips would still be there afterwards.
    for (int k = 0; k < 7; ++k) m.history().undo();
    const bool undo = m.history().project().clips.empty();
    const bool error = unknown.error.has_value();
    const bool ok = shape && grade && audio && undo && error;
    return {ok, ResultLine("MCP TOOLS", ok)
                    .field("v1", spanList(v1))
                    .field("grade", grade)
                    .field("audio", audio)
                    .field("undo", undo)
                    .field("error", unknown.error.value_or("none"))
                    .str()};
}

// Works through one growing project, so the order of the groups matters: later ones reuse the clip
// added first and count on what earlier ones left on the timeline. Each verdict is stored under a
// name and does not stop the run, so one failure still shows how the rest fared.
CheckLine mcpMoreCheck(const SelfTestRun& run) {
    const ToolProject setup = toolProject(run);
    const auto model = loadedModel(setup.project);
    EditorModel& m = *model;
    // Export has to write into the folder of this run; the export verdict compares the file's path
    // with the same folder.
    m.setExportTarget("selftest", run.outDir.toStdString());
    if (!setup.testAsset) return {false, failLine("MCP MORE")};

    // A sorted map, so the fields of the result line come out in alphabetical order and not in the
    // order of the steps.
    std::map<std::string, bool> verdicts;
    // Asks the history each time, so each verdict sees the project after the latest edit.
    const auto now = [&m]() -> const Project& { return m.history().project(); };
    // An id that does not parse still looks up a clip, which finds none.
    const auto clipC = [&](const std::string& text) {
        return now().clip(Uuid::parse(text).value_or(Uuid::random()));
    };
    const auto clipOf = [&](const std::string& text) -> std::optional<Clip> {
        const auto parsed = Uuid::parse(text);
        return parsed ? now().clip(*parsed) : std::nullopt;
    };

    const std::string c = id(call(m, "add_clip", {{"asset_id", setup.testAsset->id.toString()}, {"duration", 3.0}}).json);
    const std::string marker = id(call(m, "set_marker", {{"time", 1.0}, {"name", "Beat"}, {"color", "red"}}).json);
    // Only the name is passed. The red colour must survive, which the markers verdict tests along
    // with the new name.
    call(m, "set_marker", {{"marker_id", marker}, {"name", "Drop"}});
    // Given no name, the tool has to number the marker itself: it is the second one, hence "Marker
    // 2".
    call(m, "set_marker", {{"time", 2.0}});
    {
        const std::vector<Marker> ms = now().markerList();
        verdicts["markers"] = ms.size() == 2 && ms[0].name == "Drop" && ms[1].name == "Marker 2" &&
                              ms[0].tint == Marker::Tint::red;
    }
    call(m, "delete_markers", {{"marker_ids", json::array({marker})}});
    verdicts["delete"] = now().markerList().size() == 1;

    call(m, "set_in_out", {{"in", 0.5}, {"out", 2.5}});
    {
        const auto range = now().playRange();
        verdicts["in_out"] = range && near(range->start, 0.5, 0.02) && near(range->end, 2.5, 0.02);
    }
    callTransform(m, {{"clip_id", c}, {"scale", 1.5}, {"x", 0.1}});
    {
        const auto clip = clipC(c);
        // Exact comparison is meant here: the tool must store the numbers as given, with no
        // rounding on the way.
        verdicts["transform"] = clip && clip->transform && clip->transform->scale == 1.5 && clip->transform->x == 0.1;
    }

    const std::string title = id(call(m, "add_title", {{"text", "Hi"}, {"start", 0.0}, {"duration", 1.0}}).json);
    // Kept apart from the styling call that follows, so a refused font cannot hide whether the
    // other settings work.
    const ToolReply badFont = call(m, "set_title_style", {{"clip_id", title}, {"font", "No Such Font Anywhere"}});
    call(m, "set_title_style", {{"clip_id", title},
                                {"text", "Hello"},
                                {"size", 80.0},
                                {"color", "#FF0000"},
                                {"x", 0.3},
                                {"bold", false}});
    verdicts["title"] = titleMatches(clipOf(title));
    verdicts["bad_font"] = badFont.error.has_value();
    // Logs the values found only when the title verdict failed and the title exists, since a bare
    // false would not tell which setting went wrong.
    if (const auto t = clipOf(title); !verdicts["title"] && t)
        SelfTest::log("MCP MORE title: " + t->text.string + " size " + number(t->text.size) + " colour " +
                      MCPTools::hex(t->text.color) + " x " + number(t->text.x) + " bold " +
                      (t->text.bold ? "true" : "false"));

    const std::string solid = id(call(m, "add_solid", {{"color", "#112233"}, {"start", 5.0}, {"duration", 1.0}}).json);
    call(m, "set_solid_color", {{"clip_id", solid}, {"color", "#445566"}});
    verdicts["solid"] = solidMatches(clipOf(solid));

    const ToolReply captions =
        call(m, "set_captions", {{"clip_ids", json::array({c})}, {"size", 80.0}, {"highlight", false}});
    {
        const Project& p = now();
        verdicts["captions"] = !captions.error && p.captions && p.captions->style.size == 80.0 &&
                               !p.captions->style.highlight && captionedClips(p).size() == 1;
        if (!verdicts["captions"]) SelfTest::log("MCP MORE captions: " + captions.error.value_or("-"));
    }
    call(m, "set_captions", {{"remove", true}});
    verdicts["captions_off"] = !now().captions && captionedClips(now()).empty();

    // Looks at video clips only, so the title and the solid that ends at 6.0 do not hide a change
    // in the video's end. Without video clips it gives 0.
    const auto lastVideoEnd = [&] {
        double end = 0;
        for (const Clip& clip : now().clips)
            if (clip.kind == ClipKind::video) end = std::max(end, clip.end());
        return end;
    };
    // Measured before the freeze, because the verdict is about growth: the clip of 3 seconds ends
    // at 3, and a still of one second put in at 1.0 must move the end to 4.
    const double before = lastVideoEnd();
    call(m, "freeze_frame", {{"clip_id", c}, {"at", 1.0}, {"seconds", 1.0}});
    verdicts["freeze"] = std::any_of(now().clips.begin(), now().clips.end(), [](const Clip& x) { return x.isFreeze(); }) &&
                         std::abs(lastVideoEnd() - before - 1.0) < 0.05;
    call(m, "reverse_clip", {{"clip_id", c}});
    verdicts["reverse"] = clipC(c) && clipC(c)->playsBackwards();
    call(m, "detach_audio", {{"clip_id", c}});
    // Passes when the clip no longer has a link to its sound, and also when the clip itself is not
    // found.
    verdicts["detach"] = !clipC(c) || !clipC(c)->linkID;
    // The copy goes to 12.0, well past the earlier clips, so a video clip starting there can only
    // be the copy.
    call(m, "duplicate_clip", {{"clip_id", c}, {"start", 12.0}});
    verdicts["duplicate"] = std::any_of(now().clips.begin(), now().clips.end(), [](const Clip& x) {
        return x.kind == ClipKind::video && near(x.start, 12.0, 0.02);
    });
    call(m, "set_track", {{"track", "A1"}, {"muted", true}, {"gain_db", -3.0}});
    verdicts["track"] =
        !now().audioTracks.empty() && now().audioTracks[0].muted && now().audioTracks[0].gainDB == -3.0;

    // A search for a nonsense word must succeed with an empty list, while a search without any
    // terms must be an error; the two are easily mixed up.
    const ToolReply nothing = call(m, "search_media", {{"shows", "zzqqxx"}});
    const ToolReply bare = call(m, "search_media", json::object());
    {
        // The order of these tests matters: a constant json object must not be indexed with a key
        // it lacks, so type and key are tested first.
        const bool empty = nothing.json && nothing.json->is_object() && nothing.json->contains("found") &&
                           (*nothing.json)["found"].is_array() && (*nothing.json)["found"].empty();
        verdicts["search"] = empty && bare.error.has_value();
    }

    // Declared outside the block so the reply outlives the draft. The draft is confined to the
    // block, and the real export that follows runs without it.
    ToolReply onDraft;
    {
        const DraftScope draft(MCPDraft::open(now()));
        onDraft = call(m, "export", {{"name", "mcp-export"}}, draft.get());
    }
    // Asks the tool to wait, so the reply can be held to status "done" and the file must already
    // exist when the verdict is taken.
    const ToolReply exported = call(m, "export", {{"name", "mcp-export"}, {"height", 360}, {"wait", true}});
    std::string file;
    if (exported.json && exported.json->is_object() && exported.json->contains("file") &&
        (*exported.json)["file"].is_string())
        file = (*exported.json)["file"].get<std::string>();
    {
        const bool done = exported.json && exported.json->is_object() && exported.json->contains("status") &&
                          (*exported.json)["status"] == "done";
        const QString outFolder = QFileInfo(run.outDir).absoluteFilePath();
        const QString path = QString::fromStdString(file);
        verdicts["export"] = !exported.error && done && !file.empty() && QFileInfo::exists(path) &&
                             path.startsWith(outFolder);
    }
    verdicts["export_refused_in_magic"] = onDraft.error.has_value();
    // Has to come after the export verdict, which tests that the file exists.
    QFile::remove(QString::fromStdString(file));

    // Forty is a ceiling above the number of editing calls made here, not a count to keep exact;
    // canUndo ends the work earlier. An edit added to this check needs no change here unless the
    // total gets near it.
    for (int k = 0; k < 40; ++k)
        if (m.history().canUndo()) m.history().undo();
    verdicts["undo"] = now().clips.empty() && !now().markers && !now().playRange();

    // An empty set of verdicts would otherwise pass, as the loop below can only turn the result to
    // false.
    bool ok = !verdicts.empty();
    std::string fields;
    for (const auto& [key, value] : verdicts) {
        ok = ok && value;
        fields += " " + key + "=" + (value ? "true" : "false");
    }
    return {ok, ResultLine("MCP MORE", ok).str() + fields};
}

}  // namespace qf::diagnostics
