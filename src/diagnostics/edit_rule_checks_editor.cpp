// The edit-rule checks that drive an editor model: the request history, one
// command putting dissolves on many cuts, and the room those dissolves need
// when the clips use all their media.

#include <cmath>

#include <nlohmann/json.hpp>

#include "diagnostics/edit_rule_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "model/transition_plan.h"

namespace qf::diagnostics {

namespace {

using Tab = EditorModel::AgentTab;

bool near(double a, double b, double within) { return std::abs(a - b) < within; }

// The project as a file would hold it and read back; none when either way fails.
std::optional<Project> throughFile(const Project& project) {
    // Goes through text and not just the json tree, so a string that dump refuses, such as invalid
    // UTF-8, counts as a failure as well.
    try {
        const std::string text = json::toJson(project).dump();
        return json::fromJson<Project>(nlohmann::json::parse(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> texts(const std::vector<MagicHistory::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.text);
    return out;
}

void history(SelfTestRun& run) {
    EditorModel m(QString(), false);
    m.addMagicPrompt("make a quick cut", Tab::local);
    m.mutate([](Project& p) { p.width = 1280; });
    m.addMagicPrompt("slow-mo moment", Tab::chatgpt);
    m.addMagicPrompt(" make a quick cut ", Tab::claude);
    // Undoes the width change. The requests, added before and after it, must still be there.
    m.history().undo();

    const auto kept = m.history().magicHistory();
    // The repeat, typed with spaces around it, replaces the first request: it moves to the front
    // under its trimmed text and with the newer tab. The list comparison comes first, so kept[0]
    // is read only when there are two entries.
    const bool order = texts(kept) == std::vector<std::string>{"make a quick cut", "slow-mo moment"} &&
                       kept[0].tab == "claude";

    const auto saved = throughFile(m.project());
    const bool file = saved && saved->magicHistory && texts(saved->magicHistory->toVector()) == texts(kept);

    bool opensOld = false;
    if (const auto old = throughFile(Project()); old && !old->magicHistory) {
        const EditorModel fresh(QString(), false);
        opensOld = fresh.history().magicHistory().empty();
    }

    // Makes 27 different requests in all, 2 from above and 25 here. The list keeps 20, with
    // "prompt 24", the last one added, in front.
    for (int i = 0; i < 25; ++i) m.addMagicPrompt("prompt " + std::to_string(i), Tab::local);
    const auto latest = m.history().magicHistory();
    const bool capped = latest.size() == 20 && latest[0].text == "prompt 24";

    const bool ok = order && file && opensOld && capped;
    SelfTest::log(ResultLine("HISTORY", ok)
                      .field("order", order)
                      .field("file", file)
                      .field("opensOld", opensOld)
                      .field("capped", capped)
                      .str());
    run.verdict.join(ok);
}

void setDissolve(std::optional<Transition>& t) { t = Transition{TransitionKind::dissolve, 0.5}; }

bool hasTransition(const Project& p, const Uuid& id) {
    const auto c = p.clip(id);
    return c && c->transitionIn;
}

void transitionsMany(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Clip c0{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 2};
    const Clip c1{.trackID = v1, .kind = ClipKind::solid, .start = 2, .duration = 2};
    const Clip c2{.trackID = v1, .kind = ClipKind::solid, .start = 4, .duration = 2};
    p.clips = CowVector<Clip>{c0, c1, c2};
    EditorModel m(QString(), false);
    m.history().load(p, std::nullopt, false);

    // One call for both cuts, so the single undo below has to remove both dissolves. c0 isn't
    // named and must stay without one.
    m.setTransitions({c1.id, c2.id}, setDissolve);
    const bool both =
        hasTransition(m.project(), c1.id) && hasTransition(m.project(), c2.id) && !hasTransition(m.project(), c0.id);
    m.history().undo();
    const bool undo = !hasTransition(m.project(), c1.id) && !hasTransition(m.project(), c2.id);

    SelfTest::log(ResultLine("TRANSITIONS MANY", both && undo).field("both", both).field("undo", undo).str());
    run.verdict.join(both && undo);
}

// The span of the dissolve into `id` from the clip that ends where it starts
// (within half a frame) is at least 0.48 s; false when either is missing.
bool fullDissolve(const Project& p, const Uuid& id) {
    const auto x = p.clip(id);
    if (!x) return false;
    // The neighbour is found by touching times and not by list position; at 30 fps half a frame is
    // about 0.017 s. The first touching clip decides, even when its span is missing or short.
    for (const Clip& c : p.clips) {
        if (c.id == x->id || c.trackID != x->trackID || c.kind == ClipKind::audio) continue;
        if (std::abs(c.start + c.duration - x->start) > 0.5 / p.fps) continue;
        const auto span = p.transitionSpan(c, *x);
        return span && span->end - span->start >= 0.5 - 0.02;
    }
    return false;
}

void transitionRoom(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    const MediaAsset room{.path = "/tmp/Room.mov", .name = "Room.mov", .kind = MediaKind::video, .duration = 4,
                          .width = 1920, .height = 1080, .fps = 30, .hasAudio = true};
    p.assets = CowVector<MediaAsset>{room};
    std::vector<Clip> fixture;
    // Three linked pairs at 0 to 4, 4 to 8 and 8 to 12, each using the full 4 s of room, so no cut
    // has spare media for a dissolve.
    for (int k = 0; k < 3; ++k) {
        const Uuid link = Uuid::random();
        // Picture before sound, which the names p0 to s2 below rely on: pair k is fixture[2k] and
        // fixture[2k + 1]. Those names are references, so fixture must not grow after they are
        // bound.
        for (const auto& [track, kind] : {std::pair{v1, ClipKind::video}, std::pair{a1, ClipKind::audio}}) {
            Clip c{.trackID = track, .kind = kind, .assetID = room.id, .start = 4.0 * k, .duration = 4};
            c.linkID = link;
            fixture.push_back(c);
        }
    }
    p.clips = CowVector<Clip>(fixture);
    const Clip &p0 = fixture[0], &s0 = fixture[1], &p1 = fixture[2], &s1 = fixture[3], &p2 = fixture[4],
               &s2 = fixture[5];

    EditorModel m(QString(), false);
    m.history().load(p, std::nullopt, false);
    // A dissolve of 0.5 s needs that much source before the cut. With none spare, p1 must be
    // trimmed to start at 0.5 s of its source and last 3.5 s, and its linked sound must start at
    // 0.5 too.
    m.setTransitions({p1.id, p2.id}, setDissolve);
    const Project after = m.project();
    const auto a = after.clip(p1.id), b = after.clip(s1.id), c = after.clip(p2.id);
    // A clip the command lost counts against the value that reads it.
    const bool trimmed = a && b && near(a->sourceStart, 0.5, 0.02) && near(b->sourceStart, 0.5, 0.02) &&
                         near(a->duration, 3.5, 0.02);
    // p1 keeps its start at 4 and now ends at 7.5, so p2 has to move from 8 to 7.5, and its sound
    // s2 with it.
    bool closed = a && c && near(a->start, 4, 1e-6) && near(c->start, a->end(), 0.02);
    if (closed) {
        const auto d = after.clip(s2.id);
        closed = d && near(d->start, c->start, 1e-6);
    }
    const bool full = fullDissolve(after, p1.id) && fullDissolve(after, p2.id);
    m.history().undo();
    // Compares the whole list with the starting one, so trims, moves and clip order must all be
    // restored by the one undo.
    const bool undo = m.project().clips.toVector() == fixture;

    Project f = p;
    // Starting at 1 s leaves 3 s of the 4 s file for clips that are still 4 s long. The retime to
    // speed 1 must shorten both to 3 s, so that 1 + 3 stays within the media.
    f.clips.mutateWhere([&](const Clip& x) { return x.linkID == p0.linkID; }, [](Clip& x) { x.sourceStart = 1; });
    f.retime({p0.id, s0.id}, false, [](Clip& x) { x.speed = 1; });
    bool fits = true;
    for (const Clip& x : f.clips)
        if (x.linkID == p0.linkID)
            fits = fits && x.sourceStart + x.sourceLength() <= 4.001 && near(x.duration, 3, 0.02);

    Project g = p;
    g.clips.mutateWhere([&](const Clip& x) { return x.linkID == p0.linkID; }, [](Clip& x) { x.speed = 1; });
    // At half speed the 4 s of source fill 8 s. The media limit applies to the source that is read
    // and must not hold back the longer time on the track.
    g.retime({p0.id, s0.id}, true, [](Clip& x) { x.speed = 0.5; });
    const auto slow = g.clip(p0.id);
    const bool slowed = slow && near(slow->duration, 8, 0.02);

    const bool ok = trimmed && closed && full && undo && fits && slowed;
    SelfTest::log(ResultLine("TRANSITION ROOM", ok)
                      .field("trimmed", trimmed)
                      .field("closed", closed)
                      .field("full", full)
                      .field("undo", undo)
                      .field("fits", fits)
                      .field("slowed", slowed)
                      .str());
    run.verdict.join(ok);
}

}  // namespace

// Each row has an empty list of needs, since these checks build their own projects and models and
// don't read the run's main video.
void addEditorRuleChecks(CheckTable& table) {
    table.add({"HISTORY", "HISTORY",
               "requests kept newest first without repeats, past an undo, in the project file, at most 20", {},
               inOneTurn(history)});
    table.add({"TRANSITIONS MANY", "TRANSITIONS MANY", "one command dissolves two cuts as one undo step", {},
               inOneTurn(transitionsMany)});
    table.add({"TRANSITION ROOM", "TRANSITION ROOM",
               "dissolves on clips without spare media trim heads, close up, undo at once; retimes keep to the media",
               {}, inOneTurn(transitionRoom)});
}

}  // namespace qf::diagnostics
