// The canvas's context menus, opened with right clicks on a real project:
// which entries each menu holds, which are enabled and marked, what the
// selection becomes, and that each chosen item is one undo step.

#include <QContextMenuEvent>
#include <QMenu>

#include "canvas_edit_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "model/project.h"
#include "render/composition/caption_layout.h"
#include "ui/timeline/timeline_menus.h"

namespace qf::test {
namespace {

// ---- the arithmetic ------------------------------------------------------------------------

TEST(MenuMaths, CaptionLaneAndBlockTargets) {
    const timeline::ViewGeometry g{100, 50, 10};
    // The lane's content y is 0: view y 16…46 with 10 scrolled off.
    EXPECT_FALSE(timeline::inCaptionLane(15.9, 0.0, 10));
    EXPECT_TRUE(timeline::inCaptionLane(26, 0.0, 10));  // the ruler's edge, lane content y 10
    EXPECT_TRUE(timeline::inCaptionLane(45.9, 0.0, 10));
    EXPECT_FALSE(timeline::inCaptionLane(46, 0.0, 10));
    EXPECT_FALSE(timeline::inCaptionLane(20, 0.0, 0));  // on the ruler
    EXPECT_FALSE(timeline::inCaptionLane(30, std::nullopt, 0));

    CaptionBlock wide;
    wide.start = 1;
    wide.end = 3;
    CaptionBlock tiny;  // shorter than a point on screen
    tiny.start = 2;
    tiny.end = 2.001;
    const std::vector<CaptionBlock> blocks{wide, tiny};
    // x 50…250 for the wide block; the tiny one 150…152, both widened by 2.
    EXPECT_EQ(timeline::captionBlockAt({48.5, 20}, blocks, 0, g), 0u);
    EXPECT_EQ(timeline::captionBlockAt({151, 20}, blocks, 0, g), 1u);  // the later block wins
    EXPECT_EQ(timeline::captionBlockAt({153.5, 20}, blocks, 0, g), 1u);
    EXPECT_EQ(timeline::captionBlockAt({155, 20}, blocks, 0, g), 0u);
    EXPECT_FALSE(timeline::captionBlockAt({252.5, 20}, blocks, 0, g));
    EXPECT_FALSE(timeline::captionBlockAt({100, 47}, blocks, 0, g));
}

TEST(MenuMaths, TitlesAndMarks) {
    EXPECT_EQ(timeline::pasteTitle("Paste Properties", 0), "Paste Properties");
    EXPECT_EQ(timeline::pasteTitle("Paste Properties", 1), "Paste Properties");
    EXPECT_EQ(timeline::pasteTitle("Paste Grade", 12), "Paste Grade to 12 Clips");
    EXPECT_TRUE(timeline::speedMarked(1.0, 100));
    EXPECT_TRUE(timeline::speedMarked(0.254, 25));
    EXPECT_FALSE(timeline::speedMarked(1.0 / 3, 25));
    EXPECT_FALSE(timeline::speedMarked(0.333, 50));

    Project p;
    const Uuid v = p.videoTracks[0].id, a = p.audioTracks[0].id;
    const Uuid link = Uuid::random();
    const Clip pic{.trackID = v, .kind = ClipKind::video, .duration = 1, .linkID = link};
    const Clip snd{.trackID = a, .kind = ClipKind::audio, .duration = 1, .linkID = link};
    const Clip solo{.trackID = v, .kind = ClipKind::solid, .start = 2, .duration = 1};
    p.clips = std::vector<Clip>{pic, snd, solo};
    EXPECT_EQ(timeline::linkGroupCount(p, {pic.id, snd.id}), 1);
    EXPECT_EQ(timeline::linkGroupCount(p, {pic.id, snd.id, solo.id}), 2);
    EXPECT_EQ(timeline::linkGroupCount(p, {Uuid::random()}), 0);
    EXPECT_EQ(timeline::pictureClipCount(p, {pic.id, snd.id, solo.id}), 2);
}

// ---- menus on the canvas -------------------------------------------------------------------

// One entry of a menu: its title ("-" for a separator), enabled and marked
// states, and its submenu's entries.
struct Entry {
    QString title;
    bool enabled = true;
    bool checked = false;
    std::vector<Entry> sub;
};

std::vector<Entry> entries(const QMenu* menu) {
    std::vector<Entry> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back({"-", true, false, {}});
            continue;
        }
        Entry e{a->text(), a->isEnabled(), a->isChecked(), {}};
        if (a->menu()) e.sub = entries(a->menu());
        out.push_back(e);
    }
    return out;
}

QStringList titles(const std::vector<Entry>& list) {
    QStringList out;
    for (const Entry& e : list) out << e.title;
    return out;
}

const Entry* find(const std::vector<Entry>& list, const QString& title) {
    for (const Entry& e : list)
        if (e.title == title) return &e;
    return nullptr;
}

class MenusTest : public CanvasEditFixture {
protected:
    // A right click at `p`: the menu the canvas pops up.
    QMenu* rightClick(QPointF p) {
        closeMenus();
        QContextMenuEvent event(QContextMenuEvent::Mouse, p.toPoint(), canvas->mapToGlobal(p.toPoint()));
        QCoreApplication::sendEvent(canvas.get(), &event);
        QCoreApplication::processEvents();
        QMenu* shown = nullptr;
        for (QMenu* menu : canvas->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (menu->isVisible()) shown = menu;
        EXPECT_TRUE(shown) << "no menu popped up";
        return shown;
    }
    void closeMenus() {
        for (QMenu* menu : canvas->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) menu->close();
        QCoreApplication::processEvents();
    }
    // Chooses the item with that title (in a submenu when `in` is given) and
    // checks that it made exactly one undo step.
    void choose(QMenu* menu, const QString& title, const QString& in = {}) {
        QMenu* where = menu;
        if (!in.isEmpty()) {
            where = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == in) where = a->menu();
            ASSERT_TRUE(where) << "no submenu " << in.toStdString();
        }
        QAction* item = nullptr;
        for (QAction* a : where->actions())
            if (a->text() == title) item = a;
        ASSERT_TRUE(item) << "no item " << title.toStdString();
        const std::size_t steps = m->history().undoStack().size();
        item->trigger();
        closeMenus();
        EXPECT_EQ(m->history().undoStack().size(), steps + 1) << title.toStdString();
    }
    QPointF at(double t, const Uuid& track) const { return QPointF(t * 100, rowY(track)); }

    // Harbour (video and its sound, linked) at 0…4 on V1/A1, a solid 4…6
    // touching it on V1, a title at 7…8 on V1, the tone at 5…8 on A2.
    void makeCut() {
        const MediaAsset& movie = asset("Harbour");
        const Uuid link = Uuid::random();
        video = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4, .linkID = link};
        sound = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4, .linkID = link};
        solid = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 4, .duration = 2, .fadeIn = 0.5};
        title = Clip{.trackID = v1, .kind = ClipKind::text, .start = 7, .duration = 1};
        tone = Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = asset("Tone").id, .start = 5, .duration = 3};
        putClips({video, sound, solid, title, tone});
    }
    Clip video, sound, solid, title, tone;
};

TEST_F(MenusTest, ClipMenuOfALinkedVideoClip) {
    makeCut();
    show();
    m->transport().seek(0);  // exactly at the clip's start
    QMenu* menu = rightClick(at(2, v1));
    // The click selected the clip with its linked sound.
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{video.id, sound.id}));
    const auto list = entries(menu);
    EXPECT_EQ(titles(list), (QStringList{"Split at Playhead", "Detach Audio", "Reveal in Media",
                                         "Freeze Frame at Playhead", "Reverse", "Speed", "Transition Out",
                                         "Add Captions", "-", "Copy Properties", "Paste Properties", "Copy Grade",
                                         "Paste Grade", "-", "Match Sequence to Clip", "-", "Delete",
                                         "Ripple Delete"}));
    EXPECT_FALSE(find(list, "Split at Playhead")->enabled);  // not strictly inside
    EXPECT_TRUE(find(list, "Freeze Frame at Playhead")->enabled);
    EXPECT_TRUE(find(list, "Detach Audio")->enabled);
    EXPECT_TRUE(find(list, "Reveal in Media")->enabled);
    EXPECT_FALSE(find(list, "Paste Properties")->enabled);  // nothing copied yet
    EXPECT_TRUE(find(list, "Match Sequence to Clip")->enabled);  // 160 × 90 is not the sequence
    menu->grab().save(shotPath("timeline-clip-menu.png"));
    // Speeds in order, 100 % marked.
    const Entry* speed = find(list, "Speed");
    ASSERT_EQ(speed->sub.size(), 8u);
    EXPECT_EQ(titles(speed->sub), (QStringList{"25%", "50%", "100%", "200%", "400%", "800%", "1600%", "3000%"}));
    for (const Entry& e : speed->sub) EXPECT_EQ(e.checked, e.title == "100%") << e.title.toStdString();
    // The solid touches its end: the transition out is the solid's incoming one.
    const Entry* out = find(list, "Transition Out");
    EXPECT_EQ(titles(out->sub), (QStringList{"None", "-", "Dissolve", "Dip to Black", "Wipe"}));
    EXPECT_TRUE(out->sub[0].checked);

    choose(menu, "Dip to Black", "Transition Out");
    const Clip after = clipByID(*m, solid.id);
    ASSERT_TRUE(after.transitionIn);
    EXPECT_EQ(after.transitionIn->kind, TransitionKind::dipToBlack);
    EXPECT_DOUBLE_EQ(after.transitionIn->duration, 0.5);

    // At the clip's end both the split and the freeze are off.
    m->transport().seek(4);
    const auto atEnd = entries(rightClick(at(2, v1)));
    EXPECT_FALSE(find(atEnd, "Split at Playhead")->enabled);
    EXPECT_FALSE(find(atEnd, "Freeze Frame at Playhead")->enabled);
    m->transport().seek(2);
    QMenu* inside = rightClick(at(1, v1));
    EXPECT_TRUE(find(entries(inside), "Split at Playhead")->enabled);
    choose(inside, "Split at Playhead");
    EXPECT_EQ(clipsOnTrack(*m, v1).size(), 4u);
}

TEST_F(MenusTest, TransitionInKeepsItsKindAndLength) {
    makeCut();
    change(solid.id, [](Clip& c) { c.transitionIn = Transition{TransitionKind::wipe, 1.25}; });
    show();
    QMenu* menu = rightClick(at(5, v1));
    const auto list = entries(menu);
    // A solid plays no media: no freeze, reverse or speed items.
    EXPECT_FALSE(find(list, "Freeze Frame at Playhead"));
    EXPECT_FALSE(find(list, "Speed"));
    EXPECT_FALSE(find(list, "Reveal in Media")->enabled);
    EXPECT_FALSE(find(list, "Match Sequence to Clip"));
    EXPECT_TRUE(find(list, "Remove Fades"));
    const Entry* in = find(list, "Transition In");
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->sub[0].checked);
    EXPECT_TRUE(find(in->sub, "Wipe")->checked);
    choose(menu, "Dissolve", "Transition In");
    EXPECT_EQ(clipByID(*m, solid.id).transitionIn, (Transition{TransitionKind::dissolve, 1.25}));
    choose(rightClick(at(5, v1)), "None", "Transition In");
    EXPECT_FALSE(clipByID(*m, solid.id).transitionIn);
}

TEST_F(MenusTest, NeighboursOnlyWithinHalfAFrame) {
    makeCut();
    // The title one frame after the solid's end is no neighbour.
    const double fps = m->project().fps;
    change(title.id, [fps](Clip& c) { c.start = 6 + 1 / fps; });
    show();
    const auto list = entries(rightClick(at(6.5, v1)));
    EXPECT_FALSE(find(list, "Transition In"));
    EXPECT_FALSE(find(list, "Transition Out"));
    // The solid still has the movie before it.
    EXPECT_TRUE(find(entries(rightClick(at(5, v1))), "Transition In"));
}

TEST_F(MenusTest, AudioAndFrozenAndSlowClips) {
    makeCut();
    change(video.id, [](Clip& c) { c.freeze = true; });
    change(tone.id, [](Clip& c) { c.speed = 1.0 / 3; });
    show();
    m->transport().seek(6);
    const auto audio = entries(rightClick(at(6, a2)));
    EXPECT_FALSE(find(audio, "Freeze Frame at Playhead")->enabled);
    EXPECT_TRUE(find(audio, "Even Out Levels"));
    EXPECT_FALSE(find(audio, "Transition In"));
    EXPECT_FALSE(find(audio, "Copy Grade"));
    EXPECT_FALSE(find(audio, "Paste Grade"));
    for (const Entry& e : find(audio, "Speed")->sub) EXPECT_FALSE(e.checked) << e.title.toStdString();

    const auto frozen = entries(rightClick(at(1, v1)));
    EXPECT_FALSE(find(frozen, "Speed"));
    EXPECT_FALSE(find(frozen, "Reverse")->enabled);
    EXPECT_FALSE(find(frozen, "Freeze Frame at Playhead")->enabled);
}

TEST_F(MenusTest, ASelectedClipKeepsTheSelectionAndTitlesCountIt) {
    makeCut();
    show();
    m->state().setSelection({video.id, sound.id, solid.id, title.id});
    const auto list = entries(rightClick(at(7.5, v1)));
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{video.id, sound.id, solid.id, title.id}));
    // The linked pair is one clip; three pictures take the grade.
    EXPECT_TRUE(find(list, "Paste Properties to 3 Clips"));
    EXPECT_TRUE(find(list, "Paste Grade to 3 Clips"));

    // Copy Properties from one clip, then paste onto a selection.
    m->state().setSelection({});
    QMenu* one = rightClick(at(5, v1));
    EXPECT_EQ(m->state().selection(), std::set<Uuid>{solid.id});
    const auto single = entries(one);
    EXPECT_TRUE(find(single, "Paste Properties"));
    ASSERT_TRUE(find(single, "Copy Properties")->enabled);
    one->actions().at(titles(single).indexOf("Copy Properties"))->trigger();
    closeMenus();
    EXPECT_TRUE(m->state().copiedProperties());
    m->state().setSelection({title.id});
    QMenu* paste = rightClick(at(7.5, v1));
    EXPECT_TRUE(find(entries(paste), "Paste Properties")->enabled);
    choose(paste, "Paste Properties");
}

TEST_F(MenusTest, RemoveFadesLeavesLockedTracksAlone) {
    makeCut();
    change(tone.id, [](Clip& c) { c.fadeOut = 1; });
    lock(*m, a2);
    show();
    m->state().setSelection({solid.id, tone.id});
    choose(rightClick(at(5, v1)), "Remove Fades");
    EXPECT_EQ(clipByID(*m, solid.id).fadeIn, 0);
    EXPECT_EQ(clipByID(*m, tone.id).fadeOut, 1);  // its track is locked
    // A clip without fades offers no Remove Fades.
    EXPECT_FALSE(find(entries(rightClick(at(7.5, v1))), "Remove Fades"));
}

TEST_F(MenusTest, DeleteAndRippleDelete) {
    makeCut();
    show();
    choose(rightClick(at(5, v1)), "Ripple Delete");
    EXPECT_DOUBLE_EQ(clipByID(*m, title.id).start, 5);
    choose(rightClick(at(5.5, v1)), "Delete");
    EXPECT_EQ(clipsOnTrack(*m, v1).size(), 1u);
}

TEST_F(MenusTest, EmptySpaceMenus) {
    makeCut();
    show();
    // The gap between the solid (ends 6) and the title (starts 7) on V1.
    QMenu* menu = rightClick(at(6.5, v1));
    auto list = entries(menu);
    EXPECT_EQ(titles(list), (QStringList{"Delete Gap", "Close All Gaps on Track", "-", "Add Video Track",
                                         "Add Audio Track", "-", "Delete Track"}));
    EXPECT_TRUE(find(list, "Delete Gap")->enabled);
    choose(menu, "Delete Gap");
    EXPECT_DOUBLE_EQ(clipByID(*m, title.id).start, 6);
    // Past the last clip there is no gap.
    EXPECT_FALSE(find(entries(rightClick(at(10, v1))), "Delete Gap")->enabled);
    // The time before a track's first clip is a gap.
    EXPECT_TRUE(find(entries(rightClick(at(1, a2))), "Delete Gap")->enabled);

    choose(rightClick(at(10, a1)), "Add Audio Track");
    EXPECT_EQ(m->project().audioTracks.size(), 3u);

    // A locked track: no gap items, but adding and deleting tracks.
    lock(*m, v2);
    settle();
    list = entries(rightClick(at(3, v2)));
    EXPECT_EQ(titles(list), (QStringList{"Add Video Track", "Add Audio Track", "-", "Delete Track"}));
    choose(rightClick(at(3, v2)), "Delete Track");
    ASSERT_EQ(m->project().videoTracks.size(), 1u);
    settle();
    // The only video track cannot go.
    EXPECT_FALSE(find(entries(rightClick(at(10, v1))), "Delete Track"));
    // Above the top row, and on the divider: only the add items.
    EXPECT_EQ(titles(entries(rightClick(QPointF(300, 30)))), (QStringList{"Add Video Track", "Add Audio Track"}));
    const double divider = canvas->layout().dividerY + 26 + 4 - m->view().scrollY();
    EXPECT_EQ(canvas->lane(divider).kind, timeline::Lane::Kind::none);
    EXPECT_EQ(titles(entries(rightClick(QPointF(300, divider)))), (QStringList{"Add Video Track", "Add Audio Track"}));
}

TEST_F(MenusTest, CaptionLaneMenus) {
    const MediaAsset& t = asset("Tone");
    Clip voice{.trackID = a2, .kind = ClipKind::audio, .assetID = t.id, .start = 1, .duration = 3};
    voice.captioned = true;
    if (auto url = m->library().media().soundURL(t.id)) {
        Transcript words;
        words.language = "en-US";
        words.words = {{0.2, 0.6, "the"}, {0.7, 1.1, "tide"}, {1.2, 1.6, "came"}, {2.4, 2.8, "in"}};
        fakeTranscripts.give(*url, words);
    }
    Project p = m->project();
    p.clips = std::vector<Clip>{voice};
    p.captions = CaptionTrack{};
    setProject(*m, p);
    show();
    const std::vector<CaptionBlock> blocks = m->captionBlocks();
    ASSERT_GE(blocks.size(), 2u);  // the pause before "in" starts a second block
    ASSERT_TRUE(canvas->layout().captionY);
    const double laneY = *canvas->layout().captionY + 26 + 15;
    const CaptionBlock& block = blocks.front();

    QMenu* menu = rightClick(QPointF((block.start + block.end) / 2 * 100, laneY));
    EXPECT_EQ(m->state().captionSelection(), std::set<std::string>{block.id()});
    EXPECT_EQ(titles(entries(menu)), (QStringList{"Edit Caption", "Delete Caption", "Remove Captions from Clip", "-",
                                                  "Hide Captions", "Delete Caption Track"}));
    for (QAction* a : menu->actions())
        if (a->text() == "Edit Caption") a->trigger();
    closeMenus();
    EXPECT_DOUBLE_EQ(m->transport().playhead(), m->transport().snapToFrame((block.start + block.end) / 2));
    EXPECT_EQ(m->state().captionEditRequest(), block.id());

    // Part of a larger caption selection: the selection stays.
    m->selectCaptions({blocks[0].id(), blocks[1].id()});
    EXPECT_TRUE(find(entries(rightClick(QPointF((block.start + block.end) / 2 * 100, laneY))), "Delete Captions"));
    EXPECT_EQ(m->state().captionSelection().size(), 2u);

    // In the lane, off every block: the two track items only.
    QMenu* bare = rightClick(QPointF(1100, laneY));
    EXPECT_EQ(titles(entries(bare)), (QStringList{"Hide Captions", "Delete Caption Track"}));
    choose(bare, "Hide Captions");
    EXPECT_TRUE(m->project().captions->hidden);
    EXPECT_TRUE(find(entries(rightClick(QPointF(1100, laneY))), "Show Captions"));

    choose(rightClick(QPointF((block.start + block.end) / 2 * 100, laneY)), "Remove Captions from Clip");
    EXPECT_FALSE(clipByID(*m, voice.id).captioned.value_or(false));
}

}  // namespace
}  // namespace qf::test
