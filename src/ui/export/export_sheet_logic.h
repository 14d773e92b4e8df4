#pragma once

// The export page's arithmetic and texts, apart from its widgets: the column
// widths, the labels of the settings form, which preset is in force, the
// summary's facts and size estimate, the file name an export gets, the
// preview's size and start, the reframing window, and the export list's
// detail lines. Pure functions; texts go through the interface's string table
// (English as key and fallback).

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "export/export_queue.h"
#include "export/export_settings.h"
#include "model/project.h"

namespace qf::exportsheet {

inline constexpr double kPresetColumnWidth = 250;
inline constexpr double kSettingsColumnWidth = 344;
inline constexpr double kFieldHeight = 28;
inline constexpr double kLabelWidth = 84;
inline constexpr double kPreviewLongSide = 960;

// The text of the interface's string table for `english` (context "ExportSheet").
QString tr(const char* english);

// ---- page --------------------------------------------------------------------------------

// The summary column's width in a middle column offered `offered`:
// max(min((H − 110) · 16 / 9, W − 56), 200).
double summaryWidth(QSizeF offered);

// The timeline panel's length text: "%.1fs" under 10 s, whole seconds and
// "s" under a minute, else the short timecode.
QString rangeLength(double seconds);

// ---- presets -----------------------------------------------------------------------------

// The preset in force: `chosen` while the settings still match it (range and
// reframing point aside), else none (custom).
std::optional<ExportPreset> presetInForce(std::optional<ExportPreset> chosen, const ExportSettings& settings,
                                          const Project& project);
// The settings a preset gives, keeping the current range choice.
ExportSettings applied(ExportPreset preset, const ExportSettings& current, const Project& project);
// A size choice's label: the last word of the preset's title ("1080p", "4K").
QString sizeChoiceLabel(ExportPreset preset);

// ---- settings form -----------------------------------------------------------------------

// ".mp4", ".mov", ".wav", ".fcpxml".
QString extensionText(const ExportSettings& settings);

struct MenuLabel {
    QString text;
    QString symbol;
};
MenuLabel formatLabel(const ExportSettings& settings);
QString shapeLabel(ExportSettings::Shape shape);
// The Codec field; an HDR sequence offers only HEVC and ProRes.
QString codecLabel(const ExportSettings& settings, bool hdr);
QString qualityLabel(ExportSettings::Quality quality);
// A loudness target as the Audio field shows it: "−14 LUFS" (fraction dropped).
QString loudnessText(double target);
QString audioLabel(const ExportSettings& settings);
// "In to out · 12.5s".
QString inToOutLabel(const Project::TimeSpan& range);

struct HeightChoice {
    QString label;
    std::optional<int> height;
    friend bool operator==(const HeightChoice&, const HeightChoice&) = default;
};
// The Resolution menu's choices for the project and the current shape,
// "Source (W × H)" first.
std::vector<HeightChoice> heights(const Project& project, const ExportSettings& settings);
// The label of the choice whose height is `height`, else the first one's.
QString resolutionLabel(const std::vector<HeightChoice>& choices, std::optional<int> height);

// ---- summary -----------------------------------------------------------------------------

// The preview's height for a column width: w · 9 / 16, rounded.
int previewHeight(double width);
// The output frame when it is a movie whose shape differs from the project's
// by more than 0.01 in aspect; none otherwise.
std::optional<QSize> crop(const ExportSettings& settings, const Project& project);
// Whether the picture is enlarged: a movie whose larger side passes the
// project's larger side by more than one pixel, with an upscaler at hand.
bool showsUpscaleBadge(const ExportSettings& settings, const Project& project, bool upscalerAvailable);
// "Upscaled from 1080p".
QString upscaleText(const Project& project);

// "~95 MB", or "~1.0 GB" from 1000 MB on (decimal units).
QString sizeText(double megabytes);
// The share, 0…1, of the project's length in which a moving picture shows
// (a movie, a photo with an animated move, a dissolve); 1 without clips.
double movingShare(const Project& project);
// The estimated file size of the export, in megabytes (10^6 bytes): still
// stretches at what an encoder spends on them, at most the rate. A ProRes
// movie's pictures cost `proResBitsPerPixel` per pixel and frame when it
// was measured on the export's own frames (see ProResSample), else the
// nominal rate.
double estimatedMegabytes(const ExportSettings& settings, const Project& project,
                          std::optional<double> proResBitsPerPixel = std::nullopt);
// The same as shown: "~95 MB", "~1.7 GB".
QString estimatedSize(const ExportSettings& settings, const Project& project,
                      std::optional<double> proResBitsPerPixel = std::nullopt);
// Whether the estimate of these settings is better for a measure of the
// export's frames: a ProRes movie.
bool wantsProResSample(const ExportSettings& settings);

struct Stat {
    QString symbol;  // empty: none
    QString text;
};
// The facts under the preview, by format.
std::vector<Stat> stats(const ExportSettings& settings, const Project& project,
                        std::optional<double> proResBitsPerPixel = std::nullopt);

// The FCPXML box's texts for the exported project.
struct XmlSummary {
    QString length;
    QString videoLine;
    QString audioLine;
    QString effectsLine;
};
XmlSummary xmlSummary(const Project& exported);

// ---- start -------------------------------------------------------------------------------

// The typed name trimmed, "/" made "-"; `fallback` when nothing is left.
QString cleanName(const QString& typed, const QString& fallback);
// Why an export has nothing to write, or none.
std::optional<QString> refusal(const ExportSettings& settings, const Project& project);
// The Replace alert's title and text.
QString replaceTitle(const QString& fileName);
QString replaceText(const QString& folderName);
// The folder as the replace question names it: its last part, also when the
// path ends in a slash; "/" for the root.
QString folderName(const QString& folder);

// ---- preview -----------------------------------------------------------------------------

// At most 960 on the long side, never enlarged, both sides even.
QSize previewSize(int width, int height);
// Where the preview starts: the playhead when the previewed project is the
// editor's whole timeline, else 0; never past the last frame.
double previewStart(double playhead, double previewedDuration, double editorDuration, double builtDuration,
                    double fps);

// The project picture fitted in the box and the kept window in it.
struct ReframeGeometry {
    QRectF picture;
    QRectF window;
};
ReframeGeometry geometry(QSizeF crop, QSizeF box, double projectAspect, QPointF reframe);
// The reframing point after a drag by `translation` that began at `start`:
// the window follows and stops at the picture's edges.
QPointF dragged(QPointF start, QPointF translation, const ReframeGeometry& at);

// ---- export list -------------------------------------------------------------------------

// "H.264 · 1080p · waiting", "WAV · −14.1 LUFS", or a failure's message.
QString listDetail(const ExportQueue::Item& item, double progress);

}  // namespace qf::exportsheet
