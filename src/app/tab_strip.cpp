#include "app/tab_strip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QCoreApplication>

#include "app/shortcuts.h"

namespace qf::TabStrip {

namespace {

// The room one more tab needs: its least width and the gap after it.
constexpr double kTabStep = kMinTab + kSpacing;
// The overflow button's room beside the row, and the gap between them.
constexpr double kMoreButton = 124;
constexpr double kStackSpacing = 4;

QString t(const char* text) { return QCoreApplication::translate("TabStrip", text); }

QString firstComboText(const ShortcutStore& keys, ShortcutAction action, const char* fallback) {
    const auto combos = keys.combos(action);
    return combos.empty() ? QString::fromUtf8(fallback) : combos.front().display();
}

}  // namespace

Split split(int tabCount, int activeIndex, double width) {
    Split out;
    const int n = std::max(0, tabCount);
    if (width >= kTabStep * n + kPlusWidth) {
        out.shown.resize(static_cast<std::size_t>(n));
        std::iota(out.shown.begin(), out.shown.end(), 0);
        return out;
    }
    const int count = std::max(1, static_cast<int>(std::trunc((width - kPlusWidth - kMoreButton - kStackSpacing) / kTabStep)));
    const int active = activeIndex >= 0 && activeIndex < n ? activeIndex : 0;
    int start = std::max(0, n - count);
    if (active < start) start = std::max(0, active - count + 1);
    const int end = std::min(start + count, n);
    for (int i = 0; i < n; ++i) (i >= start && i < end ? out.shown : out.hidden).push_back(i);
    return out;
}

std::vector<double> widths(const std::vector<double>& naturalTabWidths, double plusWidth, double available) {
    const std::size_t k = naturalTabWidths.size();
    std::vector<double> out(k);
    std::vector<double> natural(k);
    for (std::size_t i = 0; i < k; ++i) natural[i] = std::min(naturalTabWidths[i], kMaxTab);
    double remaining = available - plusWidth - kSpacing * static_cast<double>(k);
    std::vector<std::size_t> order(k);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
    for (std::size_t at = 0; at < order.size(); ++at) {
        const double share = remaining / static_cast<double>(order.size() - at);
        const double w = natural[order[at]];
        if (w <= share) {
            out[order[at]] = w;
            remaining -= w;
            continue;
        }
        for (std::size_t rest = at; rest < order.size(); ++rest) out[order[rest]] = std::max(kMinTab, share);
        break;
    }
    out.push_back(plusWidth);
    return out;
}

QString moreTabsText(int hidden) {
    if (hidden == 1) return t("1 more tab");
    return t("%lld more tabs").replace("%lld", QString::number(hidden));
}

QString overflowTitle(const QString& title, bool unsaved) { return unsaved ? title + QString::fromUtf8(" •") : title; }

QString closeTooltip(const ShortcutStore& keys) {
    return t("Close Tab (%@)").replace("%@", firstComboText(keys, ShortcutAction::closeTab, "Ctrl+W"));
}

QString newTabTooltip(const ShortcutStore& keys) {
    return t("New Tab (%@)").replace("%@", firstComboText(keys, ShortcutAction::new_, "Ctrl+N"));
}

CloseButton closeButton(bool single, bool blank, bool active) {
    if (single && blank) return {false, false};
    return {true, active && !single};
}

}  // namespace qf::TabStrip
