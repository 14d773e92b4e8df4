/*
 * Computes the panels' rectangles from plain numbers and holds the two sizes the user can drag.
 * PanelLayout keeps the wanted sizes, and layout() reduces them to what fits without writing them
 * back, so a panel regains its size when the area grows. The splitter functions go the other way,
 * from a pointer position to a wanted size.
 */
#include "app/window_layout.h"

#include <algorithm>
#include <cmath>

namespace qf {

PanelLayout& PanelLayout::shared() {
    static PanelLayout layout;
    return layout;
}

void PanelLayout::setLibraryWidth(double width) {
    width = std::clamp(width, kLibraryMin, kLibraryMax);
    // The comparison comes after clamping, so dragging further past a limit emits nothing.
    if (width == libraryWidth_) return;
    libraryWidth_ = width;
    emit changed();
}

void PanelLayout::setTimelineHeight(double height) {
    height = std::max(height, kTimelineMin);
    if (height == timelineHeight_) return;
    timelineHeight_ = height;
    emit changed();
}

namespace WindowLayout {

double libraryColumnWidth(double areaWidth, double libraryWidth) {
    // At 950 wide, 950 - 320 - 420 leaves 210, so a wanted 252 shows as 210; at 900 the 160 left
    // is raised to the minimum of 190.
    return std::min(libraryWidth, std::max(areaWidth - kInspectorWidth - kViewerRoom, PanelLayout::kLibraryMin));
}

double timelineHeight(double areaHeight, EditorPage page, double wantedHeight) {
    if (page == EditorPage::color) {
        // The colour panel (218) and the 320 points kept above it for the
        // viewer need their room first.
        return std::min(wantedHeight, std::max(std::min(areaHeight - kPageBarHeight - 218 - 320, 252.0), 172.0));
    }
    return std::min(wantedHeight, std::max(areaHeight - kPageBarHeight - 240, PanelLayout::kTimelineMin));
}

EditorArea layout(QSizeF area, EditorPage page, bool viewerOnly, double libraryWidth, double wantedTimelineHeight) {
    EditorArea out;
    const double w = area.width();
    const double h = area.height();
    if (viewerOnly) {
        out.viewer = QRectF(0, 0, w, h);
        return out;
    }
    const double deck = page == EditorPage::color ? kColorDeckHeight : 0;
    const double timeline = timelineHeight(h, page, wantedTimelineHeight);
    // Off the colour page, 800 high with a timeline of 360 gives 800 - 46 - 360 = 394; the
    // timeline then ends at 754, where the page bar starts.
    const double top = std::max(0.0, h - kPageBarHeight - timeline - deck);
    const double library = libraryColumnWidth(w, libraryWidth);
    out.library = QRectF(0, 0, library, top);
    out.inspector = QRectF(w - kInspectorWidth, 0, kInspectorWidth, top);
    out.viewer = QRectF(library, 0, std::max(0.0, w - kInspectorWidth - library), top);
    out.timeline = QRectF(0, top, w, timeline);
    if (deck > 0) out.colorDeck = QRectF(0, top + timeline, w, deck);
    out.pageBar = QRectF(0, h - kPageBarHeight, w, kPageBarHeight);
    return out;
}

double libraryWidthFromSplitter(double pointerX, const QRectF& frame) {
    return std::clamp(pointerX - frame.left(), PanelLayout::kLibraryMin, PanelLayout::kLibraryMax);
}

std::optional<double> timelineHeightFromSplitter(double pointerY, const QRectF& frame, EditorPage page) {
    if (page == EditorPage::color) return std::nullopt;
    // The height runs from the pointer down to the page bar's top edge: with the frame's bottom at
    // 800 and the pointer at 500 it is 254.
    const double fromPointer = std::max(frame.bottom() - kPageBarHeight - pointerY, PanelLayout::kTimelineMin);
    return std::min(fromPointer, std::max(frame.height() - kPageBarHeight - 240, 200.0));
}

std::optional<double> libraryWidthFlag(const QStringList& arguments) {
    const auto at = arguments.indexOf("--library-width");
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    bool ok = false;
    const double value = arguments[at + 1].toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return std::clamp(value, PanelLayout::kLibraryMin, PanelLayout::kLibraryMax);
}

}  // namespace WindowLayout

}  // namespace qf
