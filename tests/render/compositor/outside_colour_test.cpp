// Colour that must agree with other programs: ".cube" files applied to
// pictures ffmpeg made, compared with ffmpeg's own lut3d filter, and sources
// in other encodings (HLG, PQ, BT.601, full range) compared with ffmpeg's
// conversion of the same file to Rec. 709.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <QFile>
#include <QImage>

#include "composition_fixture.h"
#include "compositor_fixture.h"
#include "render/compositor/timeline_renderer.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::MediaFixtures;

// Per-channel mean and largest difference between two pictures, in 8-bit code values.
struct Difference {
    std::array<double, 3> mean{};
    std::array<int, 3> most{};
    double offShare = 0;  // share of pixels with a channel more than 3 off
    double worstMean() const { return *std::max_element(mean.begin(), mean.end()); }
    int worst() const { return *std::max_element(most.begin(), most.end()); }
};

Difference compare(const image::Frame& ours, const QImage& theirs, int margin = 0) {
    Difference d;
    EXPECT_EQ(ours.width(), theirs.width());
    EXPECT_EQ(ours.height(), theirs.height());
    if (ours.width() != theirs.width() || ours.height() != theirs.height()) return {{999, 999, 999}, {255, 255, 255}};
    long long count = 0;
    for (int y = margin; y < ours.height() - margin; ++y)
        for (int x = margin; x < ours.width() - margin; ++x, ++count) {
            const auto a = test::pixel(ours, x, y);
            const QRgb b = theirs.pixel(x, y);
            const int other[3] = {qRed(b), qGreen(b), qBlue(b)};
            bool off = false;
            for (int i = 0; i < 3; ++i) {
                const int e = std::abs(a[i] - other[i]);
                d.mean[i] += e;
                d.most[i] = std::max(d.most[i], e);
                off = off || e > 3;
            }
            d.offShare += off;
        }
    for (double& m : d.mean) m /= std::max<long long>(count, 1);
    d.offShare /= std::max<long long>(count, 1);
    return d;
}

std::string describe(const Difference& d) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "mean %.2f/%.2f/%.2f max %d/%d/%d, %.2f %% more than 3 off", d.mean[0], d.mean[1],
                  d.mean[2], d.most[0], d.most[1], d.most[2], 100 * d.offShare);
    return buf;
}

// The first frame of a movie as the editor shows it: one clip filling a
// sequence of the movie's own size, with an optional grade.
std::optional<image::Frame> shown(const QString& movie, std::optional<ColorGrade> grade = std::nullopt,
                                  std::optional<std::string> inputColor = std::nullopt,
                                  std::optional<ClipMask> mask = std::nullopt) {
    test::OpenedMedia media;
    const MediaAsset asset = media.open(movie);
    if (asset.width <= 0) return std::nullopt;
    media.project.width = asset.width;
    media.project.height = asset.height;
    media.project.fps = 25;
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    Clip clip{.trackID = v1, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 0.5, .sourceStart = 0};
    clip.grade = grade;
    clip.inputColor = inputColor;
    clip.mask = mask;
    media.project.clips = std::vector<Clip>{clip};
    auto built = CompositionBuilder::build(media.project, media.inputs(), QSizeF(asset.width, asset.height), true, false,
                                           std::nullopt, false, false);
    if (!built) return std::nullopt;
    TimelineRenderer renderer(std::move(*built));
    auto frame = renderer.frame(0);
    if (!frame) return std::nullopt;
    EXPECT_EQ(frame->color, av::ColorTags::rec709());
    return frame->frame;
}

// What ffmpeg makes of the first frame of a file with these filters, as 8-bit RGB.
QImage ffmpegPicture(const QString& input, const QString& filters, const QString& out) {
    QString log;
    const bool ok = test::runFfmpeg({"-i", input, "-frames:v", "1", "-vf", filters + ",format=rgb24", out}, &log);
    EXPECT_TRUE(ok) << log.toStdString();
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// A curved look that mixes the channels, so a wrong row order, a wrong
// domain or a wrong interpolation shows.
std::array<double, 3> curvedLook(double r, double g, double b) {
    const auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {c(std::pow(r, 0.8) * 0.9 + 0.08 * g), c(0.1 * r + std::pow(g, 1.1) * 0.85 + 0.05 * b),
            c(0.2 * (1 - r) + std::pow(b, 1.3) * 0.8)};
}

// The size³ rows of the look, red fastest, in a printf form with a line end.
std::string lookRows(int n, const char* form = "%.6f %.6f %.6f", const char* eol = "\n", double lo = 0, double hi = 1) {
    std::string out;
    char buf[128];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const auto at = [&](int i) { return std::clamp(lo + (hi - lo) * i / (n - 1), 0.0, 1.0); };
                const auto v = curvedLook(at(r), at(g), at(b));
                std::snprintf(buf, sizeof buf, form, v[0], v[1], v[2]);
                out += buf;
                out += eol;
            }
    return out;
}

std::string withoutFinalLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// ffmpeg's gradients pick their colours at random unless they are given (its
// seed fixes only the line they run along): these are given.
const QString kGradients = "gradients=s=320x180:r=25:n=4:c0=0x2a7fc1:c1=0xd2691e:c2=0x3cb371:c3=0x8b3a8b:x0=0:y0=0:x1=319:y1=179";

QString pngMovie(const QString& name, const QString& source) {
    return MediaFixtures::shared().make(name, {"-f", "lavfi", "-i", source, "-frames:v", "13", "-r", "25", "-c:v", "png",
                                               "-pix_fmt", "rgb24"});
}

TEST(OutsideColour, CubeFilesAgreeWithFfmpegsLut3d) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"size 17", "TITLE \"Seventeen\"\nLUT_3D_SIZE 17\n" + lookRows(17)},
        {"size 33, grading program header", "# Made by hand\n# two comments\n\nTITLE \"Grade\"\n\nLUT_3D_SIZE 33\n"
                                            "DOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n\n" + lookRows(33)},
        {"size 65", "LUT_3D_SIZE 65\n" + lookRows(65)},
        {"CRLF, tabs, trailing spaces, no final line end",
         withoutFinalLineEnd("TITLE \"crlf\"\r\nLUT_3D_SIZE\t33\r\n" + lookRows(33, "%.6f\t%.6f\t%.6f   ", "\r\n"))},
        {"camera maker's input range line", "# Camera\nTITLE \"Camera\"\nLUT_3D_INPUT_RANGE 0.0 1.0\nLUT_3D_SIZE 33\n" +
                                                lookRows(33, "  %.6e %.6e %.6e")},
    };
    const QString pictures[] = {pngMovie("lut-testsrc2.mov", "testsrc2=s=320x180:r=25"),
                                pngMovie("lut-bars.mov", "smptehdbars=s=320x180:r=25"),
                                pngMovie("lut-gradients.mov", kGradients)};
    int index = 0;
    for (const Case& c : cases) {
        const std::string& text = c.text;
        const QString cube = dir.file(QString("look%1.cube").arg(index++));
        test::writeFile(cube, QByteArray::fromStdString(text));
        for (const QString& movie : pictures) {
            ColorGrade grade;
            grade.look = cube.toStdString();
            const auto ours = shown(movie, grade);
            ASSERT_TRUE(ours) << c.what;
            for (const char* interp : {"trilinear", "tetrahedral"}) {
                const QImage theirs = ffmpegPicture(movie, QString("lut3d=file=%1:interp=%2").arg(cube, interp),
                                                    dir.file(QString("ref%1-%2.png").arg(index).arg(interp)));
                // The file's table is looked up trilinearly into the grade's
                // 32-point cube, itself applied trilinearly: within a code
                // value or two of either of ffmpeg's interpolations.
                const Difference d = compare(*ours, theirs);
                EXPECT_LE(d.worstMean(), 1.0) << c.what << " on " << movie.toStdString() << " " << interp << ": " << describe(d);
                EXPECT_LE(d.worst(), 2) << c.what << " on " << movie.toStdString() << " " << interp << ": " << describe(d);
            }
        }
    }
}


// The grade's colour as a colourist reads its controls, worked out here from
// their definitions: gain in stops, creative warm/cool and green/magenta
// shifts, wheel and level offsets weighted by the tone of the pixel, contrast
// about mid grey, saturation about Rec. 709 luma.
using Colour = std::array<double, 3>;

struct Recipe {
    double exposure = 0, contrast = 0, saturation = 0, temperature = 0, tint = 0;
    std::array<double, 3> shadows{}, midtones{}, highlights{};
    std::function<Colour(Colour)> custom = nullptr;  // a look made by its own steps instead
};

double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// The building blocks of the looks made by their own steps.
Colour saturationMix(Colour c, double k) {
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    for (double& v : c) v = clamp01(y + k * (v - y));
    return c;
}

Colour softCurve(Colour c, double k) {
    for (double& v : c) {
        v = clamp01(v);
        v = clamp01(v + 2 * k * (v * v * (3 - 2 * v) - v));
    }
    return c;
}

Colour toneSplit(Colour c, const Colour& shadow, const Colour& highlight) {
    const double y = clamp01(0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]);
    for (int i = 0; i < 3; ++i) c[i] = clamp01(clamp01(c[i] + (1 - y) * (1 - y) * shadow[i]) + y * y * highlight[i]);
    return c;
}

Colour bleachBypass(Colour c) {
    for (double& v : c) v = clamp01(v);
    c = softCurve(saturationMix(c, 0.42), 0.42);
    return {clamp01(c[0] - 0.01), clamp01(c[1]), clamp01(c[2] + 0.008)};
}

Colour pastel(Colour c) {
    for (double& v : c) v = std::pow(clamp01(v), 0.8);
    c = softCurve(c, -0.36);
    for (double& v : c) v = v * 0.86 + 0.14;
    return saturationMix(toneSplit(c, {0.03, 0, 0.05}, {0.01, 0, 0.012}), 0.8);
}

std::array<double, 3> puck(double x, double y) {
    const double d = std::hypot(x, y), m = 0.22 * std::min(d, 1.0);
    if (!(m > 0)) return {0, 0, 0};
    const double a = std::atan2(y, x), third = 2 * M_PI / 3;
    return {m * std::cos(a), m * std::cos(a - third), m * std::cos(a + third)};
}

std::array<double, 3> zone(double x, double y, double level) {
    auto o = puck(x, y);
    for (double& v : o) v += std::clamp(level, -100.0, 100.0) / 100 * 0.2;
    return o;
}

std::array<double, 3> toned(const Recipe& k, std::array<double, 3> c) {
    const double gain = std::pow(2.0, k.exposure), warm = k.temperature / 50 * 0.12, magenta = k.tint / 50 * 0.1;
    c = {c[0] * gain + warm, c[1] * gain - magenta, c[2] * gain - warm};
    const double y = std::clamp(0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2], 0.0, 1.0);
    const double f = k.contrast / 50 * 0.6 + 1;
    for (int i = 0; i < 3; ++i)
        c[i] = f * (c[i] + k.highlights[i] * y + k.shadows[i] * (1 - y) + k.midtones[i] * 4 * y * (1 - y) - 0.5) + 0.5;
    const double y3 = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2], s = k.saturation / 100 + 1;
    for (double& v : c) v = y3 + s * (v - y3);
    return c;
}

// A grade from a look recipe (mixed by `mix`) and the grade's own recipe, per pixel, clamped at the end.
std::array<double, 3> graded(const std::optional<Recipe>& look, double mix, const Recipe& own, std::array<double, 3> c) {
    if (look && mix > 0) {
        const auto l = look->custom ? look->custom(c) : toned(*look, c);
        for (int i = 0; i < 3; ++i) c[i] += mix * (l[i] - c[i]);
    }
    c = toned(own, c);
    for (double& v : c) v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    return c;
}

// The picture ffmpeg decoded, graded here pixel by pixel as 8-bit RGB.
QImage gradedHere(QImage picture, const std::optional<Recipe>& look, double mix, const Recipe& own) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const auto c = graded(look, mix, own, {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0});
            picture.setPixel(x, y, qRgb(int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255))));
        }
    return picture;
}

// The same grade as it reaches pictures: worked out here at the 32 × 32 × 32
// points of a cube, and each pixel of ffmpeg's decoding blended trilinearly
// between the eight points around it.
QImage gradedThroughCube(QImage picture, const std::optional<Recipe>& look, double mix, const Recipe& own) {
    constexpr int n = 32;
    std::vector<Colour> cube(n * n * n);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                cube[r + n * (g + n * b)] = graded(look, mix, own, {r / double(n - 1), g / double(n - 1), b / double(n - 1)});
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const double c[3] = {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0};
            int lo[3];
            double t[3];
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(n - 2, int(c[i] * (n - 1)));
                t[i] = c[i] * (n - 1) - lo[i];
            }
            Colour out{};
            for (int corner = 0; corner < 8; ++corner) {
                const int d[3] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1};
                double w = 1;
                for (int i = 0; i < 3; ++i) w *= d[i] ? t[i] : 1 - t[i];
                const Colour& v = cube[(lo[0] + d[0]) + n * ((lo[1] + d[1]) + n * (lo[2] + d[2]))];
                for (int i = 0; i < 3; ++i) out[i] += w * v[i];
            }
            picture.setPixel(x, y, qRgb(int(std::lround(out[0] * 255)), int(std::lround(out[1] * 255)), int(std::lround(out[2] * 255))));
        }
    return picture;
}

ColorGrade made(const std::function<void(ColorGrade&)>& edit) {
    ColorGrade g;
    edit(g);
    return g;
}

// Each grade control on pictures ffmpeg made, against the same control worked
// out here on ffmpeg's decoding of the same picture. The grade is applied
// through a 32-point cube, so a tone curve with a bend (a clamp inside a cube
// cell) may land a few code values away next to the bend; everywhere else it
// is within a code value. Worked out here through a cube of the same points,
// every pixel is within a code value, bends and far ends included.
TEST(OutsideColour, GradeControlsFollowTheirDefinitionsOnFfmpegPictures) {
    test::TempDir dir;
    const Recipe mono{.contrast = 14, .saturation = -100};
    const Recipe tealOrange{.contrast = 12, .saturation = 10, .shadows = {-0.05, 0.01, 0.05}, .highlights = {0.06, 0.01, -0.05}};
    struct Case {
        const char* what;
        ColorGrade grade;
        Recipe own;
        std::optional<Recipe> look = std::nullopt;
        double mix = 0;
        double mean = 1.0;  // largest mean difference per channel
        double share = 0.01;  // share of pixels allowed more than 3 off
    };
    const Case cases[] = {
        {"exposure +0.5", made([](ColorGrade& g) { g.exposure = 0.5; }), {.exposure = 0.5}},
        {"exposure -1.5", made([](ColorGrade& g) { g.exposure = -1.5; }), {.exposure = -1.5}},
        {"contrast +30", made([](ColorGrade& g) { g.contrast = 30; }), {.contrast = 30}},
        {"contrast -50", made([](ColorGrade& g) { g.contrast = -50; }), {.contrast = -50}},
        {"saturation -60", made([](ColorGrade& g) { g.saturation = -60; }), {.saturation = -60}},
        {"saturation +60", made([](ColorGrade& g) { g.saturation = 60; }), {.saturation = 60}},
        {"old temperature and tint", made([](ColorGrade& g) { g.temperature = 25; g.tint = -20; }), {.temperature = 25, .tint = -20}},
        {"shadows wheel and highlights level",
         made([](ColorGrade& g) { g.shadows = {0.5, 0.3}; g.highlightsLevel = -40; }),
         {.shadows = zone(0.5, 0.3, 0), .highlights = zone(0, 0, -40)}},
        {"midtones wheel at the rim and midtones level",
         made([](ColorGrade& g) { g.midtones = {-0.71, 0.71}; g.midtonesLevel = 30; }),
         {.midtones = zone(-0.71, 0.71, 30)}},
        {"Mono", made([](ColorGrade& g) { g.look = "Mono"; }), {}, mono, 1},
        {"Bleach bypass at half", made([](ColorGrade& g) {
             g.look = "Bleach bypass";
             g.lookIntensity = 0.5;
         }),
         {}, Recipe{.custom = bleachBypass}, 0.5},
        {"Pastel with contrast", made([](ColorGrade& g) {
             g.look = "Pastel";
             g.contrast = 10;
         }),
         {.contrast = 10}, Recipe{.custom = pastel}, 1},
        {"Teal and orange at 60 % with exposure", made([](ColorGrade& g) { g.look = "Teal and orange"; g.lookIntensity = 0.6; g.exposure = 0.25; }),
         {.exposure = 0.25}, tealOrange, 0.6},
        // Every control at its far end: bent curves, so only the means are held.
        {"every slider at its far end",
         made([](ColorGrade& g) {
             g.exposure = 2;
             g.contrast = 50;
             g.saturation = 100;
             g.shadows = {2, 0};
             g.midtones = {0, -2};
             g.highlights = {-1, 1};
             g.shadowsLevel = 100;
             g.midtonesLevel = -100;
             g.highlightsLevel = 100;
         }),
         {.exposure = 2, .contrast = 50, .saturation = 100, .shadows = zone(2, 0, 100), .midtones = zone(0, -2, -100),
          .highlights = zone(-1, 1, 100)},
         std::nullopt, 0, 1.5, 1.0},
        {"exposure +2", made([](ColorGrade& g) { g.exposure = 2; }), {.exposure = 2}, std::nullopt, 0, 1.5, 1.0},
        {"exposure -2", made([](ColorGrade& g) { g.exposure = -2; }), {.exposure = -2}},
        {"contrast +50", made([](ColorGrade& g) { g.contrast = 50; }), {.contrast = 50}, std::nullopt, 0, 1.5, 1.0},
        {"saturation -100", made([](ColorGrade& g) { g.saturation = -100; }), {.saturation = -100}},
        {"saturation +100", made([](ColorGrade& g) { g.saturation = 100; }), {.saturation = 100}, std::nullopt, 0, 1.5, 1.0},
        {"highlights wheel at the rim and shadows level -100",
         made([](ColorGrade& g) { g.highlights = {0, -1}; g.shadowsLevel = -100; }),
         {.shadows = zone(0, 0, -100), .highlights = zone(0, -1, 0)}, std::nullopt, 0, 1.5, 1.0},
        {"every slider at its other far end",
         made([](ColorGrade& g) {
             g.exposure = -2;
             g.contrast = -50;
             g.saturation = -100;
             g.shadows = {-1, 0};
             g.midtones = {0, 1};
             g.highlights = {1, -1};
             g.shadowsLevel = -100;
             g.midtonesLevel = 100;
             g.highlightsLevel = -100;
         }),
         {.exposure = -2, .contrast = -50, .saturation = -100, .shadows = zone(-1, 0, -100), .midtones = zone(0, 1, 100),
          .highlights = zone(1, -1, -100)},
         std::nullopt, 0, 1.5, 1.0},
        {"levels beyond their range are held at ±100",
         made([](ColorGrade& g) { g.shadowsLevel = 400; g.highlightsLevel = -250; }), {.shadows = zone(0, 0, 100), .highlights = zone(0, 0, -100)}},
    };
    const QString pictures[] = {pngMovie("lut-testsrc2.mov", "testsrc2=s=320x180:r=25"),
                                pngMovie("lut-bars.mov", "smptehdbars=s=320x180:r=25"),
                                pngMovie("lut-gradients.mov", kGradients)};
    int index = 0;
    for (const QString& movie : pictures) {
        const QImage decoded = ffmpegPicture(movie, "null", dir.file(QString("plain%1.png").arg(index++)));
        // A neutral grade leaves the picture as ffmpeg decodes it.
        for (const ColorGrade& neutral : {ColorGrade{}, made([](ColorGrade& g) { g.lookIntensity = 0.3; }),
                                          made([](ColorGrade& g) { g.exposure = 1; g.off = true; })}) {
            const auto ours = shown(movie, neutral);
            ASSERT_TRUE(ours);
            const Difference d = compare(*ours, decoded);
            EXPECT_LE(d.worst(), 1) << movie.toStdString() << ": " << describe(d);
        }
        for (const Case& c : cases) {
            const auto ours = shown(movie, c.grade);
            ASSERT_TRUE(ours) << c.what;
            for (int y = 0; y < ours->height(); y += 7)
                for (int x = 0; x < ours->width(); x += 7) ASSERT_EQ(test::pixel(*ours, x, y)[3], 255) << c.what;
            const Difference d = compare(*ours, gradedHere(decoded, c.look, c.mix, c.own));
            EXPECT_LE(d.worstMean(), c.mean) << c.what << " on " << movie.toStdString() << ": " << describe(d);
            EXPECT_LE(d.offShare, c.share) << c.what << " on " << movie.toStdString() << ": " << describe(d);
            const Difference cubed = compare(*ours, gradedThroughCube(decoded, c.look, c.mix, c.own));
            EXPECT_LE(cubed.worst(), 1) << c.what << " on " << movie.toStdString() << " through a cube: " << describe(cubed);
        }
    }
}

// A colour-only shape mask limits the grade to the shape: inside it the
// picture is graded as without a mask, outside it stays as ffmpeg decodes it,
// and inverting the mask swaps the two. A cut-out mask shows nothing outside.
TEST(OutsideColour, AColourOnlyMaskGradesInsideTheShapeOnly) {
    test::TempDir dir;
    const QString movie = pngMovie("lut-testsrc2.mov", "testsrc2=s=320x180:r=25");
    const QImage decoded = ffmpegPicture(movie, "null", dir.file("plain.png"));
    ColorGrade grade;
    grade.exposure = 0.8;
    grade.saturation = -40;
    const QImage graded = gradedHere(decoded, std::nullopt, 0, {.exposure = 0.8, .saturation = -40});
    ClipMask mask;
    mask.x = 0.5, mask.y = 0.5, mask.width = 0.5, mask.height = 0.5;
    mask.feather = 0, mask.corners = 0;
    mask.colorOnly = true;
    // Inside: the middle 120 × 60; outside: a band 20 px wide along the picture's edges.
    const auto inside = [](int x, int y) { return x >= 100 && x < 220 && y >= 60 && y < 120; };
    const auto outside = [](int x, int y) { return x < 20 || x >= 300 || y < 20 || y >= 160; };
    const auto worst = [&](const image::Frame& ours, const QImage& theirs, auto where) {
        int most = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                if (!where(x, y)) continue;
                const auto a = test::pixel(ours, x, y);
                const QRgb b = theirs.pixel(x, y);
                most = std::max({most, std::abs(a[0] - qRed(b)), std::abs(a[1] - qGreen(b)), std::abs(a[2] - qBlue(b))});
            }
        return most;
    };
    const auto masked = shown(movie, grade, std::nullopt, mask);
    ASSERT_TRUE(masked);
    EXPECT_LE(worst(*masked, graded, inside), 3);
    EXPECT_LE(worst(*masked, decoded, outside), 1);
    EXPECT_GT(worst(*masked, decoded, inside), 20) << "the grade shows inside";

    mask.keepOutside = true;
    const auto inverted = shown(movie, grade, std::nullopt, mask);
    ASSERT_TRUE(inverted);
    EXPECT_LE(worst(*inverted, decoded, inside), 1);
    EXPECT_LE(worst(*inverted, graded, outside), 3);

    // Without a grade a colour-only mask changes nothing.
    mask.keepOutside = false;
    const auto alone = shown(movie, std::nullopt, std::nullopt, mask);
    ASSERT_TRUE(alone);
    EXPECT_LE(compare(*alone, decoded).worst(), 1);

    // Cut out: the graded picture inside, nothing (black over the empty canvas) outside.
    mask.colorOnly.reset();
    const auto cut = shown(movie, grade, std::nullopt, mask);
    ASSERT_TRUE(cut);
    EXPECT_LE(worst(*cut, graded, inside), 3);
    for (int y : {5, 170})
        for (int x : {5, 160, 315}) {
            const auto px = test::pixel(*cut, x, y);
            EXPECT_LE(std::max({px[0], px[1], px[2]}), 1) << x << "," << y;
        }
}

// A movie ffmpeg encodes from one of its test pictures with these filters and
// encoder arguments.
QString encoded(const QString& name, const QString& source, const QString& filters, const QStringList& encoder) {
    return MediaFixtures::shared().make(name, QStringList{"-f", "lavfi", "-i", source, "-frames:v", "5", "-vf", filters} + encoder);
}

TEST(OutsideColour, SourcesShowAsFfmpegConvertsThemToRec709) {
    test::TempDir dir;
    const QStringList x264{"-c:v", "libx264", "-crf", "1"};
    // Black to a light grey below the highlight roll-off, across the picture:
    // every tone of an HDR source below its highlights.
    const QString kRamp = "gradients=s=640x360:r=25:c0=black:c1=0xd0d0d0:x0=0:y0=0:x1=639:y1=0:nb_colors=2";
    const QStringList x265{"-c:v", "libx265", "-x265-params", "log-level=none:lossless=1", "-tag:v", "hvc1"};
    struct Case {
        const char* what;
        QString movie;
        QString reference;  // ffmpeg's filters from the file to Rec. 709 RGB
    };
    const Case cases[] = {
        {"BT.601 tagged SD", encoded("sd601.mp4", "smptebars=s=720x480:r=25", "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p",
                                     x264 + QStringList{"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"}),
         "scale=in_color_matrix=bt601:in_range=tv"},
        {"untagged SD", encoded("sd-untagged.mp4", "smptebars=s=720x480:r=25", "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", x264),
         "scale=in_color_matrix=bt601:in_range=tv"},
        {"BT.709 tagged SD", encoded("sd709.mp4", "smptebars=s=720x480:r=25", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                     x264 + QStringList{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"}),
         "scale=in_color_matrix=bt709:in_range=tv"},
        {"untagged HD", encoded("hd-untagged.mp4", "smptehdbars=s=1280x720:r=25", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", x264),
         "scale=in_color_matrix=bt709:in_range=tv"},
        {"full range BT.709 (yuvj420p)", encoded("full709.mp4", "smptehdbars=s=1280x720:r=25", "scale=out_color_matrix=bt709:out_range=pc,format=yuvj420p",
                                     x264 + QStringList{"-colorspace", "bt709", "-color_range", "pc"}),
         "scale=in_color_matrix=bt709:in_range=pc"},
        {"full range SD Motion JPEG", encoded("sd-mjpeg.avi", "smptebars=s=640x480:r=25", "scale=out_color_matrix=bt601:out_range=pc,format=yuvj420p",
                                     {"-c:v", "mjpeg", "-q:v", "1"}),
         "scale=in_color_matrix=bt601:in_range=pc"},
        {"full range 10-bit HEVC BT.709", encoded("full709-10.mp4", "smptehdbars=s=1280x720:r=25", "scale=out_color_matrix=bt709:out_range=pc,format=yuv420p10le",
                                     x265 + QStringList{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "pc"}),
         "scale=in_color_matrix=bt709:in_range=pc"},
        {"BT.601 4:2:2 ProRes", encoded("sd601-prores.mov", "smptebars=s=720x480:r=25", "scale=out_color_matrix=bt601:out_range=tv,format=yuv422p10le",
                                     {"-c:v", "prores_ks", "-profile:v", "3", "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "bt709"}),
         "scale=in_color_matrix=bt601:in_range=tv"},
        {"HLG grey ramp", encoded("ramp-hlg.mp4", kRamp,
                        "zscale=tin=bt709:min=bt709:pin=bt709:rin=limited:t=arib-std-b67:m=2020_ncl:p=2020:r=limited:npl=203,format=yuv420p10le",
                        x265 + QStringList{"-colorspace", "bt2020nc", "-color_primaries", "bt2020", "-color_trc", "arib-std-b67"}),
         "zscale=tin=arib-std-b67:min=2020_ncl:pin=2020:rin=limited:t=bt709:m=bt709:p=bt709:r=full:npl=203"},
        {"PQ grey ramp", encoded("ramp-pq.mp4", kRamp,
                       "zscale=tin=bt709:min=bt709:pin=bt709:rin=limited:t=smpte2084:m=2020_ncl:p=2020:r=limited:npl=203,format=yuv420p10le",
                       x265 + QStringList{"-colorspace", "bt2020nc", "-color_primaries", "bt2020", "-color_trc", "smpte2084"}),
         "zscale=tin=smpte2084:min=2020_ncl:pin=2020:rin=limited:t=bt709:m=bt709:p=bt709:r=full:npl=203"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const auto ours = shown(c.movie);
        ASSERT_TRUE(ours) << c.what;
        const QImage theirs = ffmpegPicture(c.movie, c.reference, dir.file(QString("ref%1.png").arg(index++)));
        // Flat areas land within a code value or two; only pixels beside
        // sharp colour edges, where chroma is filled in differently, may be
        // further off.
        const Difference d = compare(*ours, theirs, 4);
        EXPECT_LE(d.worstMean(), 1.5) << c.what << ": " << describe(d);
        EXPECT_LE(d.offShare, 0.02) << c.what << ": " << describe(d);
    }
}

}  // namespace
}  // namespace qf
