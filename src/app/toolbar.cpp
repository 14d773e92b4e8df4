#include "app/toolbar.h"

#include <algorithm>

#include <QCoreApplication>

#include "app/shortcuts.h"

namespace qf::Toolbar {

std::optional<Fit> fit(double areaWidth, double barWidth, bool settlePending) {
    const double x = std::max(areaWidth - kMargin, kFloor);
    if (x == barWidth && !settlePending) return std::nullopt;
    double now = barWidth;
    if (x < barWidth)
        now = kFloor;  // a narrowing window must never squeeze a too-wide row
    else if (x - barWidth < kSmallGrowth)
        now = x;
    return Fit{now, x};
}

QString exportTooltip(const ShortcutStore& keys) {
    const auto combos = keys.combos(ShortcutAction::export_);
    const QString key = combos.empty() ? QStringLiteral("Ctrl+E") : combos.front().display();
    return QCoreApplication::translate("Toolbar", "Export (%1)").arg(key);
}

}  // namespace qf::Toolbar
