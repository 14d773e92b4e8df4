// A day of hand edits on a shown canvas in a 29.97 fps sequence, on media
// made by ffmpeg and sox at other rates and lengths: a 25 fps movie with
// sound, an NTSC movie whose length is no whole number of frames, and a
// tone. Clips are trimmed to their media's limits, cut with the blade and
// at the playhead, rippled out, dragged across tracks, retimed to 50 % and
// 200 %, copied by drag and laid over one another; after every step no two
// clips of a track overlap, linked pictures and sounds keep together, no
// clip plays outside its media, and the chain undoes and redoes exactly.
// The snapped edge of a drag follows the pointer: walked through two
// targets a fraction of a frame at a time, it goes from one to the next and
// never back.

#include <cmath>
#include <sstream>

#include <QFile>
#include <QProcess>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "gesture_fixture.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class EditingDayTest : public GestureFixture {
protected:
    void SetUp() override {
        auto& fx = MediaFixtures::shared();
        const QString dock = fx.make("day-dock-25.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=6",
                                                         "-f", "lavfi", "-i", "sine=frequency=330:duration=6", "-c:v",
                                                         "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
        const QString pier = fx.make("day-pier-ntsc.mp4",
                                     {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30000/1001:duration=5.3", "-c:v",
                                      "libx264", "-pix_fmt", "yuv420p"});
        QFile::copy(dock, temp.file("Dock.mp4"));
        QFile::copy(pier, temp.file("Pier.mp4"));
        const QString gull = temp.file("Gull.wav");
        QProcess sox;
        sox.start("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", gull, "synth", "7.3", "sine", "440"});
        ASSERT_TRUE(sox.waitForFinished(30000) && sox.exitCode() == 0) << "sox made no sound";
        m = &makePlainModel();
        m->setCommandServices(services);
        importAndOpen(*m, {temp.file("Dock.mp4"), temp.file("Pier.mp4"), gull});
        m->mutate([](Project& p) {
            p.settingsLocked = true;
            p.fps = 30000.0 / 1001;
        });
    }

    Uuid track(bool video, int i) const {
        return video ? m->project().videoTracks[i].id : m->project().audioTracks[i].id;
    }
    double xAt(double t) const { return t * m->view().pps() - m->view().scrollX(); }
    const MediaAsset& asset(const std::string& name) const {
        for (const MediaAsset& a : m->project().assets)
            if (a.name == name) return a;
        throw std::runtime_error("no asset " + name);
    }
    Clip clipOf(const MediaAsset& a, ClipKind kind, const Uuid& track, int from, int length) const {
        const double fps = m->project().fps;
        Clip c;
        c.kind = kind;
        c.trackID = track;
        c.assetID = a.id;
        c.start = from / fps;
        c.duration = length / fps;
        return c;
    }
    std::optional<Clip> firstOf(const MediaAsset& a, ClipKind kind, double after = -1) const {
        std::optional<Clip> best;
        for (const Clip& c : m->project().clips)
            if (c.assetID == a.id && c.kind == kind && c.start > after && (!best || c.start < best->start)) best = c;
        return best;
    }

    // What holds after every step.
    void expectWhole(const std::string& after) const {
        const Project& p = m->project();
        const double fps = p.fps;
        for (const Clip& a : p.clips) {
            for (const Clip& b : p.clips) {
                if (a.id == b.id || a.trackID != b.trackID) continue;
                EXPECT_FALSE(a.start < b.start + b.duration - 1e-6 && b.start < a.start + a.duration - 1e-6)
                    << after << ": clips overlap, frames " << a.start * fps << "+" << a.duration * fps << " and "
                    << b.start * fps << "+" << b.duration * fps;
            }
            if (usesSource(a.kind) && !a.isFreeze()) {
                if (const auto media = p.asset(a.assetID)) {
                    EXPECT_GE(a.sourceStart, -1e-9) << after << ": starts before its media";
                    EXPECT_LE(a.sourceStart + a.duration * a.speed, media->duration + 1e-6)
                        << after << ": plays past its media by "
                        << a.sourceStart + a.duration * a.speed - media->duration << " s";
                }
            }
            if (a.linkID)
                for (const Clip& b : p.clips)
                    if (b.id != a.id && b.linkID == a.linkID) {
                        EXPECT_NEAR(a.start, b.start, 1e-9) << after << ": a picture and its sound came apart";
                        EXPECT_NEAR(a.duration, b.duration, 1e-9) << after << ": a picture and its sound came apart";
                    }
        }
    }

    EditorModel* m = nullptr;
};

TEST_F(EditingDayTest, ADayOfHandEditsKeepsTheTimelineWhole) {
    const double fps = m->project().fps;
    const MediaAsset dock = asset("Dock"), pier = asset("Pier"), gull = asset("Gull");
    // The dock movie with its sound as a drop lays it (whole frames within
    // the media), the pier after it, the tone on A2.
    const int dockFrames = static_cast<int>(std::floor(dock.duration * fps + 1e-6));
    const Uuid link = Uuid::random();
    Clip dv = clipOf(dock, ClipKind::video, track(true, 0), 0, dockFrames);
    Clip da = clipOf(dock, ClipKind::audio, track(false, 0), 0, dockFrames);
    dv.linkID = da.linkID = link;
    const Clip pv = clipOf(pier, ClipKind::video, track(true, 0), dockFrames, 120);
    const Clip g = clipOf(gull, ClipKind::audio, track(false, 1), 0, 150);
    Project p = m->project();
    p.clips = std::vector<Clip>{dv, da, pv, g};
    setProject(*m, p);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();
    const double yV1 = rowMiddle(track(true, 0)), yV2 = rowMiddle(track(true, 1)), yA2 = rowMiddle(track(false, 1));

    std::vector<Project> steps{m->project()};
    const std::size_t base = m->history().undoStack().size();
    auto done = [&](const std::string& what, bool changes = true) {
        settle();
        canvas->grab();
        expectWhole(what);
        const bool changed = !(m->project() == steps.back());
        EXPECT_EQ(changed, changes) << what;
        if (changed) {
            EXPECT_EQ(m->history().undoStack().size(), base + steps.size()) << what << ": one step";
            steps.push_back(m->project());
        }
    };
    auto rightEdge = [&](const Clip& c) { return xAt(c.start + c.duration) - 1.5; };
    auto leftEdge = [&](const Clip& c) { return xAt(c.start) + 1.5; };

    // Each right edge pulled far past its media's end stops there.
    for (const auto& [clip, y] : {std::pair{pv, yV1}, std::pair{g, yA2}}) {
        const double x = rightEdge(clip);
        dragAlong(QPointF(x, y), {QPointF(x + 40, y), QPointF(x + 600, y)});
        done("a right edge to its media's end");
        const auto c = m->project().clip(clip.id);
        const MediaAsset& media = clip.assetID == pier.id ? pier : gull;
        EXPECT_NEAR(c->sourceStart + c->duration, media.duration, 1e-9);
    }
    // The blade at 2.3 s, a split at the playhead at 1.1 s, the middle piece rippled out.
    m->state().setTool(Tool::cut);
    settle();
    moveTo(QPointF(xAt(2.3), yV1));
    dragAlong(QPointF(xAt(2.3), yV1), {});
    done("the blade");
    m->state().setTool(Tool::move);
    m->state().setSelection({});  // every clip under the playhead
    m->transport().seek(1.1);
    settle();
    m->splitAtPlayhead();
    done("split at the playhead");
    dragAlong(QPointF(xAt(1.7), yV1), {});
    ASSERT_EQ(m->state().selection().size(), 2u) << "the middle picture and its sound";
    m->deleteSelected(true);
    done("ripple delete");
    // The last dock piece's left edge pulled far left: its neighbour holds it.
    const auto third = firstOf(dock, ClipKind::video, 0.5);
    ASSERT_TRUE(third) << [&] {
        std::ostringstream s;
        for (const Clip& c : m->project().clips) s << " " << int(c.kind) << "@" << c.start * fps << "+" << c.duration * fps;
        return s.str();
    }();
    dragAlong(QPointF(leftEdge(*third), yV1), {QPointF(leftEdge(*third) - 30, yV1), QPointF(leftEdge(*third) - 400, yV1)});
    done("a left edge into its neighbour", false);
    // The pier dragged up onto V2.
    const auto pierNow = m->project().clip(pv.id);
    const double pierX = xAt(pierNow->start + pierNow->duration / 2);
    dragAlong(QPointF(pierX, yV1), {QPointF(pierX + 10, yV1 - 20), QPointF(pierX + 23, yV2)});
    done("the pier onto V2");
    EXPECT_EQ(m->project().clip(pv.id)->trackID, track(true, 1));
    // The first dock pair at 50 % and 200 %.
    dragAlong(QPointF(xAt(0.5), yV1), {});
    m->setSpeed(0.5);
    done("50 %");
    m->setSpeed(2);
    done("200 %");
    // With sticky edges, the first pair lengthened to its media's end carries the next one.
    m->state().setSticky(true);
    const auto first = m->project().clip(dv.id);
    dragAlong(QPointF(rightEdge(*first), yV1), {QPointF(rightEdge(*first) + 30, yV1), QPointF(rightEdge(*first) + 600, yV1)});
    done("a sticky trim to the media's end");
    EXPECT_NEAR(m->project().clip(dv.id)->duration * 2, dock.duration, 1e-9);
    m->addTransitionAtPlayhead();
    done("a dissolve");
    // The first pair copied by an Option drag past the end; the second laid over the first.
    const auto grown = m->project().clip(dv.id);
    const double mid = xAt(grown->start + grown->duration / 2);
    dragAlong(QPointF(mid, yV1), {QPointF(mid + 20, yV1), QPointF(mid + 1000, yV1)}, Qt::AltModifier);
    done("an Option drag copy");
    m->state().setSticky(false);
    const auto second = firstOf(dock, ClipKind::video, grown->start + 1e-3);
    ASSERT_TRUE(second);
    const double over = xAt(second->start + 0.2);
    dragAlong(QPointF(over, yV1), {QPointF(over - 20, yV1), QPointF(over - 50, yV1)});
    done("a clip laid over another");
    // Ripple trims of the start and the end to the playhead, nothing selected.
    m->state().setSelection({});
    m->transport().seek(0.5);
    settle();
    m->rippleTrim(true);
    done("ripple trim start");
    m->transport().seek(1.37);
    settle();
    m->rippleTrim(false);
    done("ripple trim end");

    for (std::size_t i = steps.size() - 1; i > 0; --i) {
        m->history().undo();
        settle();
        EXPECT_TRUE(m->project() == steps[i - 1]) << "undo back to step " << i - 1;
    }
    EXPECT_EQ(m->history().undoStack().size(), base);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        m->history().redo();
        settle();
        EXPECT_TRUE(m->project() == steps[i]) << "redo of step " << i;
    }
    expectWhole("redone");
}

TEST_F(EditingDayTest, AMarkerDraggedAlongAnEdgeStaysOnIt) {
    const double fps = m->project().fps;
    const MediaAsset pier = asset("Pier");
    // The pier on V1 from frame 30 to frame 120; markers at 1 s and 6 s,
    // the in point at frame 150, the playhead far away.
    const Clip c = clipOf(pier, ClipKind::video, track(true, 0), 30, 90);
    const Marker intro{.time = 1, .name = "Intro"}, outro{.time = 6, .name = "Outro"};
    Project p = m->project();
    p.clips = std::vector<Clip>{c};
    p.markers = std::vector<Marker>{intro, outro};
    p.inPoint = 150 / fps;
    setProject(*m, p);
    m->transport().seek(9);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();
    const double rulerY = 12;
    auto markerTime = [&] {
        for (const Marker& k : m->project().markerList())
            if (k.id == intro.id) return k.time;
        return -1.0;
    };
    // Never onto its own place: nudged a few points, it lands on the frame under the pointer.
    const double at = markerTime();
    press(QPointF(xAt(at) + 1, rulerY));
    moveTo(QPointF(xAt(at) + 5, rulerY));
    moveTo(QPointF(xAt(at + 2.2 / fps), rulerY));
    release(QPointF(xAt(at + 2.2 / fps), rulerY));
    EXPECT_NEAR(markerTime() * fps, std::round(at * fps) + 2, 1e-6);
    // Each target (a clip's end, time 0, the in point, another marker),
    // reached a point at a time from one side and left on the other: within
    // the 6-point reach the marker stays on it at every step.
    for (const double target : {c.start + c.duration, 0.0, *p.inPoint, outro.time}) {
        const double onFrame = std::round(target * fps) / fps;  // a snapped marker lands on the frame grid
        const double from = xAt(markerTime());
        press(QPointF(from + 1, rulerY));
        moveTo(QPointF(from + 10, rulerY));
        std::ostringstream seen;
        int off = 0;
        for (double x = std::max(0.5, xAt(target) - 5.5); x <= xAt(target) + 5.5; x += 0.5) {
            moveTo(QPointF(x, rulerY));
            seen << " " << markerTime() * fps;
            if (std::abs(markerTime() - onFrame) > 1e-9) ++off;
        }
        EXPECT_EQ(off, 0) << "a marker held within reach of frame " << target * fps << " went:" << seen.str();
        release(QPointF(xAt(target), rulerY));
        settle();
        canvas->grab();
        EXPECT_NEAR(markerTime(), onFrame, 1e-9);
    }
}

TEST_F(EditingDayTest, ABracketDraggedSlowlyFollowsThePointer) {
    const double fps = m->project().fps;
    const MediaAsset pier = asset("Pier");
    const Clip c = clipOf(pier, ClipKind::video, track(true, 0), 0, 150);
    Project p = m->project();
    p.clips = std::vector<Clip>{c};
    p.inPoint = 60 / fps;
    p.outPoint = 120 / fps;
    setProject(*m, p);
    m->transport().seek(9);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();
    const double rulerY = 12;
    // The in bracket moved a point at a time, as a slow hand does, 30 points on.
    const double from = xAt(*p.inPoint);
    press(QPointF(from, rulerY));
    std::ostringstream seen;
    for (double x = from + 1; x <= from + 30; x += 1) {
        moveTo(QPointF(x, rulerY));
        seen << " " << std::round(*m->project().inPoint * fps * 100) / 100;
    }
    release(QPointF(from + 30, rulerY));
    ASSERT_TRUE(m->project().inPoint);
    EXPECT_NEAR(*m->project().inPoint * fps, std::round((*p.inPoint + 0.3) * fps), 1e-6) << "went:" << seen.str();
    // And the out bracket back the same way.
    const double back = xAt(*p.outPoint);
    press(QPointF(back, rulerY));
    for (double x = back - 1; x >= back - 30; x -= 1) moveTo(QPointF(x, rulerY));
    release(QPointF(back - 30, rulerY));
    ASSERT_TRUE(m->project().outPoint);
    EXPECT_NEAR(*m->project().outPoint * fps, std::round((*p.outPoint - 0.3) * fps), 1e-6);
}

TEST_F(EditingDayTest, ASnappedEdgeGoesFromTargetToTargetAndNeverBack) {
    const double fps = m->project().fps;
    const MediaAsset pier = asset("Pier");
    // Targets on V2 at frames 150 and 153, three frames apart (less than
    // the 8-point reach either side at 100 points a second); the dragged
    // clip on V1 has media enough before it to trim its start back to them.
    const Clip a = clipOf(pier, ClipKind::video, track(true, 1), 60, 90);
    const Clip b = clipOf(pier, ClipKind::video, track(true, 1), 153, 30);
    Clip c = clipOf(pier, ClipKind::video, track(true, 0), 240, 60);
    c.sourceStart = 3.2;
    Project p = m->project();
    p.clips = std::vector<Clip>{a, b, c};
    setProject(*m, p);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();
    const double y = rowMiddle(track(true, 0));

    // Where the clip's start shows at each pointer step (a 50th of a frame),
    // walking from `from` to `to` frames: the sequence of distinct states.
    auto walk = [&](double pressX, double from, double to, double startTime) {
        std::vector<std::pair<double, double>> seen;  // (snap line or −1, start) in frames
        const double step = from < to ? 0.02 : -0.02;
        for (double f = from; step > 0 ? f <= to : f >= to; f += step) {
            moveTo(QPointF(pressX + (f / fps - startTime) * 100, y));
            const auto o = canvas->overrides.find(c.id);
            const std::pair<double, double> now{canvas->snapLine ? std::round(*canvas->snapLine * fps) : -1,
                                                o == canvas->overrides.end() ? -1 : std::round(o->second.start * fps * 100) / 100};
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return seen;
    };
    auto print = [](const std::vector<std::pair<double, double>>& seen) {
        std::ostringstream s;
        for (const auto& [line, start] : seen) s << " " << start << (line >= 0 ? "|" : "");
        return s.str();
    };
    auto expectMonotone = [&](const std::vector<std::pair<double, double>>& seen, const char* what) {
        std::set<std::pair<double, double>> met;
        for (const auto& state : seen) EXPECT_TRUE(met.insert(state).second) << what << " came back:" << print(seen);
        EXPECT_TRUE(std::count(seen.begin(), seen.end(), std::pair<double, double>{150, 150}) == 1 &&
                    std::count(seen.begin(), seen.end(), std::pair<double, double>{153, 153}) == 1)
            << what << " met both targets:" << print(seen);
    };

    // A move, its start walked over the targets and back.
    const double grabX = xAt(c.start + c.duration / 2);
    press(QPointF(grabX, y));
    moveTo(QPointF(grabX - 20, y));
    expectMonotone(walk(grabX, 157, 145, c.start), "the moved start");
    expectMonotone(walk(grabX, 145, 157, c.start), "the moved start, back");
    moveTo(QPointF(grabX, y));
    release(QPointF(grabX, y));
    ASSERT_TRUE(m->project().clip(c.id)->start == c.start);
    // A trim of the start edge, the same walk.
    const double edgeX = xAt(c.start) + 1.5;
    press(QPointF(edgeX, y));
    moveTo(QPointF(edgeX - 20, y));
    expectMonotone(walk(edgeX, 157, 145, c.start), "the trimmed start");
    expectMonotone(walk(edgeX, 145, 157, c.start), "the trimmed start, back");
    moveTo(QPointF(edgeX, y));
    release(QPointF(edgeX, y));
}

}  // namespace
}  // namespace qf::test
