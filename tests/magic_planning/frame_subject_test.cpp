// A wide shot framed again as a phone's portrait frame keeps its person:
// movies made at test time of a garden with a figure (a drawn face over
// shoulders) left or right of centre, beside a bright pot that stands out
// more than the figure does, or two figures far apart, are looked at as the
// local run looks at them, and every clip is filled into a 1080 × 1920 frame
// toward what was found. The face stays whole inside the frame; a garden
// with no one in it and nothing sure in it is centred.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "analysis/frame_subject.h"
#include "magic/planning/frame_fill.h"
#include "planning_fixtures.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;

// Leaves and flowers all over: a backdrop with a lot going on and no subject.
void garden(QPainter& p, unsigned seed) {
    p.fillRect(0, 0, kWidth, kHeight, QColor(70, 120, 60));
    QRandomGenerator random(seed);
    for (int i = 0; i < 500; ++i) {
        const int r = random.bounded(3, 14);
        const QColor c = i % 9 == 0 ? QColor(random.bounded(180, 240), random.bounded(60, 200), random.bounded(40, 120))
                                    : QColor(random.bounded(20, 90), random.bounded(90, 200), random.bounded(20, 90));
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(random.bounded(kWidth), random.bounded(kHeight)), r, r);
    }
}

// A person from the chest up, the face `size` pixels across at x.
void figure(QPainter& p, int x, int size) {
    p.setPen(Qt::NoPen);
    const int y = 150;
    p.setBrush(QColor(40, 60, 140));
    p.drawEllipse(QPointF(x, y + 2.2 * size), 1.4 * size, 1.3 * size);
    p.drawRect(QRectF(x - 1.4 * size, y + 2.2 * size, 2.8 * size, kHeight));
    p.setBrush(QColor(225, 180, 150));
    p.drawEllipse(QPointF(x, y), 0.75 * size, size);
    p.setBrush(QColor(60, 40, 30));
    p.drawChord(QRectF(x - 0.8 * size, y - 1.05 * size, 1.6 * size, 1.0 * size), 0, 180 * 16);
    p.setBrush(QColor(30, 30, 40));
    for (int side : {-1, 1}) {
        p.drawEllipse(QPointF(x + side * 0.3 * size, y - 0.15 * size), 0.15 * size, 0.08 * size);
        p.drawRect(QRectF(x + (side < 0 ? -0.45 : 0.15) * size, y - 0.35 * size, 0.3 * size, 0.06 * size));
    }
    p.setBrush(QColor(190, 140, 120));
    p.drawRect(QRectF(x - 0.04 * size, y, 0.08 * size, 0.22 * size));
    p.setBrush(QColor(150, 70, 70));
    p.drawEllipse(QPointF(x, y + 0.45 * size), 0.25 * size, 0.07 * size);
}

// A large bright pot that stands out from the leaves.
void pot(QPainter& p, int x) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 90, 30));
    p.drawRoundedRect(QRectF(x - 60, 170, 120, 150), 20, 20);
}

struct Scene {
    const char* name;
    std::vector<int> figures;  // face centres across, in pixels
    std::optional<int> pot;
    // The face that must stay whole in the frame (an index into figures);
    // none: the frame is centred.
    std::optional<std::size_t> kept;
};

class PortraitFrame : public ::testing::Test {
protected:
    TempDir temp;
    static constexpr int kFace = 36;

    QString movieOf(const Scene& s, int n) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            garden(p, 7 + unsigned(n));
            if (s.pot) pot(p, *s.pot);
            for (int x : s.figures) figure(p, x, kFace);
        }
        const QString still = temp.file(QString("scene%1.png").arg(n));
        EXPECT_TRUE(picture.save(still));
        const QString movie = temp.file(QString("scene%1.mp4").arg(n));
        EXPECT_TRUE(runFfmpeg({"-loop", "1", "-i", still, "-t", "4", "-r", "30", "-vf", "noise=alls=4:allf=t", "-c:v",
                               "libx264", "-pix_fmt", "yuv420p", movie}));
        return movie;
    }
};

TEST_F(PortraitFrame, ThePersonStaysInTheFrame) {
    const Scene scenes[] = {
        {"a figure left of centre", {200}, std::nullopt, 0},
        {"a figure right of centre", {455}, std::nullopt, 0},
        {"a figure beside a pot that stands out more", {170}, 500, 0},
        {"two figures too far apart for one frame", {120, 470}, std::nullopt, 1},
        {"a garden with no one in it", {}, std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        const QString movie = movieOf(s, n++);
        const auto spot = analysis::subjectOf(movie, MediaKind::video, 4);

        Project p;
        p.width = 1080;
        p.height = 1920;
        MediaAsset a = planning_test::asset("scene", MediaKind::video, 4);
        a.width = kWidth;
        a.height = kHeight;
        p.assets.push_back(a);
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id, .duration = 4});
        SubjectSpots spots;
        if (spot) spots[a.id] = *spot;
        ASSERT_EQ(fillFrame(p, {}, spots), 1);
        const ClipTransform& t = *p.clips[0].transform;
        // Where a point of the picture, as a share of its width, lands in the
        // frame, as a share of the frame's width.
        const double across = t.scale;  // the picture is this many frames wide
        const auto inFrame = [&](double u) { return 0.5 + t.x + (u - 0.5) * across; };
        if (!s.kept) {
            EXPECT_FALSE(spot) << "nothing sure to frame toward";
            EXPECT_EQ(t.x, 0);
            continue;
        }
        ASSERT_TRUE(spot) << "the person is found";
        const double face = s.figures[*s.kept];
        const double left = inFrame((face - 0.75 * kFace) / kWidth), right = inFrame((face + 0.75 * kFace) / kWidth);
        EXPECT_GE(left, 0) << "spot " << spot->first;
        EXPECT_LE(right, 1) << "spot " << spot->first;
    }
}

// Stills made with ffmpeg, framed again as a phone's portrait frame: a
// backdrop that darkens off one edge, a sky, the ground, a line of writing,
// a test card, grain or a word written on the picture is no subject, so the
// frame stays on the picture's middle (or on what sits there, or on the one
// thing that stands out beside the word); one bright thing to one side of a
// plain wall is framed toward.
TEST_F(PortraitFrame, AStillIsNotPushedAsideByItsBackdrop) {
    // A light backdrop darkening to navy over its right third, as a sky or a
    // studio sweep does.
    const QString darkRight =
        "geq=r='if(lt(X,W*0.55),127,127-95*(X-W*0.55)/(W*0.45))':g='if(lt(X,W*0.55),160,160-115*(X-W*0.55)/(W*0.45))'"
        ":b='if(lt(X,W*0.55),208,208-110*(X-W*0.55)/(W*0.45))'";
    const QString darkTop = "geq=r='30+100*Y/H':g='40+120*Y/H':b='90+120*Y/H'";
    const QString car = "drawbox=x=187:y=166:w=266:h=87:color=0x8b0000:t=fill,"
                        "drawbox=x=213:y=240:w=40:h=40:color=black:t=fill,drawbox=x=386:y=240:w=40:h=40:color=black:t=fill";
    struct Still {
        const char* name;
        QString source;  // a lavfi source
        QString filter;
        // Where across the picture the frame's middle must fall.
        double framedAt;
    };
    const Still stills[] = {
        {"a car before a backdrop darkening off the right edge", "color=c=white:s=640x360", darkRight + "," + car, 0.5},
        {"a backdrop darkening off the right edge, nothing on it", "color=c=white:s=640x360", darkRight, 0.5},
        {"a sky darkening toward the top over a car", "color=c=white:s=640x360", darkTop + "," + car, 0.5},
        {"a dark band down the left edge", "color=c=0xc8c8c0:s=640x360", "drawbox=x=0:y=0:w=150:h=360:color=0x202020:t=fill",
         0.5},
        {"a path under a plain sky, its name written in the corner", "color=c=0xffffb0:s=640x360",
         "drawbox=x=0:y=268:w=640:h=92:color=0xe0cc90:t=fill,"
         "drawtext=text='Sunny towpath':x=20:y=18:fontsize=22:fontcolor=0x204010",
         0.5},
        {"the test card", "testsrc2=s=640x360", "null", 0.5},
        {"grain all over", "color=c=gray:s=640x360", "noise=alls=90:allf=u", 0.5},
        {"a bright ball right of centre on a plain wall", "color=c=0x506070:s=640x360",
         "drawbox=x=440:y=140:w=80:h=80:color=0xffd020:t=fill", 480.0 / 640},
        {"a car before a darkening backdrop, a line of writing over it to the right", "color=c=white:s=640x360",
         darkRight + "," + car + ",drawtext=text='BEST IN SHOW':x=221:y=58:fontsize=38:fontcolor=0xffd700", 0.5},
        {"a short word right of centre on a plain wall", "color=c=0x506070:s=640x360",
         "drawtext=text='SHOW':x=400:y=120:fontsize=72:fontcolor=0xffd020", 0.5},
        {"a short word right of centre, a box standing left of centre", "color=c=0x506070:s=640x360",
         "drawbox=x=150:y=150:w=100:h=110:color=0xe04020:t=fill,"
         "drawtext=text='SALE':x=400:y=60:fontsize=72:fontcolor=0xffd020",
         200.0 / 640},
    };
    int n = 0;
    for (const Still& s : stills) {
        SCOPED_TRACE(s.name);
        const QString still = temp.file(QString("still%1.png").arg(n++));
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", s.source, "-vf", s.filter, "-frames:v", "1", still}));
        const auto spot = analysis::subjectOf(still, MediaKind::image, 0);

        Project p;
        p.width = 1080;
        p.height = 1920;
        MediaAsset a = planning_test::asset("still", MediaKind::image, 4);
        a.width = kWidth;
        a.height = kHeight;
        p.assets.push_back(a);
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::image, .assetID = a.id, .duration = 4});
        SubjectSpots spots;
        if (spot) spots[a.id] = *spot;
        ASSERT_EQ(fillFrame(p, {}, spots), 1);
        const ClipTransform& t = *p.clips[0].transform;
        // The share of the picture's width at the frame's middle.
        const double middle = 0.5 - t.x / t.scale;
        EXPECT_NEAR(middle, s.framedAt, 0.04) << "spot " << (spot ? spot->first : -1.0);
    }
}

}  // namespace
}  // namespace qf::test
