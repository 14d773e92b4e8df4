// The checks of the editor's commands on models of their own: the view's
// limits and the bars' drag maths, gaps and pasting, clip properties,
// pasting between tabs, sticky edges, grade pasting and ripple trims.

#include "diagnostics/command_checks.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include <QDir>

#include "diagnostics/editor_helpers.h"
#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_helpers.h"

namespace qf::diagnostics {

namespace {

// The bar that each grip case is dragged on, with the limits for the distance between its two
// grips. The expected ends in viewLimits are worked out from these numbers, so changing one means
// working the cases out again.
constexpr double kGripBar = 400;
constexpr double kGripShortest = 20;
constexpr double kGripLongest = 400;

// A fresh editor model of the check's own holding `project`.
std::unique_ptr<EditorModel> modelWith(const Project& project) {
    // Each check edits a model of its own, so its edits, selection and undo steps stay out of
    // run.base and of the other checks. The clipboard is the exception: pasteAcross relies on it
    // being shared between models.
    auto model = std::make_unique<EditorModel>(QString(), false);
    model->history().load(project, std::nullopt, false);
    return model;
}

// Gives a copy, which later edits of the model do not change, or nothing when the clip is gone.
std::optional<Clip> clipOf(const EditorModel& model, const Uuid& id) { return model.project().clip(id); }

// ---- VIEW LIMITS ------------------------------------------------------------------------

// Holds the view to its limits once more and tests that nothing moved and
// that every limit holds; logs a "VIEW FAIL" line and clears `ok` when not.
void probeView(EditorModel& model, const std::string& label, bool& ok) {
    TimelineViewState& view = model.view();
    const double duration = model.project().duration();
    // Taken before clampView and compared exactly afterwards: a view that is already within its
    // limits must come through another clamp unchanged to the last bit.
    const double w = view.viewWidth(), p = view.pps(), x = view.scrollX(), y = view.scrollY(),
                 r = view.rowHeight();
    view.clampView();
    // The longest stretch of time the view may show, in seconds, with a little slack for rounding.
    // A 20 s project allows 36 s; below about 15.4 s the floor of 30 s takes over.
    const double world = std::max(duration * 1.3 + 10, 30.0) + 0.001;
    const double rows = std::max(view.viewHeight() - 26, 40.0);
    // The rows' world is centred on rowsAbove, and the window of height `rows` has to stay inside
    // it. With rowsAbove 200, a world of 1000 and a window of 334, the scroll may run from 200 −
    // 500 = −300 to 200 + 500 − 334 = 366.
    const double lowest = view.rowsAbove() - view.rowsWorld() / 2;
    const double highest = view.rowsAbove() + view.rowsWorld() / 2 - rows;
    // In the order a reader would look for the first broken limit; a NaN
    // fails every comparison.
    const bool holds = view.pps() == p && view.scrollX() == x && view.scrollY() == y && view.rowHeight() == r &&
                       w / view.pps() <= world && view.scrollX() >= 0 &&
                       w / view.pps() + view.scrollX() / view.pps() <= world && view.scrollY() >= lowest - 0.001 &&
                       view.scrollY() <= highest + 0.001 && lowest <= highest + 0.001 &&
                       rows / view.rowsWorld() > 0 && rows / view.rowsWorld() <= 1 && view.rowHeight() >= 30 &&
                       view.rowHeight() <= 110;
    if (holds) return;
    SelfTest::log("VIEW FAIL " + label + " pps=" + number(view.pps()) + " x=" + number(view.scrollX()) +
                  " y=" + number(view.scrollY()) + " row=" + number(view.rowHeight()));
    ok = false;
}

// One model goes through the whole sequence, so each step starts from the zoom, scroll and row
// height that the previous one left, and reordering steps changes what they test. Failures only
// clear `ok`, so one run logs more than the first broken limit.
void viewLimits(SelfTestRun& run) {
    auto model = modelWith(run.base);
    TimelineViewState& view = model->view();
    view.setViewWidth(1500);
    view.setViewHeight(360);
    view.clampView();
    bool ok = true;
    probeView(*model, "initial", ok);

    // A part of 0 drags the start grip and 2 the end grip; `move` is the distance dragged along
    // the bar.
    struct GripCase {
        const char* label;
        int part;
        double start, end, move, expectedStart, expectedEnd;
    };
    // These run with a full mirror: the other end moves as far the opposite way, so 100–200 with
    // its end pulled out by 30 becomes 70–230. An end already at the edge of the bar stays there
    // while the span grows, but still moves when it shrinks, as 0–200 pushed in by 30 gives
    // 30–170. Squeezing 100–200 far past its limit leaves the shortest span, 20, about the centre
    // 150: 140–160.
    static const GripCase grips[] = {
        {"end grip, both free", 2, 100, 200, 30, 70, 230},
        {"start grip, both free", 0, 100, 200, -30, 70, 230},
        {"end grip, start at end of bar", 2, 0, 200, 30, 0, 230},
        {"start grip, end at end of bar", 0, 150, 400, -30, 120, 400},
        {"start grip already at end, pulled out", 0, 0, 200, -30, 0, 200},
        {"end grip already at end, pulled out", 2, 150, 400, 30, 150, 400},
        {"start grip at end, pushed in", 0, 0, 200, 30, 30, 170},
        {"end grip past the bar", 2, 100, 200, 500, 0, 400},
        {"end grip squeezed to minimum", 2, 100, 200, -500, 140, 160},
    };
    for (const GripCase& g : grips)
        if (auto line = gripFailure(g.part, g.start, g.end, g.move, g.expectedStart, g.expectedEnd, g.label)) {
            SelfTest::log(*line);
            ok = false;
        }

    // The playhead anchor: without a mirror the start stays put; with a third
    // of a mirror the point a quarter along stays a quarter along.
    const auto e1 = gripDrag(2, 0, 200, -60, kGripBar, kGripShortest, kGripLongest, 0);
    // The end moves by −30 and the start by a third of that the other way, giving 110–170. The
    // point 125 lay a quarter along 100–200, and (125 − 110) / 60 is 0.25 again.
    const auto e2 = gripDrag(2, 100, 200, -30, kGripBar, kGripShortest, kGripLongest, 1.0 / 3);
    if (!(e1.first == 0 && std::abs(e1.second - 140) < 0.01 && std::abs(e2.first - 110) < 0.01 &&
          std::abs(e2.second - 170) < 0.01 && std::abs((125 - e2.first) / (e2.second - e2.first) - 0.25) < 0.001)) {
        SelfTest::log("GRIP FAIL playhead anchor");
        ok = false;
    }

    // The arguments are the zoom, the horizontal scroll, the vertical scroll and the row height;
    // nullopt marks those that the step does not set.
    view.setView(0.0001, std::nullopt, std::nullopt, std::nullopt);
    probeView(*model, "zoom out past limit", ok);
    // Zooming out again from the limit must land on exactly the same value, so the limit cannot
    // creep with repeated requests.
    const double least = view.pps();
    view.setView(0.0001, std::nullopt, std::nullopt, std::nullopt);
    ok = ok && view.pps() == least;
    view.setView(1e9, 1e9, std::nullopt, std::nullopt);
    probeView(*model, "zoom in past limit", ok);
    view.setView(std::nullopt, -500, -500, std::nullopt);
    probeView(*model, "scroll before start", ok);
    view.setView(std::nullopt, std::nullopt, 1e9, 9999);
    probeView(*model, "tallest rows, scrolled to end", ok);
    view.setView(std::nullopt, std::nullopt, std::nullopt, 1);
    probeView(*model, "shortest rows", ok);
    // The vertical scroll was last sent to the far end, so ending at the centre shows that
    // shrinking the rows until they all fit also brings the scroll back to the middle.
    ok = ok && view.rowWindow() == 1 && std::abs(view.scrollY() - view.centeredScrollY()) < 0.001;

    for (int i = 0; i < 3; ++i) model->addTrack(TrackKind::video);
    for (double rowHeight : {30.0, 62.0, 110.0}) {
        view.setView(std::nullopt, std::nullopt, std::nullopt, rowHeight);
        // A second call, because arguments are evaluated before the call is made: in a single call
        // the two scroll limits would still be read under the old row height.
        view.setView(std::nullopt, std::nullopt, (view.minScrollY() + view.maxScrollY()) * 0.5, std::nullopt);
        // Halfway between the limits has to be the centred position, and there the rowsAbove line
        // has to fall in the middle of the visible rows.
        if (!(std::abs(view.scrollY() - view.centeredScrollY()) < 0.001 &&
              std::abs(view.rowsAbove() - view.scrollY() - view.rowsVisible() * 0.5) < 0.001)) {
            SelfTest::log("VIEW FAIL centre at row " + number(rowHeight));
            ok = false;
        }
        probeView(*model, "centred at row " + number(rowHeight), ok);
    }

    model->transport().seek(2);
    for (double factor : {0.5, 3.0, 0.2, 7.0, 0.01, 40.0}) {
        // The playhead's distance in pixels from the view's left edge: at 2 s, 100 pixels per
        // second and a scroll of 50 it is 150. The lambda reads the model at each call, so the
        // same expression serves before and after the zoom.
        const auto onScreen = [&] { return model->transport().playhead() * view.pps() - view.scrollX(); };
        const double before = onScreen();
        view.zoom(factor);
        const double after = onScreen();
        // The playhead keeps its place unless the scroll is pinned at an end
        // or the playhead was off screen to begin with.
        const bool kept = std::abs(before - after) < 0.5 || view.scrollX() == 0 ||
                          std::abs(view.scrollX() - view.maxScrollX()) < 0.5 || before < 0 || view.viewWidth() < before;
        if (!kept) {
            SelfTest::log("VIEW FAIL playhead moved " + number(before) + " -> " + number(after));
            ok = false;
        }
        probeView(*model, "zoom x" + number(factor), ok);
    }
    SelfTest::log(ResultLine("VIEW LIMITS", ok).str());
    run.verdict.join(ok);
}

// ---- GAPS+PASTE ---------------------------------------------------------------------------

void gapsAndPaste(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    const Uuid link = Uuid::random();
    // The video track holds a at 0–2, b at 3–5 and d at 6–7, which leaves the gaps 2–3 and 5–6.
    // The sound c lies under b on another track and is tied to it only by the link.
    const Clip a{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 2};
    Clip b{.trackID = v1, .kind = ClipKind::video, .start = 3, .duration = 2};
    Clip c{.trackID = a1, .kind = ClipKind::audio, .start = 3, .duration = 2};
    b.linkID = c.linkID = link;
    const Clip d{.trackID = v1, .kind = ClipKind::solid, .start = 6, .duration = 1};
    p.clips = CowVector<Clip>{a, b, d, c};

    const auto startsAt = [](const Project& of, const Uuid& id, double at) {
        const auto clip = of.clip(id);
        return clip && clip->start == at;
    };
    const auto span = p.gap(v1, 2.5);
    Project pulled = p;
    // Pulls what starts from 3 on to the left by 1: b goes to 2 and d to 5. The sound c has to
    // reach 2 as well although its track is not named, which shows that the link is followed.
    pulled.pullLeft(v1, 3, 1);
    const bool gap = span && span->start == 2 && span->end == 3 && startsAt(pulled, b.id, 2) &&
                     startsAt(pulled, c.id, 2) && startsAt(pulled, d.id, 5);
    Project closed = p;
    closed.closeAllGaps(v1);
    // Both gaps close, so d moves by their sum, from 6 to 4.
    const bool all = startsAt(closed, b.id, 2) && startsAt(closed, d.id, 4);

    auto model = modelWith(p);
    // Only the picture is selected; two pasted clips therefore mean that copying took its linked
    // sound along.
    model->state().setSelection({b.id});
    model->copySelection();
    // Past the last clip, which ends at 7, so a start of exactly 10 picks out the pasted clips.
    model->transport().seek(10);
    model->paste();
    std::vector<Clip> pasted;
    for (const Clip& clip : model->project().clips)
        if (clip.start == 10) pasted.push_back(clip);
    bool paste = pasted.size() == 2;
    for (const Clip& clip : pasted) paste = paste && clip.linkID == pasted.front().linkID && clip.id != b.id;
    // The new pair must share a link of its own; keeping the old one would tie the copies to the
    // originals. The size test carried in `paste` comes first, because front() must not be called
    // on an empty vector.
    paste = paste && pasted.front().linkID != std::optional<Uuid>(link);

    const bool ok = gap && all && paste;
    SelfTest::log(ResultLine("GAPS+PASTE", ok).field("gap", gap).field("all", all).field("paste", paste).str());
    run.verdict.join(ok);
}

// ---- PROPERTIES ---------------------------------------------------------------------------

// Imports the media folder's "a_clip.mp4" into a locked 1280 × 720, 30 fps
// project of a new model and waits for it; the run keeps the model, the file
// and what the import gave for the picture-in-picture check that goes on
// from it.
void startClipImport(SelfTestRun& run) { handOverPipFixture(run, makePipFixture(run)); }

void properties(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    // In each pair, index 0 is the picture and index 1 the sound. Pair a is the source, b and c
    // are the targets.
    std::vector<Clip> a = linkedPair(v1, a1, 0), b = linkedPair(v1, a1, 3), c = linkedPair(v1, a1, 6);
    a[0].transform = ClipTransform{.scale = 0.5};
    ColorGrade grade;
    grade.exposure = 0.5;
    a[0].grade = grade;
    a[0].levels = LevelsAdjust{.on = true, .black = 20, .white = 230};
    a[0].mask = ClipMask{.corners = 40};
    a[0].fadeIn = 0.5;
    a[1].gainDB = -6;
    // A marker: speed is not among the pasted properties, so this 2 must survive the paste.
    b[0].speed = 2;
    p.clips = CowVector<Clip>{a[0], a[1], b[0], b[1], c[0], c[1]};
    auto model = modelWith(p);

    model->state().setSelection({a[0].id, a[1].id});
    const bool copy = model->canCopyProperties();
    model->copyProperties();
    model->state().setSelection({b[0].id, b[1].id, c[0].id, c[1].id});
    model->pasteProperties();

    // An absent clip has no value of any field; no value equals only no value.
    const auto field = [&](const Uuid& id, auto member) {
        using Value = std::remove_cvref_t<decltype(std::declval<const Clip&>().*member)>;
        const auto clip = clipOf(*model, id);
        return clip ? Value((*clip).*member) : Value{};
    };
    const auto present = [&](const Uuid& id, const std::function<bool(const Clip&)>& test) {
        const auto clip = clipOf(*model, id);
        return clip && test(*clip);
    };
    const bool paste = field(b[0].id, &Clip::transform) == a[0].transform &&
                       field(b[0].id, &Clip::grade) == a[0].grade && field(b[0].id, &Clip::levels) == a[0].levels &&
                       field(c[0].id, &Clip::mask) == a[0].mask &&
                       present(c[0].id, [](const Clip& k) { return k.fadeIn == 0.5; }) &&
                       present(c[1].id, [](const Clip& k) { return k.gainDB == -6; }) &&
                       present(b[0].id, [](const Clip& k) { return k.speed == 2; });

    // One undo has to take back the picture's grade on b and the sound's gain on c together, which
    // shows that the paste was a single step.
    model->history().undo();
    const bool undo = !field(b[0].id, &Clip::grade) && present(c[1].id, [](const Clip& k) { return k.gainDB == 0; });

    model->state().setSelection({a[0].id});
    model->resetProperties();
    // Resetting keeps the grade, the levels and the mask present with neutral values, and the
    // levels stay switched on; only the transform goes away altogether. removeEffects below, on
    // the same selection, must leave the three without a value.
    const bool reset = present(a[0].id, [](const Clip& k) {
        return !k.transform && k.grade == ColorGrade{} && k.levels &&
               *k.levels == LevelsAdjust{.on = true, .black = 0, .white = 255} && k.mask == ClipMask{} &&
               k.fadeIn == 0;
    });

    model->removeEffects();
    const bool remove =
        !field(a[0].id, &Clip::grade) && !field(a[0].id, &Clip::levels) && !field(a[0].id, &Clip::mask);

    const bool ok = copy && paste && undo && reset && remove;
    SelfTest::log(ResultLine("PROPERTIES", ok)
                      .field("copy", copy)
                      .field("paste", paste)
                      .field("undo", undo)
                      .field("reset", reset)
                      .field("remove", remove)
                      .str());
    run.verdict.join(ok);
    // The verdict is already joined and the check's own model is let go before the import starts
    // with a new one.
    model.reset();
    startClipImport(run);
}

// ---- PASTE ACROSS -------------------------------------------------------------------------

MediaAsset sharedAsset() {
    MediaAsset s;
    s.path = "/tmp/quillframe-selftest/shared.mov";
    s.name = "shared.mov";
    s.kind = MediaKind::video;
    s.duration = 10;
    s.width = 1920;
    s.height = 1080;
    s.fps = 30;
    s.hasAudio = true;
    return s;
}

void pasteAcross(SelfTestRun& run) {
    const MediaAsset s = sharedAsset();
    Project p1;
    // The copied picture lies on this added track. The counts below expect a new project to have
    // two video tracks, so this is the third, and pasting into a project without it has to create
    // it.
    const Uuid v3 = p1.addTrack(TrackKind::video);
    p1.assets = CowVector<MediaAsset>{s};
    const Uuid link = Uuid::random();
    Clip v{.trackID = v3, .kind = ClipKind::video, .assetID = s.id, .start = 2, .duration = 3};
    Clip a{.trackID = p1.audioTracks[0].id, .kind = ClipKind::audio, .assetID = s.id, .start = 2, .duration = 3};
    v.linkID = a.linkID = link;
    p1.clips = CowVector<Clip>{v, a};
    auto m1 = modelWith(p1);
    auto m2 = modelWith(Project());

    m1->state().setSelection({v.id});
    m1->copySelection();
    m2->paste();
    // The second paste goes to another time but needs the same media and the same track, so it
    // must add neither again; `added` and `tracks` would fail on a second copy.
    m2->transport().seek(20);
    m2->paste();
    const Project& into = m2->project();
    const bool added = into.assets.size() == 1 && into.assets[0].path == s.path;
    bool tracks = into.videoTracks.size() == 3;
    for (const Clip& clip : into.clips)
        if (tracks && clip.kind == ClipKind::video) tracks = clip.trackID == into.videoTracks[2].id;
    // Two pastes of a linked pair make four clips. The emptiness test and the `if (linked)` in the
    // loop keep assets[0] from being read when nothing was added; `tracks` guards videoTracks[2]
    // in the same way.
    bool linked = into.clips.size() == 4 && !into.assets.empty();
    for (const Clip& clip : into.clips)
        if (linked) linked = clip.assetID == std::optional<Uuid>(into.assets[0].id);

    MediaAsset s2 = sharedAsset();  // the same file under an id of its own
    Project p3;
    p3.assets = CowVector<MediaAsset>{s2};
    auto m3 = modelWith(p3);
    // Nothing has been copied since m1's selection, so this still pastes m1's pair. Another copy
    // placed in between would break the case.
    m3->paste();
    // The pasted asset and the one already here agree in path but not in id. Staying at one asset
    // means that the paste recognised the file and pointed its clips at the id used in this
    // project.
    bool reused = m3->project().assets.size() == 1 && m3->project().clips.size() == 2;
    for (const Clip& clip : m3->project().clips)
        if (reused) reused = clip.assetID == std::optional<Uuid>(s2.id);

    // Pasting back into the source must find its own media and third track, so only the number of
    // clips grows, from 2 to 4.
    m1->transport().seek(10);
    m1->paste();
    const bool same = m1->project().assets.size() == 1 && m1->project().clips.size() == 4 &&
                      m1->project().videoTracks.size() == 3;

    const bool ok = added && tracks && linked && reused && same;
    SelfTest::log(ResultLine("PASTE ACROSS", ok)
                      .field("added", added)
                      .field("tracks", tracks)
                      .field("linked", linked)
                      .field("reused", reused)
                      .field("same", same)
                      .str());
    run.verdict.join(ok);
}

// ---- STICKY EDGE --------------------------------------------------------------------------

void stickyEdge(SelfTestRun& run) {
    Project p;
    p.fps = 30;
    const Track only(TrackKind::video);
    p.videoTracks = CowVector<Track>{only};
    // The first clip lies at the start of the timeline, the second touches it at 2, and the third
    // has the gap 4–6 on its left, so only the third is not attached.
    const Clip first{.trackID = only.id, .kind = ClipKind::solid, .start = 0, .duration = 2};
    const Clip second{.trackID = only.id, .kind = ClipKind::solid, .start = 2, .duration = 2};
    const Clip third{.trackID = only.id, .kind = ClipKind::solid, .start = 6, .duration = 2};
    p.clips = CowVector<Clip>{first, second, third};
    // A false answer for one of the first two ends the test there.
    const bool ok = TimelineCanvas::attachedOnLeft({first}, p) && TimelineCanvas::attachedOnLeft({second}, p) &&
                    !TimelineCanvas::attachedOnLeft({third}, p);
    SelfTest::log(ResultLine("STICKY EDGE", ok).str());
    run.verdict.join(ok);
}

// ---- GRADE PASTE --------------------------------------------------------------------------

void gradePaste(SelfTestRun& run) {
    ColorGrade source;
    source.look = "Warm film";
    source.lookIntensity = 0.6;
    source.exposure = 0.4;
    source.saturation = -12;
    // Differs from the source in exposure and has no look, so a paste that merged the two or
    // skipped the clip would not equal the source. It also lets undo be told apart from merely
    // clearing the grade.
    ColorGrade target;
    target.exposure = -1.0;
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    Clip graded{.trackID = v1, .kind = ClipKind::image, .start = 0, .duration = 2};
    graded.grade = source;
    Clip photo{.trackID = v1, .kind = ClipKind::image, .start = 2, .duration = 2};
    photo.grade = target;
    const Clip title{.trackID = v1, .kind = ClipKind::text, .start = 4, .duration = 2};
    const Clip sound{.trackID = a1, .kind = ClipKind::audio, .start = 0, .duration = 2};
    p.clips = CowVector<Clip>{graded, photo, title, sound};
    auto model = modelWith(p);

    model->state().setSelection({graded.id});
    const bool copy = model->canCopyGrade();
    model->copyGrade();
    // The title and the sound are selected too: pasting must still be offered for such a mixed
    // selection, and must leave those two ungraded.
    model->state().setSelection({photo.id, title.id, sound.id});
    const bool paste = model->canPasteGrade();
    model->pasteGrade();
    // A clip that is gone counts as ungraded.
    const auto gradeOf = [&](const Uuid& id) {
        const auto clip = clipOf(*model, id);
        return clip ? clip->grade : std::nullopt;
    };
    const bool pasted = gradeOf(photo.id) == source && !gradeOf(title.id) && !gradeOf(sound.id);
    model->history().undo();
    const bool undo = gradeOf(photo.id) == target && !gradeOf(title.id);

    const bool ok = copy && paste && pasted && undo;
    SelfTest::log(ResultLine("GRADE PASTE", ok)
                      .field("copy", copy)
                      .field("paste", paste)
                      .field("pasted", pasted)
                      .field("undo", undo)
                      .str());
    // Copying is one verdict, pasting with its undo the other.
    run.verdict.join(copy);
    run.verdict.join(paste && pasted && undo);
}

// ---- RIPPLE TRIM --------------------------------------------------------------------------

void rippleTrim(SelfTestRun& run) {
    // A clip that is gone has no start or end, which equals no time.
    const auto startOf = [](const EditorModel& m, const Uuid& id) -> std::optional<double> {
        const auto clip = clipOf(m, id);
        return clip ? std::optional(clip->start) : std::nullopt;
    };
    const auto endOf = [](const EditorModel& m, const Uuid& id) -> std::optional<double> {
        const auto clip = clipOf(m, id);
        return clip ? std::optional(clip->end()) : std::nullopt;
    };

    std::string shape;
    bool q = false;
    {
        // Each case starts from a fresh fixture, because a trim moves the clips that later
        // expectations count on. The shape is kept as a string outside the block, since the model
        // ends with it.
        RippleFixture m1 = rippleSetup();
        m1.model->transport().seek(1);
        // True trims the start up to the playhead. One second goes, so the second clip moves from
        // 4 to 3, and the playhead must return to 0, where the trimmed material now begins.
        m1.model->rippleTrim(true);
        q = startOf(*m1.model, m1.second) == 3.0 && qShapeOK(*m1.model) &&
            std::abs(m1.model->transport().playhead()) < 1e-6;
        shape = spans(*m1.model);
    }
    bool w = false;
    {
        RippleFixture m2 = rippleSetup();
        m2.model->transport().seek(6);
        // False trims the end back to the playhead, so the second clip must now end at exactly 6.
        m2.model->rippleTrim(false);
        w = endOf(*m2.model, m2.second) == 6.0 && m2.model->project().duration() == 6;
    }
    RippleFixture m3 = rippleSetup();
    m3.model->state().setSelection({m3.first});
    m3.model->transport().seek(1);
    // With the first clip selected, its end is cut back from 4 to 1. Those 3 s close up, which
    // brings the second clip's start from 4 to 1, and all four clips must still be there.
    m3.model->rippleTrim(false);
    const bool selected = startOf(*m3.model, m3.second) == 1.0 && endOf(*m3.model, m3.third) == 8.0 &&
                          m3.model->project().clips.size() == 4;
    m3.model->history().undo();
    // A single undo has to restore the trim and the shift together.
    const bool undo = startOf(*m3.model, m3.second) == 4.0;

    const bool ok = q && w && selected && undo;
    SelfTest::log(ResultLine("RIPPLE TRIM", ok)
                      .field("q", q)
                      .text(" [" + shape + "]")
                      .field("w", w)
                      .field("selected", selected)
                      .field("undo", undo)
                      .str());
    run.verdict.join(ok);
}

}  // namespace

// Returns nothing when the drag lands within 0.01 of both expected ends, and otherwise the line to
// log. A NaN from the drag fails the comparisons and is therefore reported. The last argument
// given to gripDrag is a full mirror, so cases with less mirroring have to call gripDrag
// themselves, as the playhead anchor cases do.
std::optional<std::string> gripFailure(int part, double start, double end, double move, double expectedStart,
                                       double expectedEnd, const std::string& label) {
    const auto [s, e] = gripDrag(part, start, end, move, kGripBar, kGripShortest, kGripLongest, 1);
    if (std::abs(s - expectedStart) < 0.01 && std::abs(e - expectedEnd) < 0.01) return std::nullopt;
    return "GRIP FAIL " + label + ": " + number(s) + " " + number(e);
}

void addCommandChecks(CheckTable& table) {
    table.add({"VIEW LIMITS", "VIEW LIMITS",
               "the timeline view stays inside its zoom, scroll and row limits; the bars' grips drag to the right ends",
               {}, inOneTurn(viewLimits)});
    table.add({"GAPS+PASTE", "GAPS+PASTE",
               "a gap is found and pulled shut with linked sound; all gaps close; a linked pair pastes as a new pair",
               {}, inOneTurn(gapsAndPaste)});
    // Has to run before the picture-in-picture check, which takes over the model and the file that
    // this one hands to the run.
    table.add({"PROPERTIES", "PROPERTIES",
               "properties copy from a pair and paste onto pictures and sounds in one undo step; reset and remove; "
               "then the import of a_clip.mp4 that the picture-in-picture check goes on from",
               {}, inOneTurn(properties)});
    table.add({"PASTE ACROSS", "PASTE ACROSS",
               "the process-wide clipboard pastes into other tabs with its media once, its tracks and reused media",
               {}, inOneTurn(pasteAcross)});
    table.add({"STICKY EDGE", "STICKY EDGE", "a clip at the start or touching its neighbour is attached on its left",
               {}, inOneTurn(stickyEdge)});
    table.add({"GRADE PASTE", "GRADE PASTE", "a grade pastes whole onto the gradable clips only, in one undo step",
               {}, inOneTurn(gradePaste)});
    table.add({"RIPPLE TRIM", "RIPPLE TRIM",
               "ripple trims of the start and the end at the playhead, with and without a selection, and undo", {},
               inOneTurn(rippleTrim)});
    addKeyAndSpeechChecks(table);
    addCaptionChecks(table);
}

}  // namespace qf::diagnostics
