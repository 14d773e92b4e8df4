// The library hover frame (its label, the picture fitted on black, the
// pointer passing through) and the empty-viewer prompt (texts, the click
// that imports only into an empty library, its dark colours over a light
// look, the hover border), with screenshots.

#include <cmath>

#include <QTest>

#include "ui/viewer/source_frame.h"
#include "viewer_widgets_fixture.h"

namespace qf::test {
namespace {

using viewer::EmptyViewerPrompt;
using viewer::SourceFrame;

SourcePreviewState::Current hovered(double fps, double time, std::optional<std::string> note = std::nullopt,
                                    av::FramePtr image = nullptr) {
    SourcePreviewState::Current c;
    c.asset.name = "Beach.mov";
    c.asset.fps = fps;
    c.time = time;
    c.note = std::move(note);
    c.image = std::move(image);
    return c;
}

av::FramePtr colourFrame(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    image::Frame f = image::Frame::make(w, h, image::PixelFormat::bgra8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = f.row(y) + x * 4;
            px[0] = b;
            px[1] = g;
            px[2] = r;
            px[3] = 255;
        }
    return std::make_shared<av::VideoFrame>(std::move(f));
}

class SourceFrameTest : public ViewerWidgetsTest {};

TEST_F(SourceFrameTest, LabelNamesTheItemAndTheTime) {
    struct Case {
        double fps;
        double time;
        std::optional<std::string> note;
        TimeStyle style;
        std::optional<QString> name;
        const char* text;
        bool bright;
    } cases[] = {
        {25, 2.2, std::nullopt, TimeStyle::timecode, "Beach.mov", "00:00:02:05", false},
        {25, 2.2, std::nullopt, TimeStyle::simple, "Beach.mov", "0:02.20", false},
        {1, 1.5, std::nullopt, TimeStyle::timecode, "Beach.mov", "00:00:01:15", false},  // no rate: 30
        {0, 1.5, std::nullopt, TimeStyle::timecode, "Beach.mov", "00:00:01:15", false},
        {24, 1.5, "In", TimeStyle::timecode, std::nullopt, "00:00:01:12", true},  // a trim edge: time only
    };
    for (const auto& c : cases) {
        const viewer::SourceLabel label = viewer::sourceLabel(hovered(c.fps, c.time, c.note), c.style);
        EXPECT_EQ(label.name, c.name) << c.text;
        EXPECT_EQ(label.time, c.text);
        EXPECT_EQ(label.brightTime, c.bright) << c.text;
    }
}

TEST(SourceFrameFit, KeepsTheAspectCentred) {
    EXPECT_EQ(viewer::fittedRect({1920, 1080}, {0, 0, 800, 800}), QRectF(0, 175, 800, 450));
    EXPECT_EQ(viewer::fittedRect({1080, 1920}, {0, 0, 900, 800}), QRectF(225, 0, 450, 800));
    EXPECT_EQ(viewer::fittedRect({0, 10}, {0, 0, 100, 100}), QRectF());
}

TEST_F(SourceFrameTest, PictureFitsOnBlackOnceFetched) {
    QWidget below;
    below.resize(400, 400);
    auto* frame = new SourceFrame(hovered(25, 2), &below);
    frame->resize(400, 400);
    below.show();
    settle();
    EXPECT_FALSE(frame->showsPicture());
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Without a picture, nothing is drawn beyond the label: the surface shows.
    QImage shot = drawn(*frame);
    EXPECT_EQ(shot.pixelColor(200, 300).alpha(), 0);
    EXPECT_GT(shot.pixelColor(frame->labelRect().center().toPoint()).alpha(), 100);

    frame->setCurrent(hovered(25, 2, std::nullopt, colourFrame(160, 90, 200, 30, 30)));
    EXPECT_TRUE(frame->showsPicture());
    shot = drawn(*frame);
    const QColor bar = shot.pixelColor(200, 60);      // above the 16:9 picture: black
    const QColor picture = shot.pixelColor(200, 200);  // in it: the frame's red
    EXPECT_EQ(bar.rgba(), QColor(Qt::black).rgba());
    EXPECT_GT(picture.red(), 180);
    EXPECT_LT(picture.green(), 60);
    ViewerWidgetsTest::shoot(*frame, "source_frame.png");

    frame->setCurrent(hovered(25, 2, std::string("Out"), colourFrame(160, 90, 200, 30, 30)));
    EXPECT_FALSE(frame->label().name);
    ViewerWidgetsTest::shoot(*frame, "source_frame_trim.png");
}

TEST_F(SourceFrameTest, PromptTextsAndClicks) {
    int imports = 0;
    EmptyViewerPrompt prompt(false, [&] { ++imports; });
    prompt.resize(800, 450);
    prompt.show();
    settle();
    EXPECT_EQ(prompt.texts().title, "Drop video, audio or images anywhere");
    EXPECT_EQ(prompt.texts().subtitle,
              QString::fromUtf8("or press Ctrl+I to import  \u00B7  MP4, MOV, MKV, WebM, WAV, MP3, JPG, PNG"));
    EXPECT_EQ(prompt.box(), QRectF(152, 94.5, 496, 261));

    QTest::mouseClick(&prompt, Qt::LeftButton, {}, QPoint(400, 225));
    EXPECT_EQ(imports, 1);
    QTest::mouseClick(&prompt, Qt::LeftButton, {}, QPoint(20, 20));  // outside the box
    EXPECT_EQ(imports, 1);
    // Only the box takes the pointer; the picture around it keeps it.
    EXPECT_FALSE(prompt.mask().contains(QPoint(20, 20)));
    EXPECT_TRUE(prompt.mask().contains(QPoint(400, 225)));
    ViewerWidgetsTest::shoot(prompt, "empty_viewer_import.png", Qt::black);

    prompt.setHasMedia(true);
    EXPECT_EQ(prompt.texts().title, "Drag media from the library to the timeline");
    EXPECT_EQ(prompt.texts().subtitle, "or double-click it to add it at the playhead");
    QTest::mouseClick(&prompt, Qt::LeftButton, {}, QPoint(400, 225));
    EXPECT_EQ(imports, 1);
    ViewerWidgetsTest::shoot(prompt, "empty_viewer_media.png", Qt::black);
}

TEST_F(SourceFrameTest, ASmallPromptsTextsRunOverTheBoxUncut) {
    int imports = 0;
    EmptyViewerPrompt prompt(false, [&] { ++imports; });
    prompt.resize(330, 186);
    prompt.show();
    settle();
    const EmptyViewerPrompt::Column c = prompt.column();
    const QRectF box = prompt.box();
    EXPECT_LT(c.icon.top(), box.top());  // taller than the box: centred over it
    EXPECT_GT(c.subtitle.bottom(), box.bottom());
    EXPECT_NEAR((c.icon.top() + c.subtitle.bottom()) / 2, box.center().y(), 0.5);
    for (const QRectF& part : {c.icon, c.title, c.subtitle})
        EXPECT_TRUE(prompt.mask().contains(part.center().toPoint()));
    EXPECT_FALSE(prompt.mask().contains(QPoint(2, 2)));
    ViewerWidgetsTest::shoot(prompt, "empty_viewer_small.png", Qt::black);
}

// The prompt over a picture as small as the narrowest window leaves it (the
// viewer beside a 190 pt library and the inspector, the top row 240 pt
// high): every part of it inside the picture, where nothing cuts it.
TEST_F(SourceFrameTest, APromptInTheSmallestWindowKeepsItsTextsWhole) {
    for (const bool hasMedia : {false, true}) {
        EmptyViewerPrompt prompt(hasMedia, [] {});
        prompt.resize(264, 148);
        prompt.show();
        settle();
        const EmptyViewerPrompt::Column c = prompt.column();
        const QRectF all(prompt.rect());
        for (const QRectF& text : {c.title, c.subtitle}) {
            EXPECT_TRUE(all.contains(text)) << hasMedia;
            EXPECT_TRUE(prompt.box().contains(text)) << hasMedia;
        }
        if (!c.icon.isEmpty()) {
            EXPECT_TRUE(all.contains(c.icon)) << hasMedia;
        }
        EXPECT_LE(c.title.bottom(), c.subtitle.top());
        EXPECT_TRUE(all.contains(prompt.box())) << hasMedia;
        // Each text wrapped to its own width, measured as it is drawn.
        const QFontMetricsF title(pointFont(13, QFont::DemiBold));
        EXPECT_GE(c.title.height() + 0.5,
                  title.boundingRect(QRectF(0, 0, c.title.width(), 1e6), Qt::AlignHCenter | Qt::TextWordWrap,
                                     prompt.texts().title).height());
        // The box, and so the click, covers the texts.
        EXPECT_TRUE(prompt.mask().contains(c.subtitle.center().toPoint()));
        ViewerWidgetsTest::shoot(prompt, hasMedia ? "empty_viewer_smallest_media.png" : "empty_viewer_smallest.png",
                                 Qt::black);
    }
}

// The column's arithmetic, with texts that take a line per so many points of
// their length: the box of a roomy prompt, a column running over its box
// inside the prompt, and the prompts too small for the column as drawn.
TEST(PromptColumn, StaysInsideThePromptBeforeItRunsOffIt) {
    // 252 and 396 points of text in lines 17 and 15 high.
    const auto lines = [](double length, double lineHeight) {
        return [=](double width) { return width > 0 ? std::ceil(length / width) * lineHeight : 1e6; };
    };
    const auto title = lines(252, 17), subtitle = lines(396, 15);
    struct Case {
        QSizeF size;
        QRectF box;
        bool icon;
    };
    const Case cases[] = {
        {{800, 450}, viewer::promptBox({800, 450}), true},    // as drawn: one line each
        {{330, 186}, viewer::promptBox({330, 186}), true},    // over the box, inside the prompt
        {{1200, 150}, viewer::promptBox({1200, 150}), true},  // wide and short: fits as drawn
        {{264, 148}, {6, 6, 252, 136}, false},                 // the whole prompt, the drawing gone
        {{360, 165}, {6, 6, 348, 153}, true},                  // the whole prompt is room enough
    };
    for (const Case& k : cases) {
        const viewer::PromptColumn c = viewer::promptColumn(k.size, title, subtitle);
        const QRectF all(QPointF(0, 0), k.size);
        EXPECT_EQ(c.box, k.box) << k.size.width() << "x" << k.size.height();
        EXPECT_EQ(!c.icon.isEmpty(), k.icon) << k.size.width();
        const double top = c.icon.isEmpty() ? c.title.top() : c.icon.top();
        EXPECT_NEAR((top + c.subtitle.bottom()) / 2, c.box.center().y(), 1e-9) << k.size.width();
        EXPECT_GE(top, 0) << k.size.width();
        EXPECT_LE(c.subtitle.bottom(), all.bottom()) << k.size.width();
        // Texts as wide as the box allows, 22 pt in from its sides.
        EXPECT_EQ(c.title.width(), c.box.width() - 44) << k.size.width();
        EXPECT_EQ(c.subtitle.left(), c.box.left() + 22) << k.size.width();
        EXPECT_EQ(c.title.height(), title(c.title.width()));
        if (k.icon) {
            EXPECT_EQ(c.icon.size(), QSizeF(96, 70));
            EXPECT_EQ(c.title.top(), c.icon.bottom() + 16);
        }
        EXPECT_EQ(c.subtitle.top(), c.title.bottom() + 16);
    }
}

// A portrait picture in a small window is a narrow prompt: its texts take
// the prompt's width rather than break a word a line, and the subtitle gives
// way before the title is cut.
TEST(PromptColumn, ANarrowPromptWidensItsTextsThenKeepsTheTitle) {
    // Texts that cannot be set narrower than their longest word, 62 points.
    const auto lines = [](double length, double lineHeight) {
        return [=](double width) { return width >= 62 ? std::ceil(length / width) * lineHeight : 1e6; };
    };
    const auto title = lines(252, 17), subtitle = lines(396, 15);
    struct Case {
        QSizeF size;
        bool icon, subtitle;
        double side;  // the texts' space inside the box
    };
    const Case cases[] = {
        {{150, 267}, true, true, 22},    // room for all, as drawn in the whole prompt
        {{110, 196}, false, true, 0},    // the texts across the whole box
        {{84, 148}, false, false, 0},    // the portrait picture of the smallest window: the title alone
    };
    for (const Case& k : cases) {
        const viewer::PromptColumn c = viewer::promptColumn(k.size, title, subtitle);
        const QRectF room = QRectF(QPointF(0, 0), k.size).adjusted(6, 6, -6, -6);
        EXPECT_EQ(c.box, room) << k.size.width();
        EXPECT_EQ(!c.icon.isEmpty(), k.icon) << k.size.width();
        EXPECT_EQ(!c.subtitle.isNull(), k.subtitle) << k.size.width();
        EXPECT_EQ(c.title.left(), room.left() + k.side) << k.size.width();
        EXPECT_EQ(c.title.width(), room.width() - 2 * k.side) << k.size.width();
        EXPECT_GE(c.title.width(), 62) << k.size.width();
        const double top = c.icon.isEmpty() ? c.title.top() : c.icon.top();
        const double bottom = k.subtitle ? c.subtitle.bottom() : c.title.bottom();
        EXPECT_GE(top, room.top()) << k.size.width();
        EXPECT_LE(bottom, room.bottom()) << k.size.width();
        EXPECT_NEAR((top + bottom) / 2, room.center().y(), 1e-9) << k.size.width();
    }
}

// The prompt of a portrait project in the smallest window, measured with the
// fonts it is drawn in: whole words on each line, nothing past its edges.
TEST_F(SourceFrameTest, APortraitPromptInTheSmallestWindowReadsInWholeWords) {
    struct Case {
        QSize size;
        const char* shot;
    };
    for (const Case& k : {Case{{84, 148}, "empty_viewer_portrait_smallest.png"},
                          Case{{110, 196}, "empty_viewer_portrait_small.png"}}) {
        EmptyViewerPrompt prompt(false, [] {});
        prompt.resize(k.size);
        prompt.show();
        settle();
        const EmptyViewerPrompt::Column c = prompt.column();
        const QRectF all(prompt.rect());
        const QFontMetricsF titleFont(pointFont(13, QFont::DemiBold));
        const QFontMetricsF subtitleFont(pointFont(11.5));
        const auto widest = [](const QFontMetricsF& m, const QString& text) {
            double w = 0;
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) w = std::max(w, m.horizontalAdvance(word));
            return w;
        };
        EXPECT_GE(c.title.width(), widest(titleFont, prompt.texts().title)) << k.shot;
        EXPECT_TRUE(all.contains(c.title)) << k.shot;
        if (!c.subtitle.isNull()) {
            EXPECT_GE(c.subtitle.width(), widest(subtitleFont, prompt.texts().subtitle)) << k.shot;
            EXPECT_TRUE(all.contains(c.subtitle)) << k.shot;
        }
        EXPECT_TRUE(prompt.mask().contains(c.title.center().toPoint())) << k.shot;
        ViewerWidgetsTest::shoot(prompt, k.shot, Qt::black);
    }
}

TEST_F(SourceFrameTest, PromptDrawsDarkColoursOverALightLook) {
    EXPECT_EQ(&viewer::promptPalette(AppTheme::light), &Palette::of(AppTheme::dark));
    EXPECT_EQ(&viewer::promptPalette(AppTheme::amber), &Palette::of(AppTheme::amber));
    EXPECT_EQ(&viewer::promptPalette(AppTheme::grey), &Palette::of(AppTheme::grey));

    ThemeStore::shared().setTheme(AppTheme::light);
    EmptyViewerPrompt prompt(false, [] {});
    prompt.resize(800, 450);
    EXPECT_EQ(prompt.borderColor().rgba(), colorOf(Palette::of(AppTheme::dark).outline).rgba());
    ViewerWidgetsTest::shoot(prompt, "empty_viewer_light_theme.png", Qt::black);
    ThemeStore::shared().setTheme(AppTheme::dark);
}

TEST_F(SourceFrameTest, HoverTurnsTheBorderToInk) {
    EmptyViewerPrompt prompt(false, [] {});
    prompt.resize(800, 450);
    prompt.show();
    settle();
    const QColor outline = colorOf(Palette::of(AppTheme::dark).outline);
    EXPECT_EQ(prompt.borderColor().rgba(), outline.rgba());
    QEnterEvent enter(QPointF(400, 225), QPointF(400, 225), QPointF(400, 225));
    QCoreApplication::sendEvent(&prompt, &enter);
    ASSERT_TRUE(waitFor([&] { return prompt.hoverLevel() >= 1; }));
    EXPECT_EQ(prompt.borderColor().rgba(), colorOf(Palette::of(AppTheme::dark).ink, 0.3).rgba());
}

TEST(PromptIcon, DrawsInItsCanvas) {
    const viewer::PromptIcon icon = viewer::promptIcon(96);
    const double u = 96.0 / 74;
    EXPECT_NEAR(icon.frame.boundingRect().left(), u, 1e-9);
    EXPECT_NEAR(icon.frame.boundingRect().bottom(), 49 * u, 1e-9);
    EXPECT_NEAR(icon.arrow.boundingRect().right(), 73 * u, 1e-9);
    EXPECT_NEAR(icon.arrow.boundingRect().top(), 4 * u, 1e-9);
    EXPECT_LE(icon.arrow.boundingRect().right(), 96);
    EXPECT_LE(icon.frame.boundingRect().bottom(), 70);
}

}  // namespace
}  // namespace qf::test
