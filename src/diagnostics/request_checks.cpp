// The agent's result plan, search words, marker mentions and the local title
// planner, and the table entries of the whole family.

#include "diagnostics/request_checks.h"

#include <cmath>
#include <map>

#include "diagnostics/log.h"
#include "diagnostics/planner_probe.h"
#include "diagnostics/result_line.h"
#include "magic/core/draft_plans.h"
#include "magic/magic_agent.h"
#include "magic/local/local_brain.h"
#include "magic/local/road/local_magic.h"

namespace qf::diagnostics {

namespace {

// Keyed by id, so that two projects compare equal whatever order their clips are listed in.
std::map<Uuid, Clip> byID(const Project& p) {
    std::map<Uuid, Clip> out;
    for (const Clip& c : p.clips) out.emplace(c.id, c);
    return out;
}

}  // namespace

// Runs one list of edits three ways: applied directly, as a step-by-step plan and as a result
// plan. The result plan has to end on the same clips as the direct run, with a longest chain of
// waits of at most 4 that is also shorter than the step-by-step one.
CheckLine aiResultShow() {
    Project base;
    const Uuid v1 = base.videoTracks[0].id;
    const Clip s{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 3};
    const Clip n{.trackID = base.audioTracks[1].id, .kind = ClipKind::audio, .start = 0, .duration = 20};
    base.clips = CowVector<Clip>{s, n};

    // The list holds 20 edits: one removal, three for each of the six new clips, and one gain
    // change. The removal targets the solid already in the project and the gain change its audio
    // clip, so the plan has to cope with old clips as well as new ones.
    std::vector<MagicEdit> edits{MagicEdit::remove({s.id}, false)};
    for (int k = 0; k < 6; ++k) {
        // For k = 2 the clip is placed from 2 s to 7 s, and the trim that follows is given 7 and
        // 3. The trim and the fade name the clip by the id it got here, so they have to come after
        // its placing.
        const Clip placed{.trackID = v1, .kind = ClipKind::solid, .start = double(k), .duration = 5};
        edits.push_back(MagicEdit::place({placed}, std::nullopt));
        edits.push_back(MagicEdit::trimTail({placed.id}, k + 5, k + 1));
        edits.push_back(MagicEdit::fadeIn(placed.id, 0.2));
    }
    edits.push_back(MagicEdit::gain(n.id, 0, -6));

    // The reference result, made without any planner.
    Project direct = base;
    for (const MagicEdit& e : edits) e.apply(direct, 1);
    const MagicPlan stepByStep = MCPDraftPlanning::plan(base, edits);
    const MagicPlan result = MCPDraftPlanning::resultPlan(base, edits);
    // Only the clips are compared; a difference elsewhere in the two projects would not show here.
    const bool same = byID(played(result)) == byID(direct);
    const int d = depth(result), was = depth(stepByStep);
    // The comparison with the step-by-step depth keeps the limit meaningful: a list of edits that
    // was shallow to begin with would fail the check.
    const bool ok = d <= 4 && same && d < was;
    return {ok, ResultLine("AI RESULT SHOW", ok)
                    .field("same", same)
                    .field("depth", d)
                    .text(" (was " + std::to_string(was) + ")")
                    .field("tasks", int(result.tasks.size()))
                    .str()};
}

// Tests which search words reach which scene labels. Each group of rows yields one truth value, so
// a failing line names the group and not the row.
CheckLine searchWords() {
    // A label a scene is tagged with, a word searched for, and whether that word should find the
    // scene.
    struct Row {
        const char* label;
        const char* word;
        bool shows;
    };
    const auto group = [](std::vector<Row> rows) {
        // Each row gets a tag set with its one label, so no other label can answer for it.
        return allHold(rows, [](const Row& r) { return tags({r.label}).shows(r.word, false) == r.shows; });
    };
    // Measured in this order; the line lists them in another.
    const bool ride =
        group({{"rollercoaster", "ride", true}, {"amusement park", "rides", true}, {"carousel", "ride", true}});
    const bool everyday =
        group({{"celebration", "party", true}, {"cityscape", "city", true}, {"surfing", "waves", true}});
    // The rows expected to be false guard against links that reach too far: "puppy" finds a dog,
    // but "ride" must not.
    const bool unchanged =
        group({{"dog", "puppy", true}, {"dog", "ride", false}, {"rollercoaster", "laughing", false}});
    const bool vehicle = group({{"car", "vehicle", true}, {"boat", "vehicles", true}, {"airplane", "vehicle", true},
                                {"bus", "vehicle", true}});
    // "parking" begins with "park", so matching by prefix would fail the last row.
    const bool feelings = group({{"laughter", "laughing", true}, {"smile", "smiling", true}, {"smiles", "happy", true},
                                 {"helicopter", "vehicle", true}, {"parking", "park", false}});

    // Starts with a tag from the helper and then adds two frames. "car" is seen in both, so it has
    // to end up as one tag with the times 1.5 and 3.0, in that order.
    SceneTags seen = tags({"people"});
    seen.add({{1.5, {"car", "laughing"}}, {3.0, {"car"}}});
    const auto car =
        std::find_if(seen.tags.begin(), seen.tags.end(), [](const SceneTags::Tag& t) { return t.name == "car"; });
    // The end test comes before the iterator is used. The two searches then show that labels added
    // frame by frame are reached through related words too: "vehicle" by way of "car", and
    // "laughter" by way of "laughing".
    const bool described = car != seen.tags.end() && car->times == std::vector<double>{1.5, 3.0} &&
                           seen.shows("vehicle", false) && seen.shows("laughter", false);

    // A lower bound on the alias table, so that a table cut short fails even if the words tested
    // above survive in it.
    const int labels = int(SceneTags::aliases().size());
    const bool ok = ride && vehicle && feelings && everyday && unchanged && described && labels > 100;
    return {ok, ResultLine("SEARCH WORDS", ok)
                    .field("ride", ride)
                    .field("vehicle", vehicle)
                    .field("feelings", feelings)
                    .field("described", described)
                    .field("everyday", everyday)
                    .field("unchanged", unchanged)
                    .field("labels", labels)
                    .str()};
}

// Follows markers through the whole path: from the project to labels, from labels to mentions in a
// text, from mentions to times, and from a time to the title a planner places there.
CheckLine markerMentions() {
    PlannerProbe probe;
    Project& p = probe.project;
    p.clips = CowVector<Clip>{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .duration = 30}};
    p.markers = CowVector<Marker>{Marker{.time = 12.4, .name = "Jump", .tint = Marker::Tint::yellow},
                                  Marker{.time = 20, .name = "", .tint = Marker::Tint::green},
                                  Marker{.time = 25, .name = "Big drop", .tint = Marker::Tint::yellow}};
    // Has to come after the markers are set. The probe keeps the labels as a list of its own,
    // which does not follow later changes to the project.
    probe.markers = MagicMention::markerLabels(p);

    std::vector<QString> names;
    for (const auto& l : probe.markers) names.push_back(l.name);
    // Compared as a list, so the labels also have to come in marker order. The second one agrees
    // with the tint of the marker at 20 s.
    const bool labels = names == std::vector<QString>{"Jump", "Green marker", "Big drop"};

    struct Row {
        const char* text;
        bool marker;
    };
    // Covers a bare name, the "marker:" prefix with a blank in the name, and a name in lower case.
    // In the last row the @ stands inside a word, as in a mail address, and must not count as a
    // mention.
    const bool found = allHold(std::vector<Row>{{"title at @Jump", true},
                                                {"at @marker:Green marker", true},
                                                {"from @big drop on", true},
                                                {"email me@Jump", false}},
                               [&](const Row& r) { return probe.isMarker(QString::fromUtf8(r.text)) == r.marker; });

    const QString slowMo = MagicMention::markersAsTimes("slow-mo from @Jump to @marker:Green marker", p);
    bool span = false;
    // The span is read only from the exact text expected, 12.4 s as "0:12.4" and 20 s as "0:20".
    // After a wrong rewriting span stays false, and the written line shows the text that came out.
    if (slowMo == "slow-mo from 0:12.4 to 0:20") {
        const auto s = MagicTimes::span(slowMo, p.fps);
        span = s && std::abs(s->start - 12.4) < 0.01 && std::abs(s->end - 20) < 0.01;
    }

    // The mention is turned into a time before the planner sees the request, so this also tests
    // that the planner understands the rewritten form.
    const std::string atDrop = MagicMention::markersAsTimes("add a title at @Big drop", p).toStdString();
    const LocalPointed::Outcome outcome = LocalMagic::answer(QString::fromStdString(atDrop), p, {});
    // Stays at -1 when there is no plan or no text clip, far enough from 25 for the title test to
    // fail.
    double titleStart = -1;
    if (outcome.plan)
        for (const Clip& c : played(*outcome.plan).clips)
            if (c.kind == ClipKind::text) {
                // The first text clip decides. The project has none of its own, so it can only
                // come from the plan.
                titleStart = c.start;
                break;
            }
    const bool title = std::abs(titleStart - 25) < 0.05;

    // "@Jump" now fits both this file and the marker labelled "Jump". The first mention found has
    // to be the file.
    const MediaAsset jump{.path = "/tmp/Jump.mov", .name = "Jump.mov", .kind = MediaKind::video, .duration = 5,
                          .width = 1920, .height = 1080, .fps = 30, .hasAudio = false};
    const auto first = MagicMention::find("use @Jump", CowVector<MediaAsset>{jump}, {}, probe.markers, {});
    const bool fileWins = !first.empty() && first.front().mention.kind == MagicMention::Kind::media;

    const bool ok = labels && found && span && fileWins && title;
    return {ok, ResultLine("MARKER MENTIONS", ok)
                    .field("labels", labels)
                    .field("found", found)
                    .field("span", span)
                    .text(" (" + slowMo.toStdString() + ")")
                    .field("title", title)
                    .text(" at " + number(titleStart))
                    .field("fileWins", fileWins)
                    .str()};
}

// Tests the title planner on a project with a single clip of 10 s. That length is what makes "at
// the end" a title ending at 10 s, the figure isTenSecondTitle looks for.
CheckLine localTitle() {
    PlannerProbe probe;
    Project& q = probe.project;
    q.clips = CowVector<Clip>{Clip{.trackID = q.videoTracks[0].id, .kind = ClipKind::video, .duration = 10}};

    const auto atEnd = probe.titled("add vlog title screen at the end");
    const bool end = atEnd && isTenSecondTitle(*atEnd, q);
    const auto atStart = probe.titled("put a title saying \"Day one\" at the start");
    // The start is compared exactly, with no tolerance, so a title even slightly after 0 fails.
    const bool start = atStart && atStart->start == 0 && atStart->text.string == "Day one";
    // A new cut takes its title with it.
    const bool newCut = LocalMagic::read("make a new montage with a title", q, {}).first(Ask::What::newCut) != nullptr;

    struct Row {
        const char* request;
        const char* words;
    };
    // The words have to come back without their quotation marks, whether double, curly or single.
    // An apostrophe inside must not end them: 'Mom doesn't know' gives "Mom doesn't know" and not
    // "Mom doesn".
    const bool quotes = allHold(
        std::vector<Row>{{"add a title at the end that says \"Mom doesn't know what ai is\"",
                          "Mom doesn't know what ai is"},
                         {"title \u201cIt\u2019s day one\u201d at the start", "It\u2019s day one"},
                         {"add a title saying 'Mom doesn't know' at the end", "Mom doesn't know"},
                         {"add a title at the end", ""}},
        [](const Row& r) { return LocalBrain::titleAsked(r.request) == std::optional<std::string>(r.words); });

    const bool ok = end && start && newCut && quotes;
    return {ok, ResultLine("LOCAL TITLE", ok)
                    .field("end", end)
                    .field("start", start)
                    .field("newCut", newCut)
                    .field("quotes", quotes)
                    .str()};
}

namespace {

// A check that writes its line and joins its verdict in one turn.
CheckEntry::Body writes(std::function<CheckLine(SelfTestRun&)> check) {
    // The check is moved into the body, which owns it from then on, because the body may run long
    // after this function has returned.
    return inOneTurn([check = std::move(check)](SelfTestRun& run) {
        const CheckLine result = check(run);
        // The line is logged whatever the verdict, so a failing check leaves its details behind.
        SelfTest::log(result.line);
        run.verdict.join(result.ok);
    });
}

// Takes the checks that need nothing from the run. The lambda has a parameter and so does not
// convert to this pointer type; it goes to the overload above, and the call does not recurse.
CheckEntry::Body writes(CheckLine (*check)()) {
    return writes([check](SelfTestRun&) { return check(); });
}

}  // namespace

CheckEntry mentionFolderEntry(PointingText pointing) {
    return {"MENTION FOLDER", "MENTION FOLDER",
            "folder labels, mentions, what an agent is told, direct files only, the media the planner keeps", {},
            writes([pointing = std::move(pointing)](SelfTestRun&) { return mentionFolder(pointing); })};
}

// Checks without a parameter are passed by name and take the pointer overload of writes.
// captionUndo needs the run and is wrapped in a lambda instead.
void addRequestChecks(CheckTable& table) {
    table.add({"AI RESULT SHOW", "AI RESULT SHOW", "the result plan ends on the agent's clips, in a shallower tree", {},
               writes(aiResultShow)});
    table.add({"SEARCH WORDS", "SEARCH WORDS", "scene keywords reach related words and not unrelated ones", {},
               writes(searchWords)});
    table.add({"MARKER MENTIONS", "MARKER MENTIONS",
               "markers named by @, rewritten as times a title lands on; a file of the same name wins", {},
               writes(markerMentions)});
    table.add({"LOCAL TITLE", "LOCAL TITLE", "titles at the end and the start, no title for a new cut, quoted words",
               {}, writes(localTitle)});
    table.add({"LOCAL CAPTIONS", "LOCAL CAPTIONS", "caption requests read, put on the sound of a pair, taken off", {},
               writes(localCaptions)});
    // Carries a condition and the words that go with it, because the check builds its clip from
    // the run's main video.
    table.add({"CAPTION UNDO", "CAPTION UNDO", "a clip and its captions undone and redone as one step",
               {{[](const SelfTestRun& run) { return run.mainVideo.has_value(); }, "no video asset"}},
               writes([](SelfTestRun& run) { return captionUndo(run); })});
    table.add({"LOCAL ADD", "LOCAL ADD", "add requests read and counted; the new clip placed where asked, in sync",
               {}, writes(localAdd)});
    // Does not go through writes, because the answer arrives in a callback that may come after the
    // body has returned. It therefore logs the line and joins the verdict itself, and calls done
    // last, so that whoever waits for done finds both in place. The run is captured by reference
    // and has to outlive the answer.
    table.add({"LOCAL COMBINED", "LOCAL COMBINED", "one request adds a clip, a title over its end and captions", {},
               [](SelfTestRun& run, CheckEntry::Done done) {
                   localCombined([&run, done = std::move(done)](CheckLine result) {
                       SelfTest::log(result.line);
                       run.verdict.join(result.ok);
                       done();
                   });
               }});
    table.add({"LOCAL ZOOM", "LOCAL ZOOM", "zooms on the selection or under the playhead, and taken off again", {},
               writes(localZoom)});
    // Adapts the agent's function to the PointingText form: the request goes in as a QString, the
    // text comes back as a std::string, and no text stays no text.
    table.add(mentionFolderEntry([](const MagicPointers& pointers, const std::string& request, const Project& project) {
        const auto text = MagicAgent::pointing(pointers, QString::fromStdString(request), project);
        return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
    }));
}

}  // namespace qf::diagnostics
