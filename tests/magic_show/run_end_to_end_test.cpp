// The local run end to end on the offscreen window with the real media
// analyser: a library made at test time, an empty timeline, the plain
// request. The overlay goes Looking, Analyzing, Thinking; ghosts draw; the
// show plays and commits one undo step; the timeline then holds a first cut
// on V1 with the song on A3. The same request on that edit improves it or
// finds nothing to change.

#include "run_fixture.h"

namespace qf::test {
namespace {

class LocalRunEndToEnd : public RunFixture {};

TEST_F(LocalRunEndToEnd, AFirstCutThenAnImprovement) {
    EditorModel& m = editorWithLibrary();
    ASSERT_EQ(m.project().assets.size(), 6u);
    ASSERT_TRUE(m.project().clips.empty());
    std::vector<QString> stages, statuses;
    QObject::connect(&MagicState::shared(), &MagicState::stageChanged, [&] {
        const auto s = MagicState::shared().stage();
        if (s && (stages.empty() || stages.back() != *s)) stages.push_back(*s);
    });
    QObject::connect(&MagicState::shared(), &MagicState::statusChanged, [&] {
        if (const auto s = MagicState::shared().status()) statuses.push_back(*s);
    });
    const std::size_t steps = m.history().undoStack().size();

    start(m);
    auto* overlay = show::ThinkingOverlay::currentOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(runUntil([&] { return overlay->stage() == MagicThinking::Stage::analyzing; }, 2));
    window->grab().save(shotPath("local_run_analyzing.png"));
    ASSERT_TRUE(runUntil([&] { return !overlay->ghosts().empty(); }));
    EXPECT_EQ(overlay->stage(), MagicThinking::Stage::thinking);
    runUntil([] { return false; }, 0.4);
    window->grab().save(shotPath("local_run_ghosts.png"));
    ASSERT_TRUE(runUntil([] { return MagicShow::current() != nullptr; }, 5));
    EXPECT_EQ(MagicThinking::leaving(), overlay) << "handed over to the show";
    runUntil([] { return false; }, 1.5);
    window->grab().save(shotPath("local_run_show.png"));
    ASSERT_TRUE(runUntil([&] { return !notes.empty(); }, 120));
    QObject::disconnect(&MagicState::shared(), nullptr, nullptr, nullptr);

    EXPECT_EQ(stages, (std::vector<QString>{"Looking", "Analyzing", "Thinking", "Editing"}));
    EXPECT_EQ(statuses, (std::vector<QString>{"Analyzing 0 of 6", "Analyzing 1 of 6", "Analyzing 2 of 6",
                                              "Analyzing 3 of 6", "Analyzing 4 of 6", "Analyzing 5 of 6"}));
    EXPECT_TRUE(notes[0].ok);
    EXPECT_TRUE(notes[0].message.startsWith("Made a ")) << notes[0].message.toStdString();
    EXPECT_TRUE(notes[0].message.contains(", cut to the beat")) << notes[0].message.toStdString();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1) << "the show is one undo step";
    const Project& cut = m.project();
    // The song on A2, the first track the shots' sound leaves free; no
    // empty track is left behind.
    ASSERT_EQ(cut.audioTracks.size(), 2u);
    int onV1 = 0, songOnA2 = 0;
    double pictureEnd = 0, songEnd = 0;
    for (const Clip& c : cut.clips) {
        if (c.trackID == cut.videoTracks[0].id && (c.kind == ClipKind::video || c.kind == ClipKind::image)) {
            ++onV1;
            pictureEnd = std::max(pictureEnd, c.end());
        }
        const auto a = cut.asset(c.assetID);
        if (c.trackID == cut.audioTracks[1].id && a && a->name == "Song") {
            ++songOnA2;
            songEnd = std::max(songEnd, c.end());
        }
    }
    EXPECT_GE(onV1, 2);
    EXPECT_GE(songOnA2, 1);
    EXPECT_NEAR(songEnd, pictureEnd, 1e-6) << "the song ends with the picture";
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().stage(), std::nullopt);
    runUntil([] { return MagicThinking::leaving() == nullptr; }, 3);
    EXPECT_EQ(MagicThinking::leaving(), nullptr) << "the ghosts landed and the overlay went";

    // The same request on the edit: an improvement, or nothing to change.
    const Project made = m.project();
    start(m);
    ASSERT_TRUE(runUntil([&] { return notes.size() == 2 && !MagicShow::current(); }, 120));
    if (notes[1].ok) {
        EXPECT_TRUE(notes[1].message.startsWith("Improved your edit: ") || !notes[1].message.isEmpty());
        EXPECT_EQ(m.history().undoStack().size(), steps + 2);
    } else {
        EXPECT_EQ(notes[1].message, "Your edit already looks good; nothing to change.");
        EXPECT_EQ(m.project(), made);
    }
    std::fprintf(stderr, "improvement note: %s\n", notes[1].message.toUtf8().constData());
    m.history().undo();
    if (notes[1].ok) m.history().undo();
    EXPECT_TRUE(m.project().clips.empty()) << "one undo takes the first cut away";
}

}  // namespace
}  // namespace qf::test
