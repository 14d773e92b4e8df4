#pragma once

// The arithmetic of the timeline's context menus, free of widgets: where the
// caption lane and its blocks lie, what the paste items count, which speeds
// and transitions are offered. The canvas builds the menus from these
// (timeline_menus.cpp).

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QString>

#include "model/clip.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf {
struct CaptionBlock;
struct Project;
}  // namespace qf

namespace qf::timeline {

// The caption lane's height, and how far a block's target reaches past its ends.
inline constexpr double kCaptionLaneHeight = 30;
inline constexpr double kCaptionBlockReach = 2;

// Speeds offered, in percent, in menu order.
inline constexpr std::array<int, 8> kMenuSpeeds{25, 50, 100, 200, 400, 800, 1600, 3000};
// Transition kinds offered, in menu order, with their titles.
inline constexpr std::array<std::pair<TransitionKind, const char*>, 3> kMenuTransitions{
    {{TransitionKind::dissolve, "Dissolve"}, {TransitionKind::dipToBlack, "Dip to Black"}, {TransitionKind::wipe, "Wipe"}}};

// Whether a view height lies in the caption lane whose content y is `captionY`.
bool inCaptionLane(double viewY, const std::optional<double>& captionY, double scrollY);
// A caption block's target rectangle in the view: at least 2 points wide,
// widened by 2 on each side.
QRectF captionBlockRect(const CaptionBlock& block, double captionY, const ViewGeometry& view);
// The block under a point; the later block wins where two overlap.
std::optional<std::size_t> captionBlockAt(const QPointF& point, const std::vector<CaptionBlock>& blocks,
                                          double captionY, const ViewGeometry& view);

// How many link groups the selected clips make (a clip without a link is a
// group of its own).
int linkGroupCount(const Project& project, const std::set<Uuid>& selection);
// How many selected clips are not sound.
int pictureClipCount(const Project& project, const std::set<Uuid>& selection);
// "Paste Properties" for fewer than two, else "Paste Properties to 3 Clips"
// (the same for "Paste Grade").
QString pasteTitle(const QString& base, int count);
// Whether a speed item is the clip's speed (within half a percent).
bool speedMarked(double speed, int percent);

// The picture clip on `clip`'s track that ends at its start (within half a
// frame), and the one that starts at its end: the first in project order.
std::optional<Clip> previousNeighbour(const Project& project, const Clip& clip);
std::optional<Clip> nextNeighbour(const Project& project, const Clip& clip);

}  // namespace qf::timeline
