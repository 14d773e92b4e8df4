// Smart-mask and white-balance picking, with a subject tracker, a matte store
// and a still render that stand in for media analysis and the renderer.

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "platform/av/media_file.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// Frames every 1/30 s; a subject stands out left of the middle only.
class FakeTracker final : public SubjectTracker {
public:
    std::vector<std::pair<double, double>> reads;
    std::optional<std::vector<Frame>> read(const std::shared_ptr<const av::MediaFile>&, int, double from, double to,
                                           int, int, const std::atomic<bool>*) override {
        reads.emplace_back(from, to);
        // No value means the media could not be read, which is different from an empty list of
        // frames.
        if (unreadable) return std::nullopt;
        std::vector<Frame> frames;
        // The start is included and the end left out, each with a small tolerance for rounding.
        // From 1.5 to 6.5 this gives frames 45 to 194, so the frame at 6.5 belongs to the next
        // read and neighbouring reads share no frame.
        for (int k = static_cast<int>(std::ceil((from - 0.001) * 30)); k / 30.0 < to - 0.0001; ++k)
            frames.push_back(Frame{k / 30.0, nullptr});
        return frames;
    }
    std::optional<Choice> chosen(const Frame&, double x, double) override {
        // The middle itself already finds nothing, which is why the mapping test below branches on
        // an expected x of 0.5 or more.
        if (x >= 0.5) return std::nullopt;
        return Choice{{1}, {}, 0, 0, 1};
    }
    // The subject is found again in each frame, so with this fake a search that has begun isn't
    // cut short by losing its subject.
    std::optional<Choice> follow(const Choice& previous, const Frame&) override { return previous; }
    std::vector<std::uint8_t> matte(const Frame&, const std::vector<int>& labels, int width, int height) override {
        // The whole picture is subject as soon as there is a label, so these mattes say nothing
        // about shape. The real tracker is tested for that further down.
        return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), labels.empty() ? 0 : 255);
    }
    bool unreadable = false;
};

class FakeMattes final : public SubjectMatteStore {
public:
    struct Began {
        Uuid subject;
        int width = 0;
        int height = 0;
    };
    std::vector<Began> began;
    std::vector<double> times;
    int abandoned = 0;
    // Filled by finish alone, so a search that was abandoned leaves no range and its subject still
    // counts as missing.
    std::map<Uuid, Project::ClosedRange> current;
    // Goes up whenever a track is finished or abandoned, or on raise, and is what count() reports.
    std::uint64_t revision = 0;

    std::shared_ptr<Track> begin(const Uuid& subject, int width, int height) override {
        began.push_back({subject, width, height});
        return std::make_shared<Track>();
    }
    // The pixels are dropped and the times kept in the order of arrival, so a frame delivered
    // twice shows up as a repeated time.
    void add(std::vector<std::uint8_t>, double at, Track&, const Uuid&) override { times.push_back(at); }
    void finish(Track&, const Uuid& of, Project::ClosedRange range) override {
        current[of] = range;
        ++revision;
    }
    void abandon(Track&, const Uuid&) override {
        ++abandoned;
        ++revision;
    }
    std::optional<Project::ClosedRange> loadedRange(const Uuid& subject) override {
        auto it = current.find(subject);
        if (it == current.end()) return std::nullopt;
        return it->second;
    }
    std::optional<image::Frame> image(const Uuid&, double) override { return std::nullopt; }
    std::uint64_t count() override { return revision; }
    void raise() override { ++revision; }
};

// Renders a picture of one colour, or of a colour with another in the top-left corner.
class FakeStills final : public StillRender {
public:
    std::vector<Project> built;
    std::vector<double> times;
    // The fill, format and corner are read when a frame is asked for, so a test can change them
    // between two picks.
    QColor fill{128, 128, 128};
    QImage::Format format = QImage::Format_RGB32;
    std::optional<QColor> corner;
    bool fails = false;

    std::optional<Built> build(const Project& project, const CompositionInputs&, int width, int height) override {
        // Recorded before the failure check, so a failed build is listed here as well.
        built.push_back(project);
        if (fails) return std::nullopt;
        Built b;
        b.duration = project.duration();
        // The callback runs before frameAt returns, so tests can look at the outcome right after
        // the call. The lambda keeps a pointer to this object, which the fixture holds for the
        // whole test.
        b.frameAt = [this, width, height](double at, std::function<void(std::optional<QImage>)> done) {
            times.push_back(at);
            // The picture has the size that was asked of build, so its size shows what the caller
            // requested.
            QImage image(width, height, format);
            image.fill(fill);
            if (corner)
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) image.setPixelColor(x, y, *corner);
            done(image);
        };
        return b;
    }
};

// Runs picks against the fakes without a second thread. Background work runs inside the call and
// its results are delivered at once, so a pick is over when pickSubject returns, unless holdWork
// is set.
class PickTest : public CommandsFixture {
protected:
    void SetUp() override {
        services->tracker = tracker;
        services->mattes = mattes;
        services->stills = stills;
        services->background = [this](std::function<void()> work) {
            if (holdWork) {
                // Kept for the test to run by hand, which lets it act between the start of a
                // search and its first frame. The test must then call handBack itself.
                held.push_back(std::move(work));
            } else {
                work();
                // The work posts its results to the main thread's queue. Without this they would
                // wait for an event loop that these tests don't run.
                handBack();
            }
        };
        Project p;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        movie = asset("/nowhere/m.mov");
        movie.duration = 10;
        // The clip lies at 1 to 5 on the timeline and plays source 2 to 6, so source time is
        // timeline time plus 1.
        clip = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 1, .duration = 4,
                    .sourceStart = 2};
        p.assets.push_back(movie);
        p.clips = std::vector<Clip>{clip};
        setProject(model(), p);
        // Without an open runtime a pick is refused, as the case of media that is not open shows.
        open(1920, 1080, 1);
        placePlayhead(model(), 2);
    }
    // Can be called again to give the same movie another shape. Width and height are those of the
    // stored frame, before the orientation turns it.
    void open(int width, int height, int orientation) {
        MediaRuntime r;
        r.asset = movie;
        r.hasVideoTrack = true;
        r.naturalWidth = width;
        r.naturalHeight = height;
        r.orientation = orientation;
        model().library().media().setRuntime(movie.id, r);
    }
    // Runs what the work handed back to the main thread, now, as if the
    // search had been that quick.
    static void handBack() { QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall); }
    // A fresh start for the next case of a table.
    void reset() {
        // The picking state belongs to the editor and not to the project, so it is ended here
        // before the project is replaced.
        if (model().state().subjectPicking()) model().toggleSubjectPicking(*model().state().subjectPicking(), false);
        tracker->unreadable = false;
        // This makes a new movie and clip, so a case must read clip.id after the reset. The fakes
        // stay the same objects and their recorded calls add up over the cases.
        SetUp();
    }
    std::optional<SubjectPick> subjectOf(const Uuid& id) {
        auto c = model().project().clip(id);
        // A missing clip, a clip without a mask and a mask without a subject all give no value.
        if (!c || !c->mask) return std::nullopt;
        return c->mask->subject;
    }
    void change(const std::function<void(Clip&)>& f) {
        // The setup puts the clip first and the tests append any others behind it, so index 0
        // stays the clip under test.
        model().mutate([&](Project& p) { f(p.clips.at(0)); });
    }

    std::shared_ptr<FakeTracker> tracker = std::make_shared<FakeTracker>();
    std::shared_ptr<FakeMattes> mattes = std::make_shared<FakeMattes>();
    std::shared_ptr<FakeStills> stills = std::make_shared<FakeStills>();
    bool holdWork = false;
    std::vector<std::function<void()>> held;
    Uuid v1, v2, a1;
    MediaAsset movie;
    Clip clip;
};

TEST_F(PickTest, AClickWritesTheMaskAndTheSearchCoversThePlayedSpan) {
    auto& m = model();
    // Balancing is switched on first so that the test can see it being ended.
    m.state().setBalancing(std::set<Uuid>{clip.id});
    m.toggleSubjectPicking(clip.id, false);
    EXPECT_EQ(m.state().subjectPicking(), clip.id);
    EXPECT_FALSE(m.state().balancing());  // entering subject picking ends white-balance picking
    const auto steps = m.history().undoStack().size();
    m.pickSubject(0.25, 0.5);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    const auto subject = subjectOf(clip.id);
    ASSERT_TRUE(subject);
    EXPECT_DOUBLE_EQ(subject->x, 0.25);
    EXPECT_DOUBLE_EQ(subject->y, 0.5);
    EXPECT_DOUBLE_EQ(subject->time, 3);  // source start 2 plus 1 s into the clip
    EXPECT_TRUE(m.project().clip(clip.id)->mask->on);
    EXPECT_FALSE(m.state().subjectPicking());
    EXPECT_FALSE(m.state().subjectNote());
    EXPECT_TRUE(m.state().subjectProgress().empty());
    EXPECT_TRUE(m.state().subjectTasks().empty());
    ASSERT_EQ(mattes->began.size(), 1u);
    // 1920 × 1080 is brought down to a third, so the mattes are 640 wide.
    EXPECT_EQ(mattes->began[0].width, 640);
    EXPECT_EQ(mattes->began[0].height, 360);
    // Source 2…6 played, widened by half a second: every frame of 1.5…6.5 once.
    ASSERT_TRUE(mattes->current.contains(subject->id));
    EXPECT_EQ(mattes->current[subject->id], (Project::ClosedRange{1.5, 6.5}));
    std::set<double> times(mattes->times.begin(), mattes->times.end());
    // The set drops repeats, so equal sizes prove that no frame was stored twice, although the
    // click lies in the middle of the range.
    EXPECT_EQ(times.size(), mattes->times.size());
    EXPECT_NEAR(*times.begin(), 1.5, 1e-9);
    // The fake's read leaves out its end, so the search has to ask beyond 6.5 to get the frame
    // that lies exactly on it.
    EXPECT_GE(*times.rbegin(), 6.5);
}

TEST_F(PickTest, ClickNotes) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        double x, y;
        const char* note;
    };
    // The clip's end is exclusive, so at 5 s the playhead is already off it. The square picture is
    // 1080 wide in a frame of 1920, which leaves bars of 420 px or 0.21875 on each side, and a
    // click at 0.1 falls into one.
    const Case cases[] = {
        {"a reversed clip", [this] { change([](Clip& c) { c.reversed = true; }); }, 0.2, 0.5,
         "A smart mask needs a video clip (not reversed)."},
        {"media not open", [this] { model().library().media().setRuntimes({}); }, 0.2, 0.5,
         "A smart mask needs a video clip (not reversed)."},
        {"the playhead at the clip's end", [this] { placePlayhead(model(), 5); }, 0.2, 0.5,
         "Move the playhead over the clip first."},
        {"a click in the letterbox bars", [this] { open(1080, 1080, 1); }, 0.1, 0.5,
         "Click on the clip's picture."},
        {"nothing stands out", [] {}, 0.75, 0.5,
         "Nothing stands out there. Click a person, an animal or an object in the picture."},
        {"unreadable frames", [this] { tracker->unreadable = true; }, 0.2, 0.5,
         "This clip's picture couldn't be read."},
    };
    for (const auto& c : cases) {
        reset();
        auto& m = model();
        // Must follow the reset, which would otherwise put back the clip, the media and the
        // tracker that the case has just changed.
        c.setUp();
        m.toggleSubjectPicking(clip.id, false);
        m.pickSubject(c.x, c.y);
        EXPECT_EQ(m.state().subjectNote(), std::optional<QString>(c.note)) << c.name;
        EXPECT_EQ(m.state().subjectPicking(), clip.id) << c.name;  // picking stays on
        EXPECT_FALSE(subjectOf(clip.id)) << c.name;
        m.toggleSubjectPicking(clip.id, false);
        EXPECT_FALSE(m.state().subjectPicking()) << c.name;
        EXPECT_FALSE(m.state().subjectNote()) << c.name;
    }
    // A click while not picking, or on a deleted clip, only ends picking.
    auto& m = model();
    m.pickSubject(0.2, 0.5);
    // The id matches no clip, so the click that follows finds nothing to work on.
    m.toggleSubjectPicking(Uuid::random(), false);
    m.pickSubject(0.2, 0.5);
    EXPECT_FALSE(m.state().subjectPicking());
    EXPECT_FALSE(m.state().subjectNote());
}

TEST_F(PickTest, ClicksMapThroughZoomEdgesAndOrientation) {
    struct Case {
        const char* name;
        int width, height, orientation;
        double scale;
        double playhead;
        double x, y;
        // The expected point as a fraction of the stored frame, not of the picture as displayed.
        double px, py;
    };
    // Turned upright, the picture fits the frame's height of 1080 and is 1080 × 1080 / 1920 =
    // 607.5 wide. The bar beside it is 656.25 px, so its left edge is at about 0.342 of the frame.
    const double left = (1920 - 1080 * 1080.0 / 1920) / 2 / 1920;
    // Zoom is undone around the centre: at scale 2, x = 0.25 becomes 0.5 + (0.25 - 0.5) / 2 =
    // 0.375. Orientation is undone afterwards on the picture's own fractions, so upside down turns
    // 0.75, 0.25 into 0.25, 0.75.
    const Case cases[] = {
        {"the playhead a hair before the start counts", 1920, 1080, 1, 1, 1 - 0.0000005, 0.2, 0.3, 0.2, 0.3},
        {"the very edge of the picture", 1920, 1080, 1, 1, 2, 0, 1, 0, 1},
        {"zoomed: the centre stays", 1920, 1080, 1, 2, 2, 0.5, 0.5, 0.5, 0.5},
        {"zoomed: a quarter frame right is an eighth of the picture", 1920, 1080, 1, 2, 2, 0.25, 0.5, 0.375, 0.5},
        {"portrait phone: the displayed top-left", 1920, 1080, 6, 1, 2, left, 0, 0, 1},
        {"upside down", 1920, 1080, 3, 1, 2, 0.75, 0.25, 0.25, 0.75},
        {"turned left", 1920, 1080, 8, 1, 2, left, 0, 1, 0},
    };
    for (const auto& c : cases) {
        reset();
        auto& m = model();
        open(c.width, c.height, c.orientation);
        if (c.scale != 1) change([&](Clip& k) { k.transform = ClipTransform{.scale = c.scale}; });
        placePlayhead(m, c.playhead);
        m.toggleSubjectPicking(clip.id, false);
        // The fake tracker finds subjects left of the stored frame's middle only.
        m.pickSubject(c.x, c.y);
        const auto subject = subjectOf(clip.id);
        if (c.px >= 0.5) {
            // No mask is written for these points, so the note has to serve. It shows that the
            // click landed on the picture, since one in the bars gets a different note.
            EXPECT_EQ(m.state().subjectNote(), std::optional<QString>("Nothing stands out there. Click a person, an animal or "
                                                              "an object in the picture."))
                << c.name;
            continue;
        }
        ASSERT_TRUE(subject) << c.name;
        EXPECT_NEAR(subject->x, c.px, 1e-9) << c.name;
        EXPECT_NEAR(subject->y, c.py, 1e-9) << c.name;
    }
}

TEST_F(PickTest, ColourOnlyPicksAndRepicksKeepTheShape) {
    auto& m = model();
    // The mask starts switched off but with a shape, so the pick must turn it on and leave the
    // other settings alone.
    change([](Clip& c) { c.mask = ClipMask{.on = false, .width = 0.3, .feather = 5, .shadow = 40}; });
    m.toggleSubjectPicking(clip.id, false);
    m.pickSubject(0.2, 0.5);
    // Copied, because the second pick changes the mask in the project.
    const ClipMask kept = *m.project().clip(clip.id)->mask;
    EXPECT_TRUE(kept.on);
    EXPECT_DOUBLE_EQ(kept.width, 0.3);
    EXPECT_EQ(kept.shadow, std::optional<double>(40));
    const Uuid firstSubject = kept.subject->id;

    m.toggleSubjectPicking(clip.id, true);
    m.pickSubject(0.3, 0.5);
    const ClipMask colour = *m.project().clip(clip.id)->mask;
    EXPECT_EQ(colour.colorOnly, std::optional<bool>(true));
    // Picking for colour only drops the shadow that the ordinary pick kept.
    EXPECT_FALSE(colour.shadow);
    // Mattes are stored by subject id, so a new pick needs a new id or it would be taken for the
    // old search.
    EXPECT_NE(colour.subject->id, firstSubject);
}

TEST_F(PickTest, AStoppedSearchIsLostAndNotRestarted) {
    auto& m = model();
    holdWork = true;
    m.toggleSubjectPicking(clip.id, false);
    m.pickSubject(0.2, 0.5);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(m.state().subjectProgress().size(), 1u);
    // The clip has no mask until the first frame lands, so the id is taken from the progress list.
    const Uuid id = m.state().subjectProgress().begin()->first;
    EXPECT_EQ(m.state().subjectNote(), std::optional<QString>("Looking\u2026"));
    m.stopSubject(id);
    EXPECT_TRUE(m.state().subjectProgress().empty());
    held[0]();  // the first frame still lands; every later frame sees the stop
    handBack();
    EXPECT_TRUE(subjectOf(clip.id));
    EXPECT_TRUE(m.state().subjectsLost().contains(id));
    EXPECT_TRUE(m.state().subjectProgress().empty());
    EXPECT_EQ(mattes->abandoned, 1);
    // From here on a restarted search would run at once and show up as a second begin. The subject
    // has no stored range, so being listed as lost is what holds it back.
    holdWork = false;
    m.searchMissingSubjects();
    EXPECT_EQ(mattes->began.size(), 1u);
}

TEST_F(PickTest, MissingMattesAreSearchedAgainWithoutAWord) {
    auto& m = model();
    m.toggleSubjectPicking(clip.id, false);
    m.pickSubject(0.2, 0.5);
    ASSERT_EQ(mattes->began.size(), 1u);
    m.searchMissingSubjects();  // the stored range covers the clip
    EXPECT_EQ(mattes->began.size(), 1u);
    // The clip now plays up to 6.05, inside the stored 6.5. Widened by half a second it would
    // reach 6.55, so the check must compare the played span and not the widened one.
    change([](Clip& c) { c.duration = 4.05; });  // trimmed inside the stored range: still covered
    m.searchMissingSubjects();
    EXPECT_EQ(mattes->began.size(), 1u);
    // Playing now starts at 0.5, before the stored range begins at 1.5.
    change([](Clip& c) { c.sourceStart = 0.5; });  // now it plays media the mattes do not cover
    m.searchMissingSubjects();
    EXPECT_EQ(mattes->began.size(), 2u);
    EXPECT_FALSE(m.state().subjectNote());
}

TEST_F(PickTest, TheRangeIsClampedToTheMedia) {
    Clip c = clip;
    EXPECT_EQ(EditorModel::subjectRange(c, 10), (Project::ClosedRange{1.5, 6.5}));
    // With a duration of 0 the end can't fall below the start, so the range is empty and not
    // reversed.
    EXPECT_EQ(EditorModel::subjectRange(c, 0), (Project::ClosedRange{1.5, 1.5}));
    c.sourceStart = 0.2;
    // Source 0.2 to 4.2 widens to -0.3 to 4.7, and both ends are then cut to the media.
    EXPECT_EQ(EditorModel::subjectRange(c, 4), (Project::ClosedRange{0, 4}));
}

// The pick for real: the tracker and the matte store of media analysis on a
// movie of a white box moving right over a dark ground, the search on a worker
// thread and its steps handed back through the event queue.
class RealPickTest : public CommandsFixture {
protected:
    void SetUp() override {
        services->tracker = std::make_shared<SubjectTracker>();
        services->mattes = mattes;
        services->background = CommandServices::standard().background;
        // 160 × 90, 2 s at 30 fps; the box's left edge is at 10 + 40 t, its top at 33, 24 wide.
        path = MediaFixtures::shared().make(
            "pick-moving-box.mp4",
            {"-f", "lavfi", "-i", "color=c=0x181818:s=160x90:r=30:d=2", "-f", "lavfi", "-i",
             "color=c=white:s=24x24:r=30:d=2", "-filter_complex", "[0][1]overlay=x='10+40*t':y=33", "-c:v",
             "libx264", "-pix_fmt", "yuv420p", "-g", "15"});
        ASSERT_FALSE(path.isEmpty());
        const auto file = av::MediaFile::open(path.toStdString());
        ASSERT_TRUE(file);
        Project p;
        movie = asset(path.toStdString());
        movie.duration = 2;
        clip = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .start = 0,
                    .duration = 2, .sourceStart = 0};
        p.assets.push_back(movie);
        p.clips = std::vector<Clip>{clip};
        setProject(model(), p);
        MediaRuntime r;
        r.asset = movie;
        // The real tracker decodes frames from this file, whereas the fake one manages without it.
        r.file = file;
        r.hasVideoTrack = true;
        r.videoTrack = file->firstTrack(av::MediaType::video)->index;
        r.naturalWidth = 160;
        r.naturalHeight = 90;
        model().library().media().setRuntime(movie.id, r);
    }
    // Runs the event loop until the search is over (or a minute has passed).
    bool searchEnds() {
        QElapsedTimer t;
        t.start();
        // The worker's steps arrive through the main thread's queue, so merely sleeping here would
        // wait in vain. Tasks and progress must both be empty, since either one alone may clear
        // first.
        while ((!model().state().subjectTasks().empty() || !model().state().subjectProgress().empty()) && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return model().state().subjectTasks().empty();
    }
    // The centre column of the matte's subject, in matte pixels; -1 without one.
    static double centreX(const image::Frame& matte) {
        double sum = 0, n = 0;
        for (int y = 0; y < matte.height(); ++y)
            for (int x = 0; x < matte.width(); ++x)
                if (matte.row(y)[x] > 127) {
                    // The mean over the subject's pixels is its centre: a box 24 wide starting at
                    // column 30 covers 30 to 53 and gives 41.5.
                    sum += x;
                    n += 1;
                }
        return n > 0 ? sum / n : -1;
    }

    // Must stay declared before the matte store, whose initialiser uses this path. Members are
    // initialised in the order of declaration.
    TempDir temp;
    std::shared_ptr<SubjectMattes> mattes = std::make_shared<SubjectMattes>(temp.path());
    QString path;
    MediaAsset movie;
    Clip clip;
};

TEST_F(RealPickTest, TheMatteFollowsAMovingShape) {
    auto& m = model();
    placePlayhead(m, 0.5);
    m.toggleSubjectPicking(clip.id, false);
    // At 0.5 s the box spans columns 30…53 and rows 33…56: click its middle.
    m.pickSubject(42.0 / 160, 45.0 / 90);
    ASSERT_TRUE(searchEnds());
    ASSERT_TRUE(m.project().clip(clip.id)->mask);
    const auto subject = m.project().clip(clip.id)->mask->subject;
    ASSERT_TRUE(subject);
    EXPECT_FALSE(m.state().subjectsLost().contains(subject->id));
    EXPECT_FALSE(m.state().subjectNote());

    // Every frame of the played span (widened, within the media) once, in order.
    EXPECT_EQ(mattes->loadedRange(subject->id), (Project::ClosedRange{0, 2}));
    const auto times = mattes->times(subject->id);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->size(), 60u);
    // The click is at 0.5 s, so frames lie on both sides of it, yet the store has to list them in
    // time order.
    EXPECT_TRUE(std::is_sorted(times->begin(), times->end()));
    EXPECT_NEAR(times->front(), 0, 1e-6);
    EXPECT_TRUE(QFile::exists(mattes->path(subject->id)));

    // The matte sits on the box wherever it is, backwards and forwards of the click.
    for (double t : {0.0, 0.3, 0.5, 1.0, 1.5, 1.9}) {
        const auto matte = mattes->image(subject->id, t);
        ASSERT_TRUE(matte) << t;
        // The movie is smaller than 640 wide, so the mattes keep its size and are not scaled up.
        EXPECT_EQ(matte->width(), 160);
        EXPECT_EQ(matte->height(), 90);
        // The time is rounded to a frame first, then the box's position to a whole pixel. For 0.3
        // s that is frame 9 and column 22.
        const double left = std::floor(10 + 40 * (std::round(t * 30) / 30));
        EXPECT_NEAR(centreX(*matte), left + 11.5, 1.5) << t;
        EXPECT_EQ(matte->row(10)[static_cast<int>(left) + 12], 0) << "above the box, at " << t;
        EXPECT_EQ(matte->row(45)[static_cast<int>(left) + 12], 255) << "inside the box, at " << t;
    }

    // The store was read anew from its file: the search is not started again.
    auto again = std::make_shared<SubjectMattes>(temp.path());
    services->mattes = again;
    m.searchMissingSubjects();
    // Checked without running the event loop, so a search that had been started would still be
    // listed.
    EXPECT_TRUE(m.state().subjectTasks().empty());
    EXPECT_TRUE(again->image(subject->id, 1.0));
}

TEST_F(RealPickTest, AClickOnTheGroundFindsNothing) {
    auto& m = model();
    placePlayhead(m, 0.5);
    m.toggleSubjectPicking(clip.id, false);
    // This is pixel 144, 9, well away from the box at columns 30 to 53 and rows 33 to 56.
    m.pickSubject(0.9, 0.1);
    ASSERT_TRUE(searchEnds());
    EXPECT_EQ(m.state().subjectNote(),
              std::optional<QString>("Nothing stands out there. Click a person, an animal or an object in the picture."));
    EXPECT_FALSE(m.project().clip(clip.id)->mask);
}

class BalanceTest : public PickTest {};

TEST_F(BalanceTest, TheTopClipIsSampledUngradedAndEveryUnlockedClipOfTheSetChanges) {
    auto& m = model();
    stills->fill = QColor(200, 170, 140);  // warm: something white under warm light
    // The copy has the same time span on the second video track, so both clips are under the
    // playhead and the sample has to choose the upper one.
    Clip upper = clip;
    upper.id = Uuid::random();
    upper.trackID = v2;
    upper.grade = ColorGrade{};
    // A strong exposure would falsify the sampled colour if the grade were left on. It also shows
    // later that balancing leaves the other settings alone.
    upper.grade->exposure = 2;
    Clip locked = clip;
    locked.id = Uuid::random();
    locked.trackID = a1;
    locked.kind = ClipKind::audio;
    m.mutate([&](Project& p) {
        p.clips.push_back(upper);
        p.clips.push_back(locked);
        p.updateTrack(a1, [](Track& t) { t.locked = true; });
    });
    m.balance(0.5, 0.5);  // not picking: nothing
    EXPECT_TRUE(stills->built.empty());
    m.toggleBalancing({clip.id, upper.id, locked.id});
    EXPECT_TRUE(m.state().balancing());
    expectOneStep(m, [&] { m.balance(0.5, 0.5); }, "balance");
    ASSERT_FALSE(stills->built.empty());
    const Project& sampled = stills->built.back();
    // The lower clip is taken out as well, so nothing but the sampled clip can reach the rendered
    // colour.
    ASSERT_EQ(sampled.clips.size(), 1u);
    EXPECT_EQ(sampled.clips[0].id, upper.id);
    EXPECT_FALSE(sampled.clips[0].grade);
    EXPECT_FALSE(m.state().balancing());
    EXPECT_FALSE(m.state().balanceNote());

    // Picking ended with the successful balance, so it has to be switched on again.
    m.toggleBalancing({clip.id, upper.id, locked.id});
    m.balance(0.5, 0.5);
    const auto g1 = m.project().clip(clip.id)->grade;
    const auto g2 = m.project().clip(upper.id)->grade;
    ASSERT_TRUE(g1 && g1->kelvin);
    EXPECT_LT(*g1->kelvin, 6500);
    EXPECT_GE(*g1->kelvin, 2000);
    // One sample decides the values for the whole set, so both clips get the same kelvin.
    EXPECT_EQ(g2->kelvin, g1->kelvin);
    EXPECT_EQ(g2->exposure, 2);  // the rest of the grade stays
    EXPECT_FALSE(m.project().clip(locked.id)->grade);
}

TEST_F(BalanceTest, NeutralPicksClearAnEarlierBalance) {
    auto& m = model();
    change([](Clip& c) {
        c.grade = ColorGrade{};
        c.grade->kelvin = 4000;
        c.grade->lightTint = 10;
    });
    stills->fill = QColor(128, 128, 128);
    m.toggleBalancing({clip.id});
    m.balance(0.5, 0.5);
    const auto grade = m.project().clip(clip.id)->grade;
    // The grade itself stays. Only the two balance values are cleared, and they become absent
    // instead of being set to neutral numbers.
    ASSERT_TRUE(grade);
    EXPECT_FALSE(grade->kelvin);
    EXPECT_FALSE(grade->lightTint);
}

TEST_F(BalanceTest, UnusablePicksKeepPickingOn) {
    auto& m = model();
    m.toggleBalancing({clip.id});
    // The clip ends at 5 s, so nothing lies under the playhead.
    placePlayhead(m, 6);
    m.balance(0.5, 0.5);
    EXPECT_EQ(m.state().balanceNote(), std::optional<QString>("Move the playhead over the clip first."));
    placePlayhead(m, 2);
    stills->fill = QColor(255, 0, 0);
    m.balance(0.5, 0.5);
    EXPECT_EQ(m.state().balanceNote(),
              std::optional<QString>("Choose something white or grey that isn't too dark, blown out or coloured."));
    EXPECT_TRUE(m.state().balancing());
    // A see-through grey counts over black: too dark to balance on.
    stills->format = QImage::Format_ARGB32;
    stills->fill = QColor(128, 128, 128, 0);
    m.balance(0.5, 0.5);
    EXPECT_TRUE(m.state().balancing());
    EXPECT_TRUE(m.state().balanceNote());
    // The fake keeps its settings between picks, so both are put back before the corner is tried.
    stills->format = QImage::Format_RGB32;
    stills->fill = QColor(255, 0, 0);
    // The corner's 4 × 4 grey pixels are all a top-left click sees.
    stills->corner = QColor(128, 128, 128);
    // The sample area is cut off at the picture's edges. Any red pixel beyond the grey corner
    // would add a cast.
    m.balance(0, 0);
    EXPECT_FALSE(m.state().balanceNote());
    EXPECT_FALSE(m.state().balancing());
    m.toggleBalancing({clip.id});
    stills->fails = true;
    m.balance(0.5, 0.5);
    EXPECT_TRUE(m.state().balanceNote());
    // A position that is not a number must neither balance anything nor end the picking.
    m.balance(std::nan(""), 0.5);
    EXPECT_TRUE(m.state().balancing());
    m.toggleBalancing({clip.id});
    EXPECT_FALSE(m.state().balancing());
}

TEST_F(BalanceTest, StillsAreSmallAndTakenWithinTheProject) {
    auto& m = model();
    std::optional<QSize> size;
    const Project p = m.project();  // 1920 × 1080, clip 1…5
    for (double at : {-3.0, 2.0, 99.0}) {
        m.snapshot(p, at, [&](std::optional<StillPicture> still) {
            ASSERT_TRUE(still);
            // The fake answers before snapshot returns, so size may be read right after the loop.
            size = still->image.size();
        });
    }
    EXPECT_EQ(size, QSize(640, 360));
    ASSERT_EQ(stills->times.size(), 3u);
    EXPECT_DOUBLE_EQ(stills->times[0], 0);
    EXPECT_DOUBLE_EQ(stills->times[1], 2);
    // The end of the project is exclusive, so a time past it becomes that of the last frame, 5 -
    // 1/30 or about 4.967 s.
    EXPECT_NEAR(stills->times[2], 5 - 1.0 / 30, 1.0 / 60000);
}

TEST_F(BalanceTest, APictureOfTheCutIsTakenAtThePlayheadUnlessATimeIsGiven) {
    auto& m = model();
    // The longer side becomes 640, so a landscape cut is limited by its width and a portrait one
    // by its height: 1080 × 1920 is divided by 3.
    const struct {
        int width, height;
        QSize size;
    } cases[] = {{3840, 2160, {640, 360}}, {1080, 1920, {360, 640}}};
    for (const auto& c : cases) {
        Project p = m.project();
        p.width = c.width;
        p.height = c.height;
        setProject(m, p);
        placePlayhead(m, 2.5);
        std::optional<QSize> size;
        m.snapshot(std::nullopt, [&](std::optional<StillPicture> still) {
            ASSERT_TRUE(still);
            size = still->image.size();
        });
        EXPECT_EQ(size, c.size) << c.width << " x " << c.height;
        ASSERT_FALSE(stills->times.empty());
        EXPECT_DOUBLE_EQ(stills->times.back(), 2.5);
        EXPECT_EQ(stills->built.back(), m.project()) << "the current project";
    }
    m.snapshot(4.0, [](std::optional<StillPicture>) {});
    EXPECT_DOUBLE_EQ(stills->times.back(), 4.0);
    stills->fails = true;
    // The callback must run even when the render fails. Without this flag the test would also pass
    // if it were not called.
    bool answered = false;
    m.snapshot(std::nullopt, [&](std::optional<StillPicture> still) {
        EXPECT_FALSE(still);
        answered = true;
    });
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace qf::test
