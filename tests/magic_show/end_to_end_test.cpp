// A whole show over real media made at test time: thirteen tasks of every
// kind played on the offscreen window at 60 steps a second, committed as
// the plan applied in task order, with a few frames of the overlay saved
// for a person to look at.

#include <QDir>
#include <QFile>

#include "render/looks.h"
#include "show_fixture.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class ShowEndToEnd : public ShowFixture {};

// The show runs tasks side by side, while the expected project comes from applying the same edits
// one by one to a copy. Equality at the end shows that the overlap on screen doesn't alter the
// result.
TEST_F(ShowEndToEnd, AThirteenTaskPlanOverRealMedia) {
    auto& fx = MediaFixtures::shared();
    // Needs ffmpeg, which generates 8 s of test picture and tone, so no media file has to be
    // supplied.
    const QString movie = fx.make("show-harbour.mp4",
                                  {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8", "-f", "lavfi", "-i",
                                   "sine=frequency=330:duration=8", "-shortest", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p", "-c:a", "aac"});
    ASSERT_FALSE(movie.isEmpty()) << "ffmpeg could not make the movie";
    QFile::copy(movie, temp.file("Harbour.mp4"));
    EditorModel& m = showWindow();
    importAndOpen(m, {temp.file("Harbour.mp4")});
    ASSERT_EQ(m.project().assets.size(), 1u);
    const MediaAsset harbour = m.project().assets[0];

    // Taken after the import, so the single undo at the end must return to a project that already
    // holds the asset.
    const Project before = m.project();
    const Uuid v1 = before.videoTracks[0].id, v2 = before.videoTracks[1].id;
    Clip a{.trackID = v1, .kind = ClipKind::video, .assetID = harbour.id, .start = 0, .duration = 4};
    // Starts 4 s into the source, so the two clips together use all 8 s of the movie.
    Clip b{.trackID = v1, .kind = ClipKind::video, .assetID = harbour.id, .start = 4, .duration = 4, .sourceStart = 4};
    Clip title{.trackID = v2, .kind = ClipKind::text, .start = 1, .duration = 2};
    // Left empty so that the final text can come only from the typing task.
    title.text.string = "";
    // The id of the piece the blade creates is fixed in advance; the show and the separate apply
    // below then produce equal projects.
    const Uuid piece = Uuid::random();
    const std::string look(BuiltInLook::all().front().name);
    MagicPlan plan{before, {}};
    // The numbers in after are positions in plan.tasks, so inserting or reordering an add call
    // means renumbering the ones that depend on it.
    auto add = [&](MagicEdit e, std::vector<int> after, double delay = 0.1) {
        plan.tasks.push_back(MagicTask{std::move(e), std::move(after), delay});
    };
    add(MagicEdit::place({a}, harbour.id), {}, 0);                       // 0
    add(MagicEdit::place({b}, harbour.id), {}, 0.2);                     // 1
    add(MagicEdit::place({title}, std::nullopt), {}, 0.3);               // 2
    add(MagicEdit::trimTail({a.id}, 4, 3.5), {0});                       // 3
    add(MagicEdit::trimHead({b.id}, 4, 4.5), {1});                       // 4
    // Waits for the trim, so it cuts a clip of 0 to 3.5 s at 2 s. The gain and the fade-in wait
    // for this cut in turn.
    add(MagicEdit::blade({a.id}, 2, {{a.id, piece}}, std::nullopt), {3});  // 5
    add(MagicEdit::move({title.id}, 1, 1.5), {2});                       // 6
    add(MagicEdit::gain(a.id, 0, -6), {5});                              // 7
    add(MagicEdit::fadeIn(a.id, 0.5), {5});                              // 8
    add(MagicEdit::fadeOut(b.id, 0.75), {4});                            // 9
    add(MagicEdit::look(b.id, look), {4});                               // 10
    add(MagicEdit::grade(b.id, MagicGradeKey::exposure, 0.5), {10});     // 11
    add(MagicEdit::transition(b.id, Transition{TransitionKind::dissolve, 0.5}), {4});  // 12
    add(MagicEdit::type(title.id, "Harbour at dawn"), {6});              // 13

    ASSERT_TRUE(MagicShow::play(m, plan, {}));
    show::ShowPlayer* p = player();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->unplaced().empty());
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const double workEnd = p->workEnd();
    // Must be in rising order, since the loop waits only for the next one.
    std::vector<double> shots{0.9, workEnd * 0.5, workEnd * 0.8};
    int saved = 0;
    std::size_t frames = 0;
    // The cap of 3600 steps is a minute of show time; a show that never ends then fails the check
    // below instead of hanging the test.
    while (MagicShow::current() && frames < 60 * 60) {
        clock.advance(1.0 / 60);
        QCoreApplication::processEvents();  // viewer frames arrive from the media store
        ++frames;
        // The show is checked again because the step above may have ended it, and player() is only
        // asked for the time while one is running.
        if (MagicShow::current() && saved < int(shots.size()) && player()->now() >= shots[std::size_t(saved)]) {
            const QImage shot = window->grab().toImage();
            EXPECT_TRUE(shot.save(dir + QString("/magic_show_%1.png").arg(saved)));
            ++saved;
        }
    }
    EXPECT_EQ(MagicShow::current(), nullptr) << "the show ended";
    EXPECT_EQ(saved, 3);
    Project expected = before;
    // Follows list order, which respects the dependencies because each task names only earlier
    // ones.
    for (const MagicTask& t : plan.tasks) t.edit.apply(expected, 1);
    EXPECT_EQ(m.project(), expected) << "the committed project is the plan applied in task order";
    const auto text = m.project().clip(title.id);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text.string, "Harbour at dawn");
    m.history().undo();
    EXPECT_EQ(m.project(), before) << "one undo step";
}

}  // namespace
}  // namespace qf::test
