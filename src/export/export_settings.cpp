/*
 * Turns export choices into concrete figures: the cropped project, the frame size, the bit rates,
 * the key frame spacing and the file extension. A preset is an enum value that indexes a name
 * table and fills an ExportSettings for one project; the size and rate methods then work from
 * those settings, with videoBitrate taking a frame size such as renderSize gives. Constant tables
 * translate the enums to text and back. The last part paints a small badge for each preset and
 * keeps it in a cache behind a mutex, the only state here that goes on changing after it is built.
 */
#include "export/export_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qf {

namespace {

// Output sides are even and at least 2; halves round away from zero.
int even(double x) { return std::max(static_cast<int>(std::round(x / 2)) * 2, 2); }

// Bits per pixel and frame of each quality (H.264; HEVC takes 0.62 of it).
double qualityFactor(ExportSettings::Quality q) {
    switch (q) {
        case ExportSettings::Quality::master: return 0.36;
        case ExportSettings::Quality::high: return 0.2;
        case ExportSettings::Quality::web: return 0.085;
    }
    // Reached only by a value outside the enum, which then counts as high.
    return 0.2;
}
// ProRes is sized by this figure alone: videoBitrate applies neither the quality factor nor the 60
// fps cap to it.
constexpr double kProResBitsPerPixel = 3.54;
constexpr double kHevcShare = 0.62;
constexpr double kVerticalRatio = 16.0 / 9.0;

// Matches the whole text, case included, so "h.264" finds nothing in the codec table.
template <class E, std::size_t N>
std::optional<E> lookUp(const std::array<std::pair<E, const char*>, N>& table, const std::string& text) {
    for (const auto& [value, name] : table)
        if (text == name) return value;
    return std::nullopt;
}
// The reverse of lookUp; a value that has no row gives an empty string.
template <class E, std::size_t N>
std::string nameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    return {};
}

// Each of these four tables serves both directions, rawText and the matching ...Named function.
// Changing a text here therefore also means that the old text is no longer recognised.
constexpr std::array<std::pair<ExportSettings::Format, const char*>, 3> kFormats{
    {{ExportSettings::Format::mp4, "Video"}, {ExportSettings::Format::wav, "Audio"}, {ExportSettings::Format::fcpxml, "FCPXML"}}};
constexpr std::array<std::pair<ExportSettings::Codec, const char*>, 3> kCodecs{{{ExportSettings::Codec::h264, "H.264"},
                                                                                 {ExportSettings::Codec::hevc, "HEVC"},
                                                                                 {ExportSettings::Codec::proRes, "ProRes 422 HQ"}}};
constexpr std::array<std::pair<ExportSettings::Quality, const char*>, 3> kQualities{
    {{ExportSettings::Quality::master, "Master"}, {ExportSettings::Quality::high, "High"}, {ExportSettings::Quality::web, "Web"}}};
constexpr std::array<std::pair<ExportSettings::Shape, const char*>, 4> kShapes{{{ExportSettings::Shape::original, "original"},
                                                                                {ExportSettings::Shape::vertical, "vertical"},
                                                                                {ExportSettings::Shape::square, "square"},
                                                                                {ExportSettings::Shape::portrait, "portrait"}}};

struct PresetInfo {
    const char* raw;
    const char* title;
};
// Indexed by the preset's enum number: rawValue and title read row value_, and named turns a row
// number back into a value. The rows must stay in the enum's order, and a new preset needs its row
// at the same position.
constexpr std::array<PresetInfo, 12> kPresets{{
    {"h264_master", "H.264 Master"},
    {"h265_master", "H.265 Master"},
    {"prores_422_hq", "ProRes 422 HQ"},
    {"youtube_1080p", "YouTube 1080p"},
    {"youtube_1440p", "YouTube 1440p"},
    {"youtube_4k", "YouTube 4K"},
    {"vimeo_1080p", "Vimeo 1080p"},
    {"vimeo_4k", "Vimeo 4K"},
    {"tiktok_1080p", "TikTok 1080p"},
    {"tiktok_720p", "TikTok 720p"},
    {"final_cut_pro", "Final Cut Pro XML"},
    {"audio_only", "Audio Only"},
}};

// A preset height for a project: the short side of a portrait project's
// frame gets n pixels, since the height is the long side there.
int adapted(int n, const Project& p) {
    // Landscape and square projects take n as it is. A 1080 by 1920 project with n = 1080 gets
    // 1080 * 1920 / 1080 = 1920, which renderSize turns back into a frame 1080 wide. The max keeps
    // a zero width from dividing by zero.
    if (p.width >= p.height) return n;
    return static_cast<int>(std::round(static_cast<double>(n) * p.height / std::max(p.width, 1)));
}

}  // namespace

// Gives the part of the project to export. A missing in point counts as 0 and a missing out point
// as the project's end, so one point alone is enough to crop.
Project ExportSettings::output(const Project& project) const {
    if (!rangeOnly || (!project.inPoint && !project.outPoint)) return project;
    const double a = project.inPoint.value_or(0);
    const double b = project.outPoint ? *project.outPoint : project.duration();
    // The points may be set in either order; the earlier one becomes the start.
    const double start = std::min(a, b), end = std::max(a, b);
    // A range shorter than one frame, such as 0.03 s at 25 fps where a frame lasts 0.04 s, exports
    // the whole project instead of next to nothing.
    if (end - start < 1.0 / project.fps) return project;
    return project.cropped(Project::TimeSpan{start, end});
}

QSize ExportSettings::renderSize(const Project& project) const {
    const double w = project.width, h = project.height;
    if (shape == Shape::original) {
        // With the original shape, height is the real frame height and the width follows the
        // project's ratio: 1920 by 1080 at height 720 gives 1280 by 720.
        const double tall = height ? *height : h;
        return {even(tall * w / std::max(h, 1.0)), even(tall)};
    }
    // In the other shapes, height means the frame's width, which is the short side. Without it the
    // project's shorter side is used, so a 1920 by 1080 project gives 1080 by 1920 as vertical,
    // 1080 by 1080 as square and 1080 by 1350 as portrait.
    const double c = height ? *height : std::min(w, h);
    const double r = shape == Shape::vertical ? kVerticalRatio : shape == Shape::square ? 1.0 : 1.25;
    return {even(c), even(c * r)};
}

// Bits per second. For 1920 by 1080 at 30 fps in high quality, 2,073,600 pixels * 30 * 0.2 gives
// 12,441,600 for H.264, and 0.62 of that, 7,713,792, for HEVC. Frames beyond 60 per second add
// nothing to these two, so 120 fps gets the rate of 60.
long long ExportSettings::videoBitrate(QSize size, double fps) const {
    const double pixels = static_cast<double>(size.width()) * size.height();
    double rate = 0;
    if (codec == Codec::proRes)
        rate = pixels * fps * kProResBitsPerPixel;
    else
        rate = pixels * std::min(fps, 60.0) * qualityFactor(quality) * (codec == Codec::hevc ? kHevcShare : 1.0);
    // Sizes and rates of real projects stay far below this; anything else
    // is held at the largest rate rather than overflowing.
    constexpr double kLargest = 9.0e15;
    // The clamp must come before the cast, because converting a double that long long cannot hold
    // is undefined. A negative product becomes 0.
    return static_cast<long long>(std::clamp(rate, 0.0, kLargest));
}

// Bits per second, chosen by the quality alone; format and codec play no part.
int ExportSettings::audioBitrate() const {
    switch (quality) {
        case Quality::master: return 320000;
        case Quality::high: return 256000;
        case Quality::web: return 160000;
    }
    return 256000;
}

std::string ExportSettings::fileExtension() const {
    switch (format) {
        case Format::wav: return "wav";
        case Format::fcpxml: return "fcpxml";
        // The codec matters only for this format: ProRes goes into a .mov file, while wav and
        // fcpxml keep their extension whatever the codec is.
        case Format::mp4: return codec == Codec::proRes ? "mov" : "mp4";
    }
    return "mp4";
}

// Counted in frames, one key frame about every two seconds: 29.97 fps gives 59.94, rounded to 60.
// The lower bound keeps very small rates from giving an interval of 0.
int ExportSettings::keyFrameInterval(double fps) { return std::max(1, static_cast<int>(std::lround(2 * fps))); }

std::string rawText(ExportSettings::Format value) { return nameOf(kFormats, value); }
std::string rawText(ExportSettings::Codec value) { return nameOf(kCodecs, value); }
std::string rawText(ExportSettings::Quality value) { return nameOf(kQualities, value); }
std::string rawText(ExportSettings::Shape value) { return nameOf(kShapes, value); }
std::optional<ExportSettings::Format> formatNamed(const std::string& text) { return lookUp(kFormats, text); }
std::optional<ExportSettings::Codec> codecNamed(const std::string& text) { return lookUp(kCodecs, text); }
std::optional<ExportSettings::Quality> qualityNamed(const std::string& text) { return lookUp(kQualities, text); }
std::optional<ExportSettings::Shape> shapeNamed(const std::string& text) { return lookUp(kShapes, text); }

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. The list is written out by hand; a new preset has to be added here as well as in kPresets
// and groups.
const std::vector<ExportPreset>& ExportPreset::allCases() {
    static const std::vector<ExportPreset> all{h264Master, h265Master, proRes,    youtube1080, youtube1440, youtube2160,
                                               vimeo1080,  vimeo2160,  tiktok1080, tiktok720,  finalCut,    audioOnly};
    return all;
}

// Compares with the raw names, not the titles, and relies on row i of kPresets belonging to enum
// value i.
std::optional<ExportPreset> ExportPreset::named(const std::string& rawValue) {
    for (std::size_t i = 0; i < kPresets.size(); ++i)
        if (rawValue == kPresets[i].raw) return ExportPreset(static_cast<Value>(i));
    return std::nullopt;
}

std::string ExportPreset::rawValue() const { return kPresets[static_cast<std::size_t>(value_)].raw; }
std::string ExportPreset::title() const { return kPresets[static_cast<std::size_t>(value_)].title; }

// Starts from the default settings and changes only what the preset fixes. The project is needed
// just for the heights that depend on its orientation.
ExportSettings ExportPreset::settings(const Project& project) const {
    ExportSettings s;
    constexpr double kStreamingLoudness = -14;
    switch (value_) {
        case h264Master: s.quality = ExportSettings::Quality::master; break;
        case h265Master:
            s.codec = ExportSettings::Codec::hevc;
            s.quality = ExportSettings::Quality::master;
            break;
        case proRes:
            s.codec = ExportSettings::Codec::proRes;
            s.quality = ExportSettings::Quality::master;
            break;
        // These presets name the short side, so adapted raises the height for a portrait project:
        // 1080 stays 1080 for 1920 by 1080 but becomes 1920 for 1080 by 1920.
        case youtube1080: s.height = adapted(1080, project), s.loudness = kStreamingLoudness; break;
        case youtube1440: s.height = adapted(1440, project), s.loudness = kStreamingLoudness; break;
        case youtube2160: s.height = adapted(2160, project), s.loudness = kStreamingLoudness; break;
        case vimeo1080: s.height = adapted(1080, project); break;
        case vimeo2160: s.height = adapted(2160, project); break;
        case tiktok1080:
            // Not passed through adapted: with the vertical shape renderSize reads height as the
            // width, so 1080 already gives 1080 by 1920 for any project. Adapting it would enlarge
            // the frame of a portrait project.
            s.height = 1080, s.loudness = kStreamingLoudness;
            s.shape = ExportSettings::Shape::vertical;
            break;
        case tiktok720:
            s.height = 720, s.loudness = kStreamingLoudness;
            s.shape = ExportSettings::Shape::vertical;
            break;
        case finalCut: s.format = ExportSettings::Format::fcpxml; break;
        case audioOnly: s.format = ExportSettings::Format::wav; break;
    }
    return s;
}

// The presets in rows: a row with a title gathers several presets under it, and a row without one
// holds a single preset.
const std::vector<std::pair<std::optional<std::string>, std::vector<ExportPreset>>>& ExportPreset::groups() {
    static const std::vector<std::pair<std::optional<std::string>, std::vector<ExportPreset>>> rows{
        {std::nullopt, {h264Master}},
        {std::nullopt, {h265Master}},
        {std::nullopt, {proRes}},
        {"YouTube", {youtube1080, youtube1440, youtube2160}},
        {"Vimeo", {vimeo1080, vimeo2160}},
        {"TikTok", {tiktok1080, tiktok720}},
        {std::nullopt, {finalCut}},
        {std::nullopt, {audioOnly}},
    };
    return rows;
}

// ---- badges ---------------------------------------------------------------------------------

namespace {

struct Badge {
    const char* symbol;
    const char* label;  // empty: none
    // Written without an alpha byte. QColor built from a QRgb ignores alpha and is opaque, so the
    // colours still show.
    QRgb top, bottom;
};

// No preset stands for custom settings and gets the slider symbol. The symbol names must match
// those drawSymbol compares with.
Badge badgeOf(std::optional<ExportPreset> preset) {
    if (!preset) return {"slider.horizontal.3", "", 0x4A4D57, 0x2C2E36};
    switch (*preset) {
        case ExportPreset::h264Master: return {"play.fill", "264", 0x3E6E9E, 0x1E3F63};
        case ExportPreset::h265Master: return {"play.fill", "265", 0xB0345A, 0x6B1633};
        case ExportPreset::proRes: return {"play.fill", "422", 0x5C5F6B, 0x24262D};
        case ExportPreset::youtube1080:
        case ExportPreset::youtube1440:
        case ExportPreset::youtube2160: return {"play.fill", "", 0xF0424B, 0xD3222C};
        case ExportPreset::vimeo1080:
        case ExportPreset::vimeo2160: return {"play.rectangle", "", 0x35C4F2, 0x129BD0};
        case ExportPreset::tiktok1080:
        case ExportPreset::tiktok720: return {"music.note", "", 0x2B2B2E, 0x0B0B0C};
        case ExportPreset::finalCut: return {"movieclapper.fill", "", 0x9A4BD8, 0x5B2296};
        case ExportPreset::audioOnly: return {"waveform", "", 0x5FA24D, 0x3A7430};
    }
    return {"film", "", 0x4A4D57, 0x2C2E36};
}

// Our own small drawings of the badge symbols, `size` points tall, centred on `c`.
void drawSymbol(QPainter& p, const std::string& symbol, QPointF c, double size) {
    // All offsets below are shares of the size around the centre, with y growing downwards, so
    // minus 0.5 * h is the top edge.
    const double h = size, w = size;
    // Every branch leaves the painter with no pen and a white brush. Text is drawn with the pen,
    // which is why drawBadge sets it again before the label.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath path;
    if (symbol == "play.fill") {
        path.moveTo(c.x() - 0.4 * w, c.y() - 0.5 * h);
        path.lineTo(c.x() + 0.5 * w, c.y());
        path.lineTo(c.x() - 0.4 * w, c.y() + 0.5 * h);
        path.closeSubpath();
        p.drawPath(path);
    } else if (symbol == "play.rectangle") {
        // The frame is an outline, so it needs a pen and no brush; both are put back afterwards so
        // that the triangle inside is filled without a stroke.
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(c.x() - 0.65 * w, c.y() - 0.45 * h, 1.3 * w, 0.9 * h), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        path.moveTo(c.x() - 0.2 * w, c.y() - 0.25 * h);
        path.lineTo(c.x() + 0.3 * w, c.y());
        path.lineTo(c.x() - 0.2 * w, c.y() + 0.25 * h);
        path.closeSubpath();
        p.drawPath(path);
    } else if (symbol == "music.note") {
        // The note's head, followed by its stem and the flag at the top of the stem.
        p.drawEllipse(QPointF(c.x() - 0.15 * w, c.y() + 0.3 * h), 0.22 * w, 0.17 * h);
        p.drawRect(QRectF(c.x() + 0.02 * w, c.y() - 0.5 * h, 0.12 * w, 0.8 * h));
        p.drawRect(QRectF(c.x() + 0.02 * w, c.y() - 0.5 * h, 0.4 * w, 0.14 * h));
    } else if (symbol == "movieclapper.fill") {
        // The board, then a slanted bar above it as the raised clapper.
        p.drawRect(QRectF(c.x() - 0.5 * w, c.y() - 0.1 * h, w, 0.6 * h));
        path.moveTo(c.x() - 0.5 * w, c.y() - 0.2 * h);
        path.lineTo(c.x() + 0.45 * w, c.y() - 0.5 * h);
        path.lineTo(c.x() + 0.5 * w, c.y() - 0.32 * h);
        path.lineTo(c.x() - 0.45 * w, c.y() - 0.05 * h);
        path.closeSubpath();
        p.drawPath(path);
    } else if (symbol == "waveform") {
        // Bar heights as shares of the symbol's height; each bar is centred vertically, 0.1 of the
        // width wide and 0.18 from the start of the previous one.
        const std::array<double, 7> bars{0.3, 0.6, 1.0, 0.7, 0.9, 0.5, 0.25};
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const double x = c.x() - 0.55 * w + static_cast<double>(i) * 0.18 * w;
            p.drawRoundedRect(QRectF(x, c.y() - 0.5 * bars[i] * h, 0.1 * w, bars[i] * h), 0.5, 0.5);
        }
    } else if (symbol == "slider.horizontal.3") {
        for (int i = 0; i < 3; ++i) {
            const double y = c.y() - 0.35 * h + i * 0.35 * h;
            p.drawRect(QRectF(c.x() - 0.55 * w, y - 0.05 * h, 1.1 * w, 0.1 * h));
            // The middle knob sits to the right and the outer two to the left.
            const double knob = c.x() + (i == 1 ? 0.25 : -0.2) * w;
            p.drawEllipse(QPointF(knob, y), 0.13 * w, 0.13 * h);
        }
    } else {  // "film"
        // Any name not matched above also ends here.
        p.drawRect(QRectF(c.x() - 0.4 * w, c.y() - 0.5 * h, 0.8 * w, h));
    }
}

QImage drawBadge(std::optional<ExportPreset> preset) {
    constexpr int kSide = 20;
    constexpr int kScale = 2;  // drawn at twice the size for sharp edges
    const Badge badge = badgeOf(preset);
    QImage image(kSide * kScale, kSide * kScale, QImage::Format_ARGB32_Premultiplied);
    // Has to be set before the painter is opened: it makes the 40 by 40 pixel image count as 20 by
    // 20 points, the units used by all the drawing below.
    image.setDevicePixelRatio(kScale);
    // A new QImage holds uninitialised pixels, and the corners outside the rounded box are never
    // painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, kSide - 1, kSide - 1);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(badge.top));
    fill.setColorAt(1, QColor(badge.bottom));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 5, 5);
    const bool labelled = badge.label[0] != '\0';
    // A label takes the lower part of the badge, so the symbol moves up from y = 10 to 6.5 and
    // shrinks from 10 to 8, covering about 2.5 to 10.5.
    const QPointF centre = box.center() - QPointF(0, labelled ? 3.5 : 0);
    drawSymbol(p, badge.symbol, centre, labelled ? 8 : 10);
    if (labelled) {
        QFont font;
        font.setPointSizeF(6.5);
        font.setWeight(QFont::Black);
        p.setFont(font);
        p.setPen(Qt::white);
        const QFontMetricsF metrics(font);
        // The advance width centres the label. drawText takes the baseline, measured down from the
        // top, so taking off the descent as well leaves the margin below the font's lowest
        // strokes.
        const double width = metrics.horizontalAdvance(badge.label);
        // 1.5 points above the bottom edge (the badge's coordinates rise upwards).
        p.drawText(QPointF(box.center().x() - width / 2, kSide - 1.5 - metrics.descent()), badge.label);
    }
    return image;
}

}  // namespace

// Each badge is drawn once, on first request, and then served from the map. The labelled ones use
// fonts, so a QGuiApplication must exist by then.
QImage ExportPreset::icon(std::optional<ExportPreset> preset) {
    static std::mutex lock;
    static std::map<std::string, QImage> made;
    // "custom" shares the map with the raw names, so no preset may take it as its raw name.
    const std::string key = preset ? preset->rawValue() : "custom";
    // Held while drawing too, so two threads asking for the same new badge don't both draw it; the
    // second waits and finds it made.
    std::lock_guard hold(lock);
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(key, drawBadge(preset)).first;
    // Copies the QImage under the lock. The copy shares its pixels until someone writes to it, so
    // a caller that paints on its badge leaves the cached one unchanged.
    return it->second;
}

}  // namespace qf
