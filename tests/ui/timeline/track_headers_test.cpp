// The track header column and its headers: the column's layout (which
// elements exist where, for scroll positions, row heights and column
// heights), then the widgets over a real editor model: every switch, menu
// item and strip is one undo step, the level pill edits live and commits
// once, the caption header focuses and hides captions, headers line up with
// their rows and keep their state through edits; screenshots of the column.

#include <functional>
#include <set>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/theme.h"
#include "commands_fixture.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "ui/timeline/gain_pill.h"
#include "ui/timeline/level_meter.h"
#include "ui/timeline/track_header.h"
#include "ui/timeline/track_headers.h"

namespace qf::test {
namespace {

// ---- the column's layout, without a display ------------------------------------------------

std::vector<QString> labels(const TrackColumn::Layout& layout) {
    std::vector<QString> out;
    for (const auto& h : layout.headers) out.push_back(h.label);
    return out;
}

TEST(TrackColumnLayout, RowsLineUpBelowTheRulerBand) {
    Project p;  // V1, V2, A1, A2
    const auto plain = TrackColumn::layout(p, 62, 0, 600);
    // Without captions the "Video" strip sits directly below the ruler band.
    ASSERT_TRUE(plain.videoStrip);
    EXPECT_EQ(*plain.videoStrip, QRectF(0, 26, 176, 26));
    EXPECT_FALSE(plain.caption);
    EXPECT_EQ(labels(plain), (std::vector<QString>{"V2", "V1", "A1", "A2"}));

    // With the caption lane (the canvas's sample rows: V2 83…145, V1
    // 146…208, A1 218…280, A2 281…343).
    p.captions = CaptionTrack{};
    const auto cap = TrackColumn::layout(p, 62, 0, 600);
    ASSERT_TRUE(cap.caption);
    EXPECT_EQ(*cap.caption, QRectF(0, 26, 176, 30));
    EXPECT_EQ(*cap.videoStrip, QRectF(0, 57, 176, 26));
    ASSERT_EQ(cap.headers.size(), 4u);
    const double tops[] = {83, 146, 218, 281};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cap.headers[i].frame, QRectF(0, tops[i], 176, 62)) << i;
        EXPECT_TRUE(cap.headers[i].interactive) << i;
        EXPECT_TRUE(cap.headers[i].canDelete) << i;
    }
    ASSERT_TRUE(cap.audioStrip);
    EXPECT_DOUBLE_EQ(cap.audioStrip->top(), 26 + TimelineLayout(p, 62).audioZoneY);

    // Scrolled down by 100 points, everything moves up by 100.
    const auto scrolled = TrackColumn::layout(p, 62, 100, 600);
    ASSERT_EQ(scrolled.headers.size(), 4u);  // V2 (−17…45) is kept: it still shows under the ruler
    EXPECT_EQ(labels(scrolled), (std::vector<QString>{"V2", "V1", "A1", "A2"}));
    EXPECT_DOUBLE_EQ(scrolled.headers[0].frame.top(), -17);
    EXPECT_FALSE(scrolled.caption);  // 26 − 100 + 30 ≤ 0
}

TEST(TrackColumnLayout, LabelsFollowListPositionsAndCountTheKind) {
    Project p;
    p.addTrack(TrackKind::video);  // V3, drawn on top
    p.audioTracks.erase(1);
    const auto layout = TrackColumn::layout(p, 40, 0, 800);
    EXPECT_EQ(labels(layout), (std::vector<QString>{"V3", "V2", "V1", "A1"}));
    for (const auto& h : layout.headers) EXPECT_EQ(h.canDelete, h.track.kind == TrackKind::video) << h.label.toStdString();
    EXPECT_EQ(layout.headers.front().track.id, p.videoTracks[2].id);
}

TEST(TrackColumnLayout, EdgesOfTheColumn) {
    Project p;
    const TimelineLayout rows(p, 62);
    const double v1Top = 26 + rows.rows[1].y;  // 115 at scroll 0
    ASSERT_DOUBLE_EQ(v1Top, 115);
    const auto has = [](const TrackColumn::Layout& l, const QString& label) -> const TrackColumn::HeaderSlot* {
        for (const auto& h : l.headers)
            if (h.label == label) return &h;
        return nullptr;
    };
    struct Case {
        const char* name;
        double scrollY, height;
        bool v1Made, v1Interactive;
    } cases[] = {
        {"top 4 above the bottom edge: not made", 0, 119, false, false},
        {"top 4.5 above the bottom edge: made", 0, 119.5, true, false},
        {"middle exactly at the bottom: shown but not interactive", 0, 146, true, false},
        {"middle above the bottom: interactive", 0, 146.5, true, true},
        {"bottom edge at the column top: not made", 177, 600, false, false},
        {"one point still showing: made", 176, 600, true, true},
    };
    for (const Case& c : cases) {
        const auto layout = TrackColumn::layout(p, 62, c.scrollY, c.height);
        const auto* v1 = has(layout, "V1");
        EXPECT_EQ(v1 != nullptr, c.v1Made) << c.name;
        if (v1) {
            EXPECT_EQ(v1->interactive, c.v1Interactive) << c.name;
        }
    }
    // Strips follow the same rules: the "Video" strip leaves at scroll 52,
    // the "Audio" strip is not made while its top is within 4 points of the bottom.
    EXPECT_TRUE(TrackColumn::layout(p, 62, 51, 600).videoStrip);
    EXPECT_FALSE(TrackColumn::layout(p, 62, 52, 600).videoStrip);
    const double audioTop = 26 + rows.audioZoneY;
    EXPECT_FALSE(TrackColumn::layout(p, 62, 0, audioTop + 4).audioStrip);
    EXPECT_TRUE(TrackColumn::layout(p, 62, 0, audioTop + 4.5).audioStrip);
    // A caption header's top within 4 points of the bottom is not made.
    p.captions = CaptionTrack{};
    EXPECT_FALSE(TrackColumn::layout(p, 62, 0, 30).caption);
    EXPECT_TRUE(TrackColumn::layout(p, 62, 0, 30.5).caption);
    EXPECT_FALSE(TrackColumn::layout(p, 62, 56, 600).caption);  // 26 + 0 − 56 + 30 = 0
}

// ---- the header's pure logic -------------------------------------------------------------------

TEST(TrackHeaderLogic, DimmedByLockHideMuteAndOthersSolo) {
    Project p;
    Track& v1 = p.videoTracks.at(0);
    Track& a1 = p.audioTracks.at(0);
    Track& a2 = p.audioTracks.at(1);
    EXPECT_FALSE(TrackHeaderLogic::dimmed(p, v1));
    EXPECT_FALSE(TrackHeaderLogic::dimmed(p, a2));
    v1.hidden = true;
    EXPECT_TRUE(TrackHeaderLogic::dimmed(p, v1));
    a1.solo = true;
    EXPECT_FALSE(TrackHeaderLogic::dimmed(p, a1));
    EXPECT_TRUE(TrackHeaderLogic::dimmed(p, a2));  // not heard while A1 is soloed
    a1.solo = false;
    a2.muted = true;
    EXPECT_TRUE(TrackHeaderLogic::dimmed(p, a2));
    a2.muted = false;
    a2.locked = true;
    EXPECT_TRUE(TrackHeaderLogic::dimmed(p, a2));
    v1.hidden = false;
    v1.muted = true;  // mute means nothing on a video track
    EXPECT_FALSE(TrackHeaderLogic::dimmed(p, v1));
}

TEST(TrackHeaderLogic, DuckMenuListsOtherAudioTracksAndAmounts) {
    using Kind = TrackHeaderLogic::DuckItem::Kind;
    Project p;
    p.addTrack(TrackKind::audio);  // A3
    Track a1 = p.audioTracks[0];
    auto items = TrackHeaderLogic::duckItems(p, a1);
    std::vector<QString> texts;
    for (const auto& i : items) texts.push_back(i.kind == Kind::divider ? "-" : i.label);
    EXPECT_EQ(texts, (std::vector<QString>{"None", "-", "A2", "A3", "-", "Down 6 dB", "Down 12 dB", "Down 18 dB",
                                           "Down 24 dB"}));
    EXPECT_TRUE(items[0].on);   // no target
    EXPECT_TRUE(items[6].on);   // −12, the default, with no target chosen
    EXPECT_FALSE(items[5].on);
    EXPECT_EQ(items[2].target, p.audioTracks[1].id);

    // A2 lists A1 and A3 under their own list names.
    items = TrackHeaderLogic::duckItems(p, p.audioTracks[1]);
    EXPECT_EQ(items[2].label, "A1");
    EXPECT_EQ(items[3].label, "A3");

    a1.duckUnder = p.audioTracks[2].id;
    a1.duckDB = -18.005;
    items = TrackHeaderLogic::duckItems(p, a1);
    EXPECT_FALSE(items[0].on);
    EXPECT_FALSE(items[2].on);
    EXPECT_TRUE(items[3].on);
    EXPECT_TRUE(items[7].on);  // within 0.01 of −18
    EXPECT_FALSE(items[6].on);

    // One audio track: only "None" and the amounts.
    Project one;
    one.audioTracks.erase(1);
    items = TrackHeaderLogic::duckItems(one, one.audioTracks[0]);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].kind, Kind::none);
    EXPECT_EQ(items[1].kind, Kind::divider);
    EXPECT_EQ(items[2].kind, Kind::divider);
    EXPECT_EQ(items[3].kind, Kind::amount);
}

// ---- the widgets over a real model ------------------------------------------------------------

class TrackHeadersTest : public CommandsFixture {
protected:
    void SetUp() override {
        m = &model();
        column = std::make_unique<TrackHeaders>(*m);
        column->resize(176, 420);
        // A canvas shorter than the rows, so the view may rest at scroll 0
        // (a taller one centres the rows).
        m->view().setViewHeight(200);
        m->view().setView(std::nullopt, std::nullopt, 0, 62);
        ASSERT_DOUBLE_EQ(m->view().scrollY(), 0);
        column->show();
        QApplication::setActiveWindow(column.get());
        settle();
    }
    void TearDown() override {
        column.reset();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Track& video(int i) const { return m->project().videoTracks[static_cast<std::size_t>(i)]; }
    const Track& audio(int i) const { return m->project().audioTracks[static_cast<std::size_t>(i)]; }
    TrackHeader* header(const Track& t) const { return column->headerFor(t.id); }
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        settle();
    }
    // The menu action with this text, looking into submenus.
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions()) {
            if (a->text() == text) return a;
            if (a->menu())
                if (QAction* inner = action(a->menu(), text)) return inner;
        }
        return nullptr;
    }
    static std::vector<QString> texts(QMenu* menu) {
        std::vector<QString> out;
        for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text());
        return out;
    }
    // A caption track (kept only while some clip is captioned).
    void addCaptions() {
        m->mutate([](Project& p) {
            Clip voice = clipOn(p.audioTracks[0].id, ClipKind::audio, 0, 3);
            voice.captioned = true;
            p.clips.push_back(voice);
            p.captions = CaptionTrack{};
        });
        ASSERT_TRUE(m->project().captions.has_value());
    }
    void shoot(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        column->grab().save(dir + "/" + name);
    }

    EditorModel* m = nullptr;
    std::unique_ptr<TrackHeaders> column;
};

TEST_F(TrackHeadersTest, HeadersLineUpWithTheirRowsAndFollowTheScroll) {
    const auto check = [&] {
        const TimelineLayout rows(m->project(), m->view().rowHeight());
        for (const TimelineLayout::Row& row : rows.rows) {
            const double top = 26 + row.y - m->view().scrollY();
            TrackHeader* h = header(row.track);
            if (top >= column->height() - 4 || top + row.height <= 0) {
                EXPECT_EQ(h, nullptr);
                continue;
            }
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->geometry(), QRect(0, static_cast<int>(std::floor(top)), 176, static_cast<int>(row.height)));
            EXPECT_TRUE(h->isVisible());
        }
    };
    check();
    EXPECT_EQ(header(video(1))->label(), "V2");
    EXPECT_EQ(header(audio(0))->label(), "A1");
    TrackHeader* const a1 = header(audio(0));
    m->view().setView(std::nullopt, std::nullopt, 40, 48);
    settle();
    check();
    EXPECT_EQ(header(audio(0)), a1);  // the same header, moved and resized
    m->view().setView(std::nullopt, std::nullopt, m->view().maxScrollY(), 30);
    settle();
    check();
}

// Captions added and undone leave the column as it was: no caption header
// and no empty band where the caption lane stood, the "+ Video" strip and
// every header back in their places.
TEST_F(TrackHeadersTest, UndoingCaptionsLeavesNoBandAboveTheVideoStrip) {
    struct Case {
        const char* name;
        double viewHeight;  // the canvas shorter than the rows, or taller (the rows centred)
    };
    for (const Case& c : {Case{"short canvas", 200}, Case{"tall canvas", 900}}) {
        m->view().setViewHeight(c.viewHeight);
        m->view().setView(std::nullopt, std::nullopt, 0, 62);
        settle();
        ASSERT_NE(column->videoStrip(), nullptr) << c.name;
        const QPoint strip = column->videoStrip()->pos();
        const QPoint v1 = header(video(0))->pos();
        const double scroll = m->view().scrollY();
        addCaptions();
        settle();
        ASSERT_NE(column->captionHeader(), nullptr) << c.name;
        m->history().undo();
        settle();
        EXPECT_FALSE(m->project().captions.has_value()) << c.name;
        EXPECT_EQ(column->captionHeader(), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(m->view().scrollY(), scroll) << c.name;
        ASSERT_NE(column->videoStrip(), nullptr) << c.name;
        EXPECT_EQ(column->videoStrip()->pos(), strip) << c.name;
        EXPECT_EQ(header(video(0))->pos(), v1) << c.name;
    }
    shoot("track_headers_captions_undone.png");
}

TEST_F(TrackHeadersTest, EverySwitchIsOneUndoStep) {
    struct Case {
        const char* name;
        std::function<QWidget*()> key;
        std::function<bool(const Project&)> flag;
    } cases[] = {
        {"hide V1", [&] { return header(video(0))->hideKey(); }, [](const Project& p) { return p.videoTracks[0].hidden; }},
        {"lock V2", [&] { return header(video(1))->lockKey(); }, [](const Project& p) { return p.videoTracks[1].locked; }},
        {"mute A1", [&] { return header(audio(0))->muteKey(); }, [](const Project& p) { return p.audioTracks[0].muted; }},
        {"solo A2", [&] { return header(audio(1))->soloKey(); }, [](const Project& p) { return p.audioTracks[1].solo; }},
        {"lock A2", [&] { return header(audio(1))->lockKey(); }, [](const Project& p) { return p.audioTracks[1].locked; }},
    };
    for (const Case& c : cases) {
        expectOneStep(*m, [&] { click(c.key()); }, c.name);
        settle();
        // And on again, back off: both edits, each one step.
        const std::size_t steps = m->history().undoStack().size();
        click(c.key());
        EXPECT_TRUE(c.flag(m->project())) << c.name;
        click(c.key());
        EXPECT_FALSE(c.flag(m->project())) << c.name;
        EXPECT_EQ(m->history().undoStack().size(), steps + 2) << c.name;
    }
}

TEST_F(TrackHeadersTest, KeysShowTheProjectsFlags) {
    m->mutate([&](Project& p) {
        p.videoTracks.at(0).hidden = true;
        p.audioTracks.at(0).solo = true;
        p.audioTracks.at(1).locked = true;
    });
    settle();
    TrackHeader* v1 = header(video(0));
    EXPECT_EQ(v1->hideKey()->symbol(), "eye.slash");
    EXPECT_TRUE(v1->hideKey()->isOn());
    EXPECT_EQ(v1->hideKey()->toolTip(), "Show");
    EXPECT_TRUE(v1->isDimmed());
    EXPECT_EQ(header(video(1))->hideKey()->toolTip(), "Hide");
    EXPECT_EQ(header(video(1))->hideKey()->symbol(), "eye");
    // A2 is faint while A1 is soloed; its own S key is off.
    TrackHeader* a2 = header(audio(1));
    EXPECT_TRUE(a2->isDimmed());
    EXPECT_FALSE(a2->soloKey()->isOn());
    EXPECT_TRUE(header(audio(0))->soloKey()->isOn());
    EXPECT_FALSE(header(audio(0))->isDimmed());
    EXPECT_TRUE(a2->lockKey()->isOn());
    EXPECT_EQ(a2->lockKey()->toolTip(), "Unlock");
    EXPECT_EQ(header(audio(0))->lockKey()->toolTip(), "Lock");
    // Locking does not disable the switches.
    click(a2->muteKey());
    EXPECT_TRUE(audio(1).muted);
    // Un-soloing A1 brings A2's label back only as far as its own mute allows.
    click(header(audio(0))->soloKey());
    EXPECT_TRUE(header(audio(1))->isDimmed());
    // The on key fills with the text colour and draws its content on it.
    EXPECT_EQ(header(audio(1))->muteKey()->fillColor(), Theme::text());
    EXPECT_EQ(header(audio(0))->soloKey()->fillColor(), Theme::field());
    // In every look the on letter reads against its fill.
    const AppTheme before = Theme::current();
    for (AppTheme theme : {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        Theme::setCurrent(theme);
        LetterToggle* on = header(audio(1))->muteKey();
        EXPECT_GT(std::abs(on->fillColor().lightness() - on->contentColor().lightness()), 120)
            << AppThemes::name(theme);
    }
    Theme::setCurrent(before);
}

TEST_F(TrackHeadersTest, VideoHeadersHaveNoPillMeterOrDucking) {
    TrackHeader* v1 = header(video(0));
    EXPECT_EQ(v1->gainPill(), nullptr);
    EXPECT_EQ(v1->meter(), nullptr);
    EXPECT_EQ(v1->muteKey(), nullptr);
    std::unique_ptr<QMenu> menu(v1->makeMenu());
    EXPECT_EQ(texts(menu.get()), (std::vector<QString>{"Add Video Track", "Add Audio Track", "-", "Delete Track"}));

    TrackHeader* a1 = header(audio(0));
    ASSERT_NE(a1->gainPill(), nullptr);
    ASSERT_NE(a1->meter(), nullptr);
    EXPECT_EQ(a1->meter()->track(), audio(0).id);
    EXPECT_EQ(a1->meter()->side(), LevelMeter::Side::both);
    EXPECT_EQ(a1->meter()->width(), 6);
    EXPECT_EQ(a1->meter()->height(), 62 - 16);
    EXPECT_EQ(a1->meter()->toolTip(), "Level");
    // The pill and the meter sit at the trailing edge: 6 in, the meter 3
    // after the pill's gap.
    const QRect meter(a1->meter()->mapTo(a1, QPoint(0, 0)), a1->meter()->size());
    EXPECT_EQ(meter.right(), 176 - 6 - 1);
    EXPECT_EQ(meter.top(), 8);
    EXPECT_EQ(a1->gainPill()->geometry().right() + 1 + 3 + 3, meter.left());
    EXPECT_EQ(a1->gainPill()->size(), QSize(46, 22));
}

TEST_F(TrackHeadersTest, TrackMenuAddsAndDeletesTracks) {
    std::unique_ptr<QMenu> menu(header(audio(0))->makeMenu());
    EXPECT_EQ(texts(menu.get()),
              (std::vector<QString>{"Duck Under", "-", "Add Video Track", "Add Audio Track", "-", "Delete Track"}));
    expectOneStep(*m, [&] { action(menu.get(), "Add Video Track")->trigger(); }, "add video");
    expectOneStep(*m, [&] { action(menu.get(), "Add Audio Track")->trigger(); }, "add audio");
    const Uuid a1 = audio(0).id;
    action(menu.get(), "Delete Track")->trigger();
    menu.reset();
    settle();
    ASSERT_EQ(m->project().audioTracks.size(), 1u);
    EXPECT_EQ(column->headerFor(a1), nullptr);
    // The one audio track left offers no "Delete Track".
    TrackHeader* last = header(audio(0));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->canDelete());
    EXPECT_EQ(last->label(), "A1");
    menu.reset(last->makeMenu());
    EXPECT_EQ(action(menu.get(), "Delete Track"), nullptr);
    EXPECT_EQ(texts(menu->actions()[0]->menu()),
              (std::vector<QString>{"None", "-", "-", "Down 6 dB", "Down 12 dB", "Down 18 dB", "Down 24 dB"}));
}

TEST_F(TrackHeadersTest, DuckingFromTheMenu) {
    const Uuid a1 = audio(0).id, a2 = audio(1).id;
    std::unique_ptr<QMenu> menu(header(audio(0))->makeMenu());
    QAction* under = action(menu.get(), "A2");
    ASSERT_NE(under, nullptr);
    EXPECT_FALSE(under->isChecked());
    EXPECT_TRUE(action(menu.get(), "None")->isChecked());
    EXPECT_TRUE(action(menu.get(), "Down 12 dB")->isChecked());
    expectOneStep(*m, [&] { under->trigger(); }, "duck under A2");
    under->trigger();
    EXPECT_EQ(audio(0).duckUnder, a2);
    EXPECT_DOUBLE_EQ(audio(0).duckDB, -12);
    settle();
    EXPECT_TRUE(header(audio(0))->findChild<QWidget*>() != nullptr);

    // The amount keeps the target; choosing it again changes nothing.
    menu.reset(header(audio(0))->makeMenu());
    EXPECT_TRUE(action(menu.get(), "A2")->isChecked());
    action(menu.get(), "Down 24 dB")->trigger();
    EXPECT_EQ(audio(0).duckUnder, a2);
    EXPECT_DOUBLE_EQ(audio(0).duckDB, -24);
    const std::size_t steps = m->history().undoStack().size();
    action(menu.get(), "Down 24 dB")->trigger();
    EXPECT_EQ(m->history().undoStack().size(), steps);

    // "None" drops the target and keeps the amount.
    menu.reset(header(audio(0))->makeMenu());
    action(menu.get(), "None")->trigger();
    EXPECT_FALSE(audio(0).duckUnder.has_value());
    EXPECT_DOUBLE_EQ(audio(0).duckDB, -24);
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);

    // An amount can come before a target.
    menu.reset(header(audio(1))->makeMenu());
    EXPECT_NE(action(menu.get(), "A1"), nullptr);
    EXPECT_EQ(action(menu.get(), "A2"), nullptr);  // never itself
    action(menu.get(), "Down 6 dB")->trigger();
    EXPECT_FALSE(audio(1).duckUnder.has_value());
    EXPECT_DOUBLE_EQ(audio(1).duckDB, -6);
    (void)a1;
}

TEST_F(TrackHeadersTest, GainDragIsLiveAndOneUndoStep) {
    TrackHeader* a1 = header(audio(0));
    GainPill* pill = a1->gainPill();
    const std::size_t steps = m->history().undoStack().size();
    const QPoint start(10, 11);
    QTest::mousePress(pill, Qt::LeftButton, {}, start);
    for (int dx = 2; dx <= 40; dx += 2) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), pill->mapToGlobal(start + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pill, &move);
    }
    // Applied to the project (and the sound) during the drag, no step yet.
    EXPECT_DOUBLE_EQ(audio(0).gainDB, 6);
    EXPECT_TRUE(m->history().livePending());
    EXPECT_EQ(m->history().undoStack().size(), steps);
    EXPECT_EQ(header(audio(0)), a1);           // the header lives through the edits
    EXPECT_DOUBLE_EQ(pill->db(), 6);           // and shows the new level
    QTest::mouseRelease(pill, Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_FALSE(m->history().livePending());
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    EXPECT_EQ(pill->faceText(), "+6.0");
    m->history().undo();
    EXPECT_DOUBLE_EQ(audio(0).gainDB, 0);
    settle();
    EXPECT_DOUBLE_EQ(header(audio(0))->gainPill()->db(), 0);
}

TEST_F(TrackHeadersTest, TypedGainIsOneUndoStep) {
    GainPill* pill = header(audio(1))->gainPill();
    click(pill);
    ASSERT_TRUE(pill->editing());
    pill->field()->selectAll();
    QTest::keyClicks(pill->field(), "-4.5 dB");
    expectOneStep(*m, [&] { QTest::keyClick(pill->field(), Qt::Key_Return); }, "typed gain");
    m->history().redo();
    EXPECT_DOUBLE_EQ(audio(1).gainDB, -4.5);
    // Refused text changes nothing.
    const std::size_t steps = m->history().undoStack().size();
    click(pill);
    pill->field()->selectAll();
    QTest::keyClicks(pill->field(), "6 or 7");
    QTest::keyClick(pill->field(), Qt::Key_Return);
    EXPECT_EQ(m->history().undoStack().size(), steps);
    EXPECT_DOUBLE_EQ(audio(1).gainDB, -4.5);
}

TEST_F(TrackHeadersTest, AddTrackStripsAddOneTrackEach) {
    ASSERT_NE(column->videoStrip(), nullptr);
    EXPECT_EQ(column->videoStrip()->toolTip(), "Add Video Track");
    EXPECT_EQ(column->videoStrip()->pos(), QPoint(0, 26));
    expectOneStep(*m, [&] { click(column->videoStrip()); }, "video strip");
    click(column->videoStrip());
    EXPECT_EQ(m->project().videoTracks.size(), 3u);
    // The new track is the top row, V3.
    EXPECT_EQ(column->headers().front()->label(), "V3");
    m->view().setView(std::nullopt, std::nullopt, std::nullopt, 30);
    settle();
    ASSERT_NE(column->audioStrip(), nullptr);
    EXPECT_EQ(column->audioStrip()->toolTip(), "Add Audio Track");
    click(column->audioStrip());
    EXPECT_EQ(m->project().audioTracks.size(), 3u);
    EXPECT_EQ(m->project().audioTracks.back().gainDB, 0);
}

TEST_F(TrackHeadersTest, HeaderHalfBelowTheBottomTakesNoClicks) {
    // A2's top at 26 + 224 = 250 at scroll 0: its middle at 281.
    ASSERT_DOUBLE_EQ(TimelineLayout(m->project(), 62).rows[3].y, 224);
    column->resize(176, 281);
    settle();
    TrackHeader* a2 = header(audio(1));
    ASSERT_NE(a2, nullptr);
    EXPECT_TRUE(a2->isVisible());
    EXPECT_TRUE(a2->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A click there reaches the column, not the header's keys.
    const std::size_t steps = m->history().undoStack().size();
    QTest::mouseClick(column.get(), Qt::LeftButton, {}, a2->geometry().topLeft() + a2->soloKey()->geometry().center());
    EXPECT_EQ(m->history().undoStack().size(), steps);
    column->resize(176, 282);
    settle();
    EXPECT_FALSE(header(audio(1))->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(TrackHeadersTest, CaptionHeader) {
    EXPECT_EQ(column->captionHeader(), nullptr);
    addCaptions();
    // (The model keeps the rows in place as the lane appears: back to the top.)
    m->view().setView(std::nullopt, std::nullopt, 0, std::nullopt);
    settle();
    CaptionHeader* cap = column->captionHeader();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->geometry(), QRect(0, 26, 176, 30));
    EXPECT_EQ(cap->toolTip(), "Captions: click for their style");
    EXPECT_EQ(cap->eyeKey()->toolTip(), "Hide Captions");
    EXPECT_FALSE(cap->emphasised());
    // The strip moves below the caption lane.
    EXPECT_EQ(column->videoStrip()->pos(), QPoint(0, 57));

    // The eye hides the captions, one step; the header follows.
    expectOneStep(*m, [&] { click(cap->eyeKey()); }, "hide captions");
    click(cap->eyeKey());
    EXPECT_TRUE(m->project().captions->hidden);
    EXPECT_EQ(cap->eyeKey()->symbol(), "eye.slash");
    EXPECT_TRUE(cap->eyeKey()->isOn());
    EXPECT_EQ(cap->eyeKey()->toolTip(), "Show Captions");
    EXPECT_FALSE(m->state().captionsFocused());  // the key is not a click on the header

    // A click anywhere else focuses the captions and clears the selections.
    m->state().setSelection({Uuid::random()});
    QTest::mouseClick(cap, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_TRUE(m->state().captionsFocused());
    EXPECT_TRUE(m->state().selection().empty());
    EXPECT_TRUE(cap->emphasised());

    std::unique_ptr<QMenu> menu(cap->makeMenu());
    EXPECT_EQ(texts(menu.get()), (std::vector<QString>{"Show Captions", "-", "Delete Caption Track"}));
    expectOneStep(*m, [&] { action(menu.get(), "Show Captions")->trigger(); }, "show captions");
    m->state().setCaptionSelection({"x@0"});
    action(menu.get(), "Delete Caption Track")->trigger();
    menu.reset();
    settle();
    EXPECT_FALSE(m->project().captions.has_value());
    EXPECT_TRUE(m->state().captionSelection().empty());
    EXPECT_EQ(column->captionHeader(), nullptr);
}

TEST_F(TrackHeadersTest, RulerCornerCoversHeadersScrolledUnderIt) {
    m->view().setView(std::nullopt, std::nullopt, 70, std::nullopt);
    settle();
    // V2 runs from 26 − 70 + 26 = −18 to 44 and is still made; the corner
    // (26 high, panel colour with a line at its bottom) lies over it.
    ASSERT_NE(header(video(1)), nullptr);
    const QImage shot = column->grab().toImage();
    const QColor corner = shot.pixelColor(100, 10);
    EXPECT_EQ(corner.rgb(), Theme::panel().rgb());
    std::vector<QWidget*> order;
    for (QObject* o : column->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) order.push_back(w);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back()->geometry(), QRect(0, 0, 176, 26));  // on top of the stack
}

TEST_F(TrackHeadersTest, Screenshots) {
    addCaptions();
    m->mutate([](Project& p) {
        p.addTrack(TrackKind::audio);
        p.videoTracks.at(0).locked = true;
        p.videoTracks.at(1).hidden = true;
        p.audioTracks.at(0).gainDB = 3.5;
        p.audioTracks.at(0).solo = true;
        p.audioTracks.at(1).muted = true;
        p.audioTracks.at(1).gainDB = -12;
        p.audioTracks.at(1).duckUnder = p.audioTracks[0].id;
        p.audioTracks.at(2).gainDB = -60;
    });
    column->resize(176, 480);
    m->view().setView(std::nullopt, std::nullopt, 0, 62);
    settle();
    ASSERT_NE(column->captionHeader(), nullptr);
    const AppTheme before = Theme::current();
    for (AppTheme theme : {AppTheme::dark, AppTheme::light, AppTheme::amber}) {
        Theme::setCurrent(theme);
        column->update();
        settle();
        shoot(QString("track_headers_%1.png").arg(AppThemes::name(theme)).toLower());
    }
    // The audio headers three times as large, to see the keys, pill and meter.
    Theme::setCurrent(AppTheme::dark);
    column->update();
    settle();
    const QImage whole = column->grab().toImage();
    const QRect audioRows(0, header(audio(0))->y(), 176, header(audio(2))->geometry().bottom() + 1 - header(audio(0))->y());
    whole.copy(audioRows).scaled(audioRows.size() * 3).save(QString(QF_BUILD_DIR) + "/screenshots/track_headers_audio_3x.png");
    Theme::setCurrent(before);
    // Scrolled so that V2 slides under the ruler corner, rows at 44 pt.
    m->view().setView(std::nullopt, std::nullopt, 95, 44);
    settle();
    ASSERT_DOUBLE_EQ(m->view().scrollY(), 95);
    shoot("track_headers_scrolled.png");
    // A header's label colour: A2 (muted) is faint, A1 (soloed) is not.
    EXPECT_TRUE(header(audio(1))->isDimmed());
    EXPECT_FALSE(header(audio(0))->isDimmed());
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// Counts the paint events of the headers' own widgets (and their keys).
class HeaderPaints : public QObject {
public:
    explicit HeaderPaints(QWidget* column) : column_(column) { QCoreApplication::instance()->installEventFilter(this); }
    ~HeaderPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    // The headers painted, by their labels.
    std::set<QString> labels;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        for (auto* w = static_cast<QWidget*>(watched); w && w != column_; w = w->parentWidget())
            if (auto* h = qobject_cast<TrackHeader*>(w)) labels.insert(h->label());
        return false;
    }

private:
    QWidget* column_;
};

// A change of the project paints again only the headers whose track looks
// different: a library item added (each file of an import) paints none, a
// track switched paints that header, and a solo the headers it dims too.
TEST_F(TrackHeadersTest, OnlyHeadersWhoseTrackChangedArePaintedAgain) {
    struct Case {
        const char* name;
        std::function<void(Project&)> edit;
        std::set<QString> painted;
    } cases[] = {
        {"a library item", [](Project& p) { p.assets.push_back(MediaAsset{.name = "take.m4a", .kind = MediaKind::audio,
                                                                          .duration = 1}); },
         {}},
        {"a second one", [](Project& p) { p.assets.push_back(MediaAsset{.name = "still.png", .kind = MediaKind::image}); },
         {}},
        {"V1 locked", [](Project& p) { p.videoTracks.at(0).locked = true; }, {"V1"}},
        {"A1 soloed", [](Project& p) { p.audioTracks.at(0).solo = true; }, {"A1", "A2"}},
        {"A2 gain", [](Project& p) { p.audioTracks.at(1).gainDB = -6; }, {"A2"}},
    };
    for (const Case& c : cases) {
        HeaderPaints paints(column.get());
        m->mutate(c.edit);
        settle();
        EXPECT_EQ(paints.labels, c.painted) << c.name;
    }
}

}  // namespace
}  // namespace qf::test
