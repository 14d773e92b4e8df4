#pragma once

// The main toolbar row's width rule. A live resize reports widths many times
// a second: the row follows narrowing (to its floor) and small growth at once,
// and takes its exact width once the resize has rested for a moment.

#include <optional>

#include <QString>

namespace qf {

class ShortcutStore;

namespace Toolbar {

inline constexpr double kInitialWidth = 1376;  // the default window width less the margin
inline constexpr double kMargin = 104;
inline constexpr double kFloor = 560;
inline constexpr double kSmallGrowth = 40;
inline constexpr int kSettleMs = 120;

// What a new editor-area width does to the row: its width now, and the width
// a settle step sets after the pause (it then re-lays out the toolbar).
// None when nothing changes and nothing is pending.
struct Fit {
    double now;
    double settled;
};
std::optional<Fit> fit(double areaWidth, double barWidth, bool settlePending);

// "Export (Ctrl+E)": the Export button's tooltip with its current key.
QString exportTooltip(const ShortcutStore& keys);

}  // namespace Toolbar

}  // namespace qf
