#pragma once

// The tab strip's arithmetic: which tabs fit in the strip's width (the rest
// go behind the overflow button), how wide each tab is, and the strip's
// texts. Tabs are capsules between a minimum and a maximum width with a "+"
// button after the last one.

#include <vector>

#include <QString>

namespace qf {

class ShortcutStore;

namespace TabStrip {

inline constexpr double kMaxTab = 190;
inline constexpr double kMinTab = 84;
inline constexpr double kSpacing = 2;
inline constexpr double kPlusWidth = 26;
inline constexpr double kHeight = 28;

// Indices of the tabs shown and of those left out, both in tab order. The
// shown run ends with the active tab when the last ones would leave it out.
struct Split {
    std::vector<int> shown;
    std::vector<int> hidden;
};
Split split(int tabCount, int activeIndex, double width);

// One width per tab (their natural widths given, in order), then the "+"
// button's: narrow tabs keep their width, the others share the rest evenly,
// never narrower than the minimum nor wider than the maximum.
std::vector<double> widths(const std::vector<double>& naturalTabWidths, double plusWidth, double available);

// "1 more tab" or "N more tabs".
QString moreTabsText(int hidden);
// A left-out tab's entry in the overflow menu: its title, marked when unsaved.
QString overflowTitle(const QString& title, bool unsaved);
// The tooltips of a tab's "x" and of the "+" button, naming their keys.
QString closeTooltip(const ShortcutStore& keys);
QString newTabTooltip(const ShortcutStore& keys);

// A tab's "x": none on a lone blank tab; otherwise always shown on the
// active tab among several, else only while the pointer is over the tab.
struct CloseButton {
    bool present;
    bool alwaysShown;
};
CloseButton closeButton(bool single, bool blank, bool active);

}  // namespace TabStrip

}  // namespace qf
