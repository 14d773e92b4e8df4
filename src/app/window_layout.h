#pragma once

// The main window's editor area as arithmetic: where the library column,
// viewer, inspector, timeline, colour panel and page bar go for a size and a
// page, and how the two splitters and "--library-width" set the shared panel
// sizes. The window root places its panels from these.

#include <optional>

#include <QObject>
#include <QRectF>
#include <QStringList>

#include "editor/editor_page.h"

namespace qf {

// The two panel sizes the user adjusts, shared by every tab and kept in
// memory only: each launch starts from the same sizes.
class PanelLayout : public QObject {
    Q_OBJECT
public:
    static constexpr double kLibraryWidth = 252;
    static constexpr double kTimelineHeight = 360;
    static constexpr double kLibraryMin = 190;
    static constexpr double kLibraryMax = 440;
    static constexpr double kTimelineMin = 170;

    static PanelLayout& shared();

    double libraryWidth() const { return libraryWidth_; }
    double timelineHeight() const { return timelineHeight_; }
    void setLibraryWidth(double width);
    void setTimelineHeight(double height);

signals:
    void changed();

private:
    double libraryWidth_ = kLibraryWidth;
    double timelineHeight_ = kTimelineHeight;
};

namespace WindowLayout {

inline constexpr double kInspectorWidth = 320;
inline constexpr double kPageBarHeight = 46;
// The colour page's panel, 218 points, under its one-point hairline.
inline constexpr double kColorDeckHeight = 219;
// Room the viewer keeps beside the inspector before the library column gives way.
inline constexpr double kViewerRoom = 420;

struct EditorArea {
    QRectF library;
    QRectF viewer;
    QRectF inspector;
    QRectF timeline;
    QRectF colorDeck;  // empty off the colour page
    QRectF pageBar;
};

// The library column's shown width in an area `areaWidth` wide.
double libraryColumnWidth(double areaWidth, double libraryWidth);
// The timeline's shown height in an area `areaHeight` high.
double timelineHeight(double areaHeight, EditorPage page, double wantedHeight);
// The editor area laid out; with the viewer alone it fills the area.
EditorArea layout(QSizeF area, EditorPage page, bool viewerOnly, double libraryWidth, double wantedTimelineHeight);

// The wanted sizes a splitter drag stores, from the pointer in window
// coordinates and the area's frame `frame` there. The timeline splitter
// stores nothing on the colour page.
double libraryWidthFromSplitter(double pointerX, const QRectF& frame);
std::optional<double> timelineHeightFromSplitter(double pointerY, const QRectF& frame, EditorPage page);
// The library width asked for by "--library-width <number>", clamped.
std::optional<double> libraryWidthFlag(const QStringList& arguments);

}  // namespace WindowLayout

}  // namespace qf
