// The local planners for captions, added clips, combined requests and zooms,
// and captions joining the undo step of the clip they were added with.

#include <cmath>
#include <memory>

#include "diagnostics/measures.h"
#include "diagnostics/planner_probe.h"
#include "diagnostics/request_checks.h"
#include "diagnostics/result_line.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_combined.h"
#include "magic/local/road/local_magic.h"
#include "model/caption_targets.h"

namespace qf::diagnostics {

namespace {

// A clip on a track with every other field at its default.
Clip clipOn(const Uuid& track, ClipKind kind, std::optional<Uuid> asset, double start, double duration,
            std::optional<Uuid> link = std::nullopt) {
    return Clip{.trackID = track, .kind = kind, .assetID = asset, .start = start, .duration = duration,
                .linkID = link};
}

// A request and whether the ask in question should be read in it.
struct Reads {
    const char* request;
    bool yes;
};

// Whether the Local run reads an ask of this kind in the request, on the project.
bool reads(const char* request, Ask::What what, const Project& project) {
    return LocalMagic::read(QString::fromUtf8(request), project, {}).first(what) != nullptr;
}

}  // namespace

// Adds captions to a project with one linked picture and sound, then takes them off the result.
// The same wordings are also tested against the title planner, since a caption with quoted words
// belongs there.
CheckLine localCaptions() {
    Project c;
    const MediaAsset talk{.path = "/tmp/Talk.mov", .name = "Talk.mov", .kind = MediaKind::video, .duration = 5,
                          .width = 1920, .height = 1080, .fps = 30, .hasAudio = true};
    c.assets = CowVector<MediaAsset>{talk};
    const Uuid link = Uuid::random();
    const Clip cv = clipOn(c.videoTracks[0].id, ClipKind::video, talk.id, 0, 5, link);
    const Clip ca = clipOn(c.audioTracks[0].id, ClipKind::audio, talk.id, 0, 5, link);
    c.clips = CowVector<Clip>{cv, ca};

    // A new cut takes its captions along after it is made, so they are no
    // captions ask on the edit.
    const bool read = allHold(std::vector<Reads>{{"add captions", true},
                                                 {"can you put subtitles on this", true},
                                                 {"add a caption saying 'Day one'", false},
                                                 {"make a new montage with captions", false},
                                                 {"add captions to Zemlow's clip", true}},
                               [&](const Reads& a) {
                                   // A row expecting yes needs a captions ask and no ask for a new
                                   // cut. If a request were read as both, the result would be true
                                   // && !true, which is no.
                                   return (reads(a.request, Ask::What::captions, c) &&
                                           !reads(a.request, Ask::What::newCut, c)) == a.yes;
                               });
    // "add captions" asks for no title at all, not for one without words.
    const bool notTitle =
        !LocalBrain::titleAsked("add captions") &&
        LocalBrain::titleAsked("add a caption saying 'Day one'") == std::optional<std::string>("Day one");

    const auto added = PlannerProbe::applied("add captions", c);
    // The captions have to sit on the sound of the pair and on nothing else; captions on the
    // picture, or on both clips, fail.
    const bool add = added && captionsOnlyOn(*added, ca.id);
    // Stays false when nothing was added, because taking captions off a project without them would
    // prove nothing.
    bool remove = false;
    if (added) {
        const auto removed = PlannerProbe::applied("remove the captions", *added);
        remove = removed && hasNoCaptions(*removed);
    }

    const bool ok = read && notTitle && add && remove;
    return {ok, ResultLine("LOCAL CAPTIONS", ok)
                    .field("reads", read)
                    .field("notTitle", notTitle)
                    .field("add", add)
                    .field("remove", remove)
                    .str()};
}

// Tests that a clip and the captions added after it form one undo step. It works on an editor
// model of its own, loaded with the run's fixtures, and leaves the run untouched.
CheckLine captionUndo(const SelfTestRun& run) {
    Project u;
    u.assets = CowVector<MediaAsset>(run.fixtures);
    EditorModel model(QString(), false);
    // Has to come before the track id is read and the copy is taken, as both come from the model's
    // project as loaded.
    model.history().load(u, std::nullopt, false);
    const Project loaded = model.project();
    const Clip k = clipOn(model.project().audioTracks[0].id, ClipKind::audio,
                          run.mainVideo ? std::optional<Uuid>(run.mainVideo->id) : std::nullopt, 0, 2);

    // mutate makes the step and amendLastStep extends it, so they have to run in this order with
    // no other change between them. Were the captions a step of their own, the single undo below
    // would leave the clip in place and oneUndo would be false.
    model.mutate([&](Project& p) { p.clips.push_back(k); });
    model.history().amendLastStep([&](Project& p) { addCaptions(p, {k.id}); });
    // Reads the model anew on each call, so the same test serves before the undo and after the
    // redo.
    const auto oneClipCaptioned = [&] { return model.project().clips.size() == 1 && model.project().captions; };
    const bool both = oneClipCaptioned();
    model.history().undo();
    // Beyond the clip and the captions being gone, the whole project has to equal the copy taken
    // after loading.
    const bool oneUndo =
        model.project().clips.empty() && !model.project().captions && model.project() == loaded;
    model.history().redo();
    const bool redo = oneClipCaptioned();

    const bool ok = both && oneUndo && redo;
    return {ok, ResultLine("CAPTION UNDO", ok).field("both", both).field("oneUndo", oneUndo).field("redo", redo).str()};
}

// The timeline starts with A from 0 to 3 s and D from 3 to 6 s, each with linked sound. B is the
// first asset in the list not yet in use, and it is the clip each expected order shows as added.
CheckLine localAdd() {
    PlannerProbe probe;
    Project& d = probe.project;
    const MediaAsset a = fixtureAsset("A"), b = fixtureAsset("B"), c = fixtureAsset("C"), dd = fixtureAsset("D");
    d.assets = CowVector<MediaAsset>{a, b, c, dd};
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    const Uuid v1 = d.videoTracks[0].id, a1 = d.audioTracks[0].id;
    const Clip a1v = clipOn(v1, ClipKind::video, a.id, 0, 3, l1), a1a = clipOn(a1, ClipKind::audio, a.id, 0, 3, l1);
    d.clips = CowVector<Clip>{a1v, a1a, clipOn(v1, ClipKind::video, dd.id, 3, 3, l2),
                              clipOn(a1, ClipKind::audio, dd.id, 3, 3, l2)};

    // The last three rows use words like "add" or "clips" but ask for a title, for captions or for
    // a new video, and none of them may be read as adding a clip.
    const bool read = allHold(std::vector<Reads>{{"add one more clip to end of video", true},
                                                 {"put two more shots at the start", true},
                                                 {"add one more clip after @selected", true},
                                                 {"add a title at the end", false},
                                                 {"add captions", false},
                                                 {"make a new video with 5 clips", false}},
                               [&](const Reads& r) { return reads(r.request, Ask::What::add, d) == r.yes; });
    struct Count {
        const char* request;
        int clips;
    };
    const bool counts = allHold(std::vector<Count>{{"add one more clip", 1},
                                                   {"add two more shots", 2},
                                                   {"add 3 clips at the end", 3},
                                                   {"add another clip", 1}},
                                [&](const Count& r) {
                                    // The count comes from a digit or from a word: "3 clips" is 3,
                                    // "two more" is 2, and "another" counts as 1. The ask is
                                    // tested for null before its count is read.
                                    const Asks asks = LocalMagic::read(QString::fromUtf8(r.request), d, {});
                                    return asks.first(Ask::What::add) && asks.first(Ask::What::add)->count == r.clips;
                                });

    // A request, the clips selected with it, and the order text expected afterwards.
    struct Placing {
        const char* request;
        std::vector<Uuid> selected;
        const char* expected;
    };
    // The texts have the form orderText gives. B at the start pushes A to 3 and D to 6. At 0:01.5
    // A is split: B runs from 1.5 to 4.5, the rest of A takes the 1.5 s from there, and D starts
    // at 6. If a picture moved without its sound, " unsynced" would be appended and the text would
    // not match.
    const std::vector<Placing> placings{{"add one more clip to end of video", {}, "A0 D3 B6"},
                                        {"add one more clip to beginning of video", {}, "B0 A3 D6"},
                                        {"add one more clip after @selected", {a1v.id, a1a.id}, "A0 B3 D6"},
                                        {"add a clip before the second clip", {}, "A0 B3 D6"},
                                        {"add a clip at 0:01.5", {}, "A0 B1.5 A4.5 D6"}};
    std::vector<std::string> texts, expected;
    // All requests are run even after a miss, so the written line shows every order. Each starts
    // from the same project, because order does not change the probe.
    for (const Placing& p : placings) {
        texts.push_back(probe.order(p.request, p.selected));
        expected.push_back(p.expected);
    }
    const bool placed = texts == expected;

    const bool ok = read && counts && placed;
    return {ok, ResultLine("LOCAL ADD", ok)
                    .field("reads", read)
                    .field("counts", counts)
                    .field("placed", placed)
                    .text(" " + list(texts))
                    .str()};
}

void localCombined(std::function<void(CheckLine)> done) {
    Project k;
    const MediaAsset a = fixtureAsset("A"), heli = fixtureAsset("Heli");
    k.assets = CowVector<MediaAsset>{a, heli};
    // The pair is linked, as a camera file's picture and sound are.
    const Uuid link = Uuid::random();
    k.clips = CowVector<Clip>{clipOn(k.videoTracks[0].id, ClipKind::video, a.id, 0, 3, link),
                              clipOn(k.audioTracks[0].id, ClipKind::audio, a.id, 0, 3, link)};
    // Three asks in one sentence: a named clip, captions, and a title at the end. The planner has
    // to bring them together in a single plan.
    const std::string request = "add @Heli clip to end and add captions and a title at the end";
    const Asks asks = LocalMagic::read(QString::fromStdString(request), k, {});

    // Released on the main loop once the answer is in: the planner may answer
    // from inside a callback the model itself delivers.
    std::shared_ptr<EditorModel> model(new EditorModel(QString(), false), [](EditorModel* m) { m->deleteLater(); });
    model->history().load(k, std::nullopt, false);
    // The callback may run after this function has returned, so it holds what it needs by value:
    // the model, the project, the asset's id and the number of asks. Holding the model also keeps
    // it alive until the answer comes.
    LocalCombined::plan(
        asks.asks, {}, *model, model->transcripts(), [] {},
        [model, k, heliID = heli.id, partCount = int(asks.asks.size()),
         done = std::move(done)](LocalPointed::Outcome outcome) mutable {
            // Judged on the project as set up, whatever base the plan carries.
            const Project result = outcome.plan ? played(*outcome.plan, k) : k;
            // The project as set up has no clip of Heli and no text clip, so whatever is found
            // here was added by the plan.
            std::optional<Clip> h, t;
            for (const Clip& c : result.clips) {
                if (!h && isVideoOf(c, heliID)) h = c;
                if (!t && c.kind == ClipKind::text) t = c;
            }
            // A ends at 3 s, which is where a clip added to the end has to start.
            const bool added = h && std::abs(h->start - 3) < 0.01;
            // Measured against the end of the added clip, so the title has to follow the new
            // length of the video and not the old one. The length of Heli need not be known here.
            const bool title = t && isTitleEndingWith(*t, h);
            // Two captioned clips are expected, so captions on A alone are not enough: the clip
            // added by the same request has to get them too.
            const bool captions = result.captions && captionedClips(result).size() == 2;
            const bool ok = partCount == 3 && added && title && captions;
            // Ends the callback's hold on the model before done is called, so that nothing done
            // starts has to wait for this editor to go.
            model.reset();
            done({ok, ResultLine("LOCAL COMBINED", ok)
                          .field("parts", partCount)
                          .field("added", added)
                          .field("title", title)
                          .field("captions", captions)
                          .str()});
        });
}

// The project has two solids end to end, a from 0 to 4 s and b from 4 to 8 s. With the playhead at
// 6 the selection and the clip under the playhead differ, which shows which of them a request goes
// by.
CheckLine localZoom() {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Clip a = clipOn(v1, ClipKind::solid, std::nullopt, 0, 4), b = clipOn(v1, ClipKind::solid, std::nullopt, 4, 4);
    p.clips = CowVector<Clip>{a, b};

    const bool asks = reads("@selected add zoom animation", Ask::What::zoom, p) &&
                      !reads("add a clip at the end", Ask::What::zoom, p);
    // A missing clip counts as one without a transform.
    const auto transformOf = [](const Project& on, const Uuid& id) -> std::optional<ClipTransform> {
        const auto clip = on.clip(id);
        return clip ? clip->transform : std::nullopt;
    };
    const auto zoomed = [&](const Project& on, const Uuid& id, ZoomMove::Mode mode, double scale) {
        // The scale is compared exactly, which works because 2 and 1.5 have exact binary forms.
        const auto t = transformOf(on, id);
        return t && t->zoom && t->zoom->mode == mode && t->scale == scale;
    };

    // The playhead lies over b, but a is selected, and the selection has to win. The request names
    // no figure, so the scale is expected to be 2.
    const Project r1 = PlannerProbe::run("@selected add zoom animation", {6, {a.id}, std::nullopt}, p);
    const bool selected =
        r1.clips.size() == 2 && zoomed(r1, a.id, ZoomMove::Mode::zoomIn, 2) && !transformOf(r1, b.id);
    // Nothing is selected, so 6 s picks b. This starts again from p, where a has no transform, and
    // the 1.5 comes from the request.
    const Project r2 = PlannerProbe::run("zoom in and out 1.5x", {6, {}, std::nullopt}, p);
    const bool inOutAtPlayhead = zoomed(r2, b.id, ZoomMove::Mode::inOut, 1.5) && !transformOf(r2, a.id);
    // Runs on r1 and not on p, because r1 has a zoom to take off.
    const Project r3 = PlannerProbe::run("remove the zoom", {1, {a.id}, std::nullopt}, r1);
    const auto aAfter = transformOf(r3, a.id);
    // Only the zoom move goes. The transform stays, with the scale of 2 it got before.
    const bool off = aAfter && !aAfter->zoom && aAfter->scale == 2;

    const bool ok = asks && selected && inOutAtPlayhead && off;
    return {ok, ResultLine("LOCAL ZOOM", ok)
                    .field("asks", asks)
                    .field("selected", selected)
                    .field("inOutAtPlayhead", inOutAtPlayhead)
                    .field("off", off)
                    .str()};
}

}  // namespace qf::diagnostics
