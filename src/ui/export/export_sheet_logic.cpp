/*
 * Turns export settings and a project into the texts, sizes, estimates and geometry an export page
 * shows, keeping no state between calls. A preset is expanded into full settings, and these drive
 * the form labels, the resolution choices and the summary. The size estimate runs from the output
 * project through the share of moving picture to a bit rate, then to megabytes and text. For
 * reframing, the rectangles are computed first and a drag is then measured against them. Results
 * follow from the arguments and, for translated texts, the installed translation.
 */
#include "ui/export/export_sheet_logic.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "editor/import.h"
#include "model/time_text.h"
#include "platform/core/counted.h"

namespace qf::exportsheet {

namespace {

using Format = ExportSettings::Format;
using Codec = ExportSettings::Codec;
using Quality = ExportSettings::Quality;
using Shape = ExportSettings::Shape;

// Halves away from zero, as the pixel sizes are rounded everywhere.
double roundAway(double x) { return std::round(x); }
// Rounds to the nearest even number, never below 2: 607.5 halves to 303.75, rounds to 304 and
// gives 608, while 405 gives 406 because 202.5 rounds up to 203.
int even(double x) { return std::max(2 * static_cast<int>(roundAway(x / 2)), 2); }

const QString kTimes = QString::fromUtf8(" \u00d7 ");
const QString kDot = QString::fromUtf8(" \u00b7 ");

QString sizeOf(int w, int h) { return QString::number(w) + kTimes + QString::number(h); }

// Bit rates of sound beside the picture, and of uncompressed 48 kHz 24-bit stereo.
constexpr double kPCMBitrate = 2'304'000;
// What an encoder aiming at an average rate spends on a picture that holds
// still (photographs, titles, solids), in bits per pixel and frame, whatever
// the rate asked: measured on detailed photographs with dissolves between
// them at every preset. HEVC needs under half of it.
constexpr double kStillBitsPerPixel = 0.11;
// A factor on kStillBitsPerPixel, so a still HEVC picture is reckoned at 0.11 × 0.45 = 0.0495 bits
// per pixel and frame.
constexpr double kHevcStillShare = 0.45;

}  // namespace

// The context string is part of the lookup key: with another one, translations filed under
// "ExportSheet" would no longer be found and the English text would show.
QString tr(const char* english) { return QCoreApplication::translate("ExportSheet", english); }
namespace {
// Singular and plural are separate translation keys, so the count picks the text before it is
// translated and is filled in afterwards.
QString clipCount(std::size_t n) { return tr(forCount(static_cast<long long>(n), "%1 clip", "%1 clips")).arg(n); }
}  // namespace

// ---- page --------------------------------------------------------------------------------

double summaryWidth(QSizeF offered) {
    // The widest 16:9 picture that leaves 110 of the height and 56 of the width free. An offer of
    // 1000 × 650 allows 960 by height and 944 by width, so 944 wins. The floor of 200 holds even
    // when less is offered, so the result can be wider than the space.
    return std::max(std::min((offered.height() - 110) * 16 / 9, offered.width() - 56), 200.0);
}

// The form is picked from the unrounded length: 9.5 gives "9.5s", 12.6 gives "13s", and from 60
// seconds on the rounded length is written as a timecode.
QString rangeLength(double seconds) {
    if (seconds < 10) return QString::number(seconds, 'f', 1) + "s";
    if (seconds < 60) return QString::number(static_cast<long long>(roundAway(seconds))) + "s";
    return QString::fromStdString(Timecode::shortForm(std::max(0.0, roundAway(seconds))));
}

// ---- presets -----------------------------------------------------------------------------

std::optional<ExportPreset> presetInForce(std::optional<ExportPreset> chosen, const ExportSettings& settings,
                                          const Project& project) {
    if (!chosen) return std::nullopt;
    ExportSettings s = chosen->settings(project);
    // Framing and range are copied over before comparing, so changing either keeps the preset in
    // force. Any other difference the comparison sees makes the result none, which means custom
    // settings.
    s.reframe = settings.reframe;
    s.rangeOnly = settings.rangeOnly;
    return s == settings ? chosen : std::nullopt;
}

// The range choice outlives a change of preset, but the framing does not: it is whatever the
// preset's own settings hold. The result still counts as that preset in presetInForce, which
// ignores both fields.
ExportSettings applied(ExportPreset preset, const ExportSettings& current, const Project& project) {
    ExportSettings s = preset.settings(project);
    s.rangeOnly = current.rangeOnly;
    return s;
}

// Keeps what follows the last space, so a title ending in " 4K" gives "4K"; a title without a
// space is used whole.
QString sizeChoiceLabel(ExportPreset preset) {
    const QString title = QString::fromStdString(preset.title());
    const int space = title.lastIndexOf(' ');
    return space < 0 ? title : title.mid(space + 1);
}

// ---- settings form -----------------------------------------------------------------------

QString extensionText(const ExportSettings& settings) { return "." + QString::fromStdString(settings.fileExtension()); }

// The mp4 format stands for every video export here, so the codec decides whether it is named as
// MOV or MP4.
MenuLabel formatLabel(const ExportSettings& settings) {
    switch (settings.format) {
        case Format::mp4:
            return {tr(settings.codec == Codec::proRes ? "MOV Video" : "MP4 Video"), QStringLiteral("film")};
        case Format::wav: return {tr("WAV Audio"), QStringLiteral("waveform")};
        case Format::fcpxml:
            return {tr("FCPXML Timeline"), QStringLiteral("chevron.left.forwardslash.chevron.right")};
    }
    // Reached just for a value outside the enum. With no default case, the compiler can warn when
    // a new format is left out of the switch.
    return {};
}

QString shapeLabel(Shape shape) {
    switch (shape) {
        case Shape::original: return tr("Sequence shape");
        case Shape::vertical: return tr("Vertical 9:16");
        case Shape::square: return tr("Square 1:1");
        case Shape::portrait: return tr("Portrait 4:5");
    }
    return {};
}

// HDR is tested first because it overrides the stored codec: anything but ProRes is then named
// HEVC, even when H.264 is what the settings hold.
QString codecLabel(const ExportSettings& settings, bool hdr) {
    if (hdr)
        return settings.codec == Codec::proRes ? tr("ProRes \u00b7 HDR (HLG)") : tr("HEVC \u00b7 HDR (HLG)");
    switch (settings.codec) {
        case Codec::h264: return tr("H.264");
        case Codec::hevc: return tr("HEVC");
        case Codec::proRes: return tr("ProRes 422 HQ");
    }
    return {};
}

QString qualityLabel(Quality quality) {
    switch (quality) {
        case Quality::master: return tr("Master");
        case Quality::high: return tr("High");
        case Quality::web: return tr("Web");
    }
    return {};
}

// A target of -14.5 is cut to -14, and the hyphen is then swapped for a true minus sign, giving
// "−14 LUFS".
QString loudnessText(double target) {
    const long long whole = static_cast<long long>(std::trunc(target));  // the fraction is dropped
    QString text = QString::number(whole) + " LUFS";
    return text.replace('-', QChar(0x2212));
}

// Leaving the sound out applies to video exports alone and wins over a loudness target. For the
// other formats includeAudio is ignored and the target, if there is one, is shown.
QString audioLabel(const ExportSettings& settings) {
    if (settings.format == Format::mp4 && !settings.includeAudio) return tr("No audio");
    if (!settings.loudness) return tr("As mixed");
    return loudnessText(*settings.loudness);
}

QString inToOutLabel(const Project::TimeSpan& range) { return tr("In to out") + kDot + rangeLength(range.end - range.start); }

// The first choice has no height and means the source size; resolutionLabel relies on that
// position for its fallback. The others carry the number that goes into the settings, beside a
// label with the full size.
std::vector<HeightChoice> heights(const Project& project, const ExportSettings& settings) {
    const double w = project.width, h = project.height;
    struct Named {
        const char* name;
        int value;
    };
    static constexpr Named kTable[] = {{"4K", 2160}, {"1440p", 1440}, {"1080p", 1080}, {"720p", 720}};
    std::vector<HeightChoice> out;
    ExportSettings source = settings;
    // Clearing the height while keeping the shape makes renderSize report the size that "Source"
    // stands for under the current shape.
    source.height.reset();
    const QSize own = source.renderSize(project);
    out.push_back({tr("Source") + " (" + sizeOf(own.width(), own.height()) + ")", std::nullopt});
    for (const Named& n : kTable) {
        int g = n.value;
        // For an upright sequence the named value is the short side, so it is scaled up to a
        // height. At 1080 × 1920, "1080p" becomes 1080 × 1920 / 1080 = 1920, and the label reads
        // 1080 × 1920.
        if (settings.shape == Shape::original && w < h)
            g = static_cast<int>(roundAway(static_cast<double>(n.value) * h / std::max(w, 1.0)));
        int shownW = 0, shownH = 0;
        switch (settings.shape) {
            case Shape::original:
                shownW = even(w * g / std::max(h, 1.0));
                shownH = even(g);
                break;
            // In the fixed upright shapes the value is shown as the width, not the height: 1080
            // gives 1080 × 1920 here and 1080 × 1350 for portrait.
            case Shape::vertical:
                shownW = even(g);
                shownH = even(g * 16.0 / 9.0);
                break;
            case Shape::square: shownW = shownH = even(g); break;
            case Shape::portrait:
                shownW = even(g);
                shownH = even(g * 1.25);
                break;
        }
        out.push_back({tr(n.name) + " (" + sizeOf(shownW, shownH) + ")", g});
    }
    return out;
}

// No height matches the source entry, since two empty optionals are equal. A height that is not
// listed gets the first label, and an empty list gives an empty text.
QString resolutionLabel(const std::vector<HeightChoice>& choices, std::optional<int> height) {
    for (const HeightChoice& c : choices)
        if (c.height == height) return c.label;
    return choices.empty() ? QString() : choices.front().label;
}

// ---- summary -----------------------------------------------------------------------------

int previewHeight(double width) { return static_cast<int>(roundAway(width * 9 / 16)); }

// Gives the frame size when the export cuts into the picture, else none. The 0.01 tolerance
// absorbs sizes rounded to whole pixels: 1366 × 768 against 1280 × 720 differs by about 0.001 and
// is no crop, while 16:9 against 9:16 differs by about 1.2.
std::optional<QSize> crop(const ExportSettings& settings, const Project& project) {
    if (settings.format != Format::mp4) return std::nullopt;
    const QSize frame = settings.renderSize(project);
    const double aspect = project.width / std::max(static_cast<double>(project.height), 1.0);
    const double frameAspect = static_cast<double>(frame.width()) / frame.height();
    if (std::fabs(frameAspect - aspect) > 0.01) return frame;
    return std::nullopt;
}

bool showsUpscaleBadge(const ExportSettings& settings, const Project& project, bool upscalerAvailable) {
    if (settings.format != Format::mp4 || !upscalerAvailable) return false;
    const QSize frame = settings.renderSize(project);
    // Long sides are compared, so orientation doesn't matter. The extra 1 ignores a single pixel
    // of rounding: from 1920, a frame of 1921 shows no badge and 1922 does.
    return std::max(project.width, project.height) + 1 < std::max(frame.width(), frame.height());
}

// The short side names the resolution, so 1920 × 1080 and 1080 × 1920 both read as 1080p.
QString upscaleText(const Project& project) {
    return tr("Upscaled from %1p").arg(std::min(project.width, project.height));
}

// Gigabytes are decimal: 1500 gives "~1.5 GB". Below 1000 the number is whole and at least 1, so a
// tiny export never reads as 0 MB.
QString sizeText(double megabytes) {
    if (megabytes >= 1000) return "~" + QString::number(megabytes / 1000, 'f', 1) + " GB";
    return "~" + QString::number(std::max(megabytes, 1.0), 'f', 0) + " MB";
}

// The part of the running time, from 0 to 1, in which the visible picture changes. An empty
// project gives 1, which also avoids dividing by zero.
double movingShare(const Project& project) {
    const double length = project.duration();
    if (length <= 0) return 1;
    std::set<Uuid> shown;
    for (const Track& t : project.videoTracks.get())
        if (!t.hidden) shown.insert(t.id);
    std::vector<std::pair<double, double>> spans;
    for (const Clip& c : project.clips.get()) {
        if (!shown.count(c.trackID)) continue;
        const bool animated = c.transform && (c.transform->zoom || c.transform->xMove || c.transform->yMove);
        // Running video and animated clips count for their whole length. Any other clip, such as a
        // photograph or a freeze frame, counts just while its incoming transition runs.
        if ((c.kind == ClipKind::video && !c.isFreeze()) || animated)
            spans.emplace_back(c.start, c.start + c.duration);
        else if (c.transitionIn && c.transitionIn->duration > 0)
            spans.emplace_back(c.start, c.start + c.transitionIn->duration);
    }
    // The sweep below needs the spans ordered by start, because its covered end only moves
    // forward.
    std::sort(spans.begin(), spans.end());
    double moving = 0, reached = 0;
    for (auto [a, b] : spans) {
        // Starting no earlier than the covered end counts overlapping clips once. Spans 0–4 and
        // 2–6 add 4 and then 2 seconds, so a 10-second project has a share of 0.6.
        a = std::max({a, reached, 0.0});
        b = std::min(b, length);
        if (b > a) moving += b - a;
        reached = std::max(reached, b);
    }
    return std::clamp(moving / length, 0.0, 1.0);
}

bool wantsProResSample(const ExportSettings& settings) {
    return settings.format == Format::mp4 && settings.codec == Codec::proRes;
}

double estimatedMegabytes(const ExportSettings& settings, const Project& project,
                          std::optional<double> proResBitsPerPixel) {
    const Project output = settings.output(project);
    // The rate used as it stands for anything but video: a minute of sound comes to 2,304,000 × 60
    // / 8 bytes, about 17 MB.
    double bitrate = kPCMBitrate;
    if (settings.format == Format::mp4) {
        const QSize size = settings.renderSize(project);
        bitrate = static_cast<double>(settings.videoBitrate(size, project.fps));
        // ProRes codes each frame by its detail: what the export's own frames took.
        if (settings.codec == Codec::proRes && proResBitsPerPixel && *proResBitsPerPixel > 0)
            bitrate = static_cast<double>(size.width()) * size.height() * project.fps * *proResBitsPerPixel;
        // An encoder aiming at an average rate spends what a still picture
        // needs, often far less than the rate.
        if (settings.codec != Codec::proRes) {
            // The still rate never exceeds the asked rate, and frame rates above 60 count as 60.
            // For 1920 × 1080 at 30 fps it is about 6.84 Mbit/s, or 3.08 with HEVC.
            const double still = std::min(bitrate, static_cast<double>(size.width()) * size.height() *
                                                       std::min(project.fps, 60.0) * kStillBitsPerPixel *
                                                       (settings.codec == Codec::hevc ? kHevcStillShare : 1.0));
            const double moving = movingShare(output);
            // Weights the two rates by time: 20 Mbit/s asked, 6.84 still and a moving share of 0.6
            // give 12 + 2.74 = 14.74 Mbit/s.
            bitrate = bitrate * moving + still * (1 - moving);
        }
        // Sound is added after the weighting because it costs the same over a still picture.
        // ProRes exports are counted with uncompressed sound.
        if (settings.includeAudio)
            bitrate += settings.codec == Codec::proRes ? kPCMBitrate : static_cast<double>(settings.audioBitrate());
    }
    // Length comes from the output project, not the one passed in, so it follows what the settings
    // export. The factors turn bits into bytes and then into decimal megabytes.
    return bitrate * output.duration() * 0.125 / 1'000'000;
}

QString estimatedSize(const ExportSettings& settings, const Project& project,
                      std::optional<double> proResBitsPerPixel) {
    return sizeText(estimatedMegabytes(settings, project, proResBitsPerPixel));
}

// Each fact pairs a symbol name with its text; an empty name means no symbol. The ProRes measure
// matters for video alone, so the WAV estimate is made without it.
std::vector<Stat> stats(const ExportSettings& settings, const Project& project,
                        std::optional<double> proResBitsPerPixel) {
    switch (settings.format) {
        case Format::mp4: {
            const QSize frame = settings.renderSize(project);
            return {{"display", sizeOf(frame.width(), frame.height())},
                    {"", fpsLabel(project.fps)},
                    {"doc", estimatedSize(settings, project, proResBitsPerPixel)}};
        }
        case Format::wav: return {{"waveform", tr("48 kHz \u00b7 24-bit")}, {"doc", estimatedSize(settings, project)}};
        case Format::fcpxml: {
            const Project out = settings.output(project);
            // A timeline export shows its clip count in place of a file size, with size and frame
            // rate read from the output project.
            return {{"chevron.left.forwardslash.chevron.right", QStringLiteral("FCPXML 1.10")},
                    {"", sizeOf(out.width, out.height) + kDot + fpsLabel(out.fps)},
                    {"doc", clipCount(out.clips.size())}};
        }
    }
    return {};
}

XmlSummary xmlSummary(const Project& p) {
    std::size_t visual = 0, sound = 0;
    // Whatever is not an audio clip counts as visual, and clips on hidden tracks are included.
    for (const Clip& c : p.clips) (c.kind == ClipKind::audio ? sound : visual) += 1;
    const std::size_t markers = p.markers ? p.markers->size() : 0;
    XmlSummary s;
    s.length = rangeLength(p.duration());
    const auto tracks = [](std::size_t n, const char* one, const char* many) { return tr(forCount(n, one, many)).arg(n); };
    s.videoLine = tracks(p.videoTracks.size(), "%1 video track", "%1 video tracks") + kDot + clipCount(visual);
    s.audioLine = tracks(p.audioTracks.size(), "%1 audio track", "%1 audio tracks") + kDot + clipCount(sound);
    s.effectsLine = tr("Cuts, transforms, speed, dissolves, audio levels");
    if (markers > 0) s.effectsLine += tr(forCount(markers, ", %1 marker", ", %1 markers")).arg(markers);
    return s;
}

// ---- start -------------------------------------------------------------------------------

QString cleanName(const QString& typed, const QString& fallback) {
    // Trimming comes first, so a name of blanks alone ends up empty and yields the fallback, which
    // is returned unchanged. Slashes would be read as folder separators: " a/b " becomes "a-b".
    QString name = typed.trimmed();
    name.replace('/', '-');
    return name.isEmpty() ? fallback : name;
}

std::optional<QString> refusal(const ExportSettings& settings, const Project& project) {
    // Looks for clips of the audio kind in the whole project, whatever the range choice; a video
    // clip does not satisfy it.
    if (settings.format == Format::wav &&
        std::none_of(project.clips.begin(), project.clips.end(), [](const Clip& c) { return c.kind == ClipKind::audio; }))
        return tr("There's no audio on the timeline.");
    if (settings.format == Format::fcpxml && project.clips.empty()) return tr("There's nothing on the timeline.");
    return std::nullopt;
}

QString replaceTitle(const QString& fileName) {
    return tr("Replace \u201C%1\u201D?").arg(fileName);
}

QString replaceText(const QString& folderName) {
    return tr("A file with this name already exists in %1.").arg(folderName);
}

QString folderName(const QString& folder) {
    // Cleaning drops a trailing slash, after which the last part would otherwise be empty: "/a/b/"
    // gives "b". The root has no last part, so its path is returned itself.
    const QString cleaned = QDir::cleanPath(folder);
    const QString last = QFileInfo(cleaned).fileName();
    return last.isEmpty() ? cleaned : last;
}

// ---- preview -----------------------------------------------------------------------------

QSize previewSize(int width, int height) {
    // Scales down to the preview's long side but never up. The 1 in the list keeps a project
    // without a size from dividing by zero, and both sides then come out even and at least 2.
    const double s = std::min(kPreviewLongSide / std::max({width, height, 1}), 1.0);
    const auto side = [s](int v) { return std::max(2 * static_cast<int>(roundAway(s * v / 2)), 2); };
    return {side(width), side(height)};
}

double previewStart(double playhead, double previewedDuration, double editorDuration, double builtDuration,
                    double fps) {
    // The playhead carries over just when both durations are exactly equal; otherwise its position
    // may not mean the same moment, and the preview starts at 0.
    const double p = previewedDuration == editorDuration ? std::max(playhead, 0.0) : 0.0;
    // The start of the last frame, so playback never begins past the picture: 10 seconds at 25 fps
    // allows up to 9.96. A preview shorter than one frame starts at 0.
    const double last = builtDuration - 1 / std::max(fps, 1.0);
    return last >= 0 ? std::min(p, last) : 0.0;
}

// Fits the picture centred into the box, then lays the largest window of the crop's shape inside
// it. A 16:9 picture in a 1600 × 900 box with a 9:16 crop gets a window of 506.25 × 900.
ReframeGeometry geometry(QSizeF crop, QSizeF box, double projectAspect, QPointF reframe) {
    const double W = box.width(), H = box.height();
    const double pw = std::min(H * projectAspect, W), ph = pw / projectAspect;
    const QRectF picture((W - pw) / 2, (H - ph) / 2, pw, ph);
    const double a = crop.width() / std::max(crop.height(), 1e-9);
    double ww = 0, wh = 0;
    if (projectAspect > a) {
        wh = ph;
        ww = a * wh;
    } else {
        ww = pw;
        wh = ww / a;
    }
    // The framing is the window's centre as a fraction of the picture, held so the window stays
    // inside: x = 0 in that example puts the centre at 253.125. The inner max keeps the upper
    // bound from falling below the lower one through rounding, which std::clamp does not allow.
    const double cx = std::clamp(picture.left() + reframe.x() * pw, picture.left() + ww / 2,
                                 std::max(picture.left() + ww / 2, picture.right() - ww / 2));
    const double cy = std::clamp(picture.top() + reframe.y() * ph, picture.top() + wh / 2,
                                 std::max(picture.top() + wh / 2, picture.bottom() - wh / 2));
    return {picture, QRectF(cx - ww / 2, cy - wh / 2, ww, wh)};
}

// The translation is the whole way from start, not a step since the last move. Dividing by the
// picture's size makes it a fraction: 160 across a width of 1600 moves 0.5 to 0.6. Limiting by
// half the window keeps the stored framing within what geometry can show, so dragging back
// responds at once.
QPointF dragged(QPointF start, QPointF translation, const ReframeGeometry& at) {
    const double pw = std::max(at.picture.width(), 1e-9), ph = std::max(at.picture.height(), 1e-9);
    const double hw = at.window.width() / 2 / pw, hh = at.window.height() / 2 / ph;
    const double x = std::clamp(start.x() + translation.x() / pw, hw, std::max(hw, 1 - hw));
    const double y = std::clamp(start.y() + translation.y() / ph, hh, std::max(hh, 1 - hh));
    return {x, y};
}

// ---- export list -------------------------------------------------------------------------

QString listDetail(const ExportQueue::Item& item, double progress) {
    using Kind = ExportQueue::Status::Kind;
    // A failed export shows its message alone, so this comes before any format text is built.
    if (item.status.kind == Kind::failed) return QString::fromStdString(item.status.message);
    QString format;
    switch (item.settings.format) {
        case Format::wav: format = QStringLiteral("WAV"); break;
        case Format::fcpxml: format = QStringLiteral("FCPXML"); break;
        case Format::mp4: {
            // An HDR sequence is coded with HEVC even when H.264 is stored:
            // the row names the codec the file is written with.
            const bool hdr = item.project.hdr.value_or(false);
            const Codec codec = hdr && item.settings.codec == Codec::h264 ? Codec::hevc : item.settings.codec;
            // HDR is passed as false because the codec has already been settled above; the row
            // then names the plain codec without the HDR suffix.
            format = codecLabel(ExportSettings{.codec = codec}, false) + kDot +
                     QString::number(item.settings.renderSize(item.project).height()) + "p";
            break;
        }
    }
    switch (item.status.kind) {
        case Kind::waiting: return format + kDot + tr("waiting");
        case Kind::running:
            // The percentage is cut, not rounded, so 0.999 shows 99% and 100% appears only at full
            // progress.
            return format + kDot + QString::number(static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100)) + "%";
        case Kind::done: {
            // A loudness note, when the item has one, takes the place of the word "done".
            const auto note = item.loudnessNote();
            return format + kDot + (note ? QString::fromStdString(*note) : tr("done"));
        }
        case Kind::cancelled: return format + kDot + tr("cancelled");
        case Kind::failed: break;
    }
    return format;
}

}  // namespace qf::exportsheet
