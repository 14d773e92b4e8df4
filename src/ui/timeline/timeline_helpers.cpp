/*
 * Draws the scissors cursor and the toolbar's top light, and works out where a bar's thumb ends up
 * when a grip is dragged. The cursor is built once and shared, while the other functions keep no
 * state.
 */
#include "ui/timeline/timeline_helpers.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace Cursors {

const QCursor& cut() {
    // The first call needs a running QGuiApplication, since a QPixmap is made here; later calls
    // return the same cursor.
    static const QCursor cursor = [] {
        constexpr int kSide = 24;
        QPixmap image(kSide, kSide);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box(12 - 7.5, 12 - 7.5, 15, 15);
            // A soft dark shadow under the white symbol keeps it readable on
            // light and dark clips alike.
            for (double spread : {1.5, 1.0, 0.5}) {
                const double a = 0.9 / 3;
                Glyph::paint(p, "scissors", box.adjusted(-spread, -spread, spread, spread), QColor::fromRgbF(0, 0, 0, a),
                             QFont::DemiBold);
            }
            Glyph::paint(p, "scissors", box, Qt::white, QFont::DemiBold);
        }
        return QCursor(image, 12, 12);
    }();
    return cursor;
}

}  // namespace Cursors

std::pair<double, double> gripDrag(int part, double start, double end, double move, double bar, double minLength,
                                   double maxLength, double mirror) {
    const bool endGrip = part == 2;
    // Growth is positive outward for either grip and stops at the bar's end; a negative value
    // shrinks the thumb.
    const double growth = endGrip ? std::min(bar - end, move) : std::min(start, -move);
    const auto candidate = [&](double h) {
        if (endGrip) return std::pair{std::max(start - mirror * h, 0.0), end + h};
        return std::pair{start - h, std::min(end + mirror * h, bar)};
    };
    const auto fits = [&](double h) {
        const auto [s, e] = candidate(h);
        const double length = e - s;
        return length >= minLength - 0.0001 && length <= maxLength + 0.0001;
    };
    if (fits(growth)) return candidate(growth);
    double lo = 0;
    double hi = growth;
    // Halves the step between no movement and the full one until the length just fits. With ends
    // 20 and 60, a bar of 100, mirror 1 and a maximum of 60, moving the end grip by 30 would give
    // 0 and 90; the search settles near 10, giving about 10 and 70.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid;
    }
    return candidate(lo);
}

void paintPanelTopLight(QPainter& p, const QRectF& rect) {
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), Theme::ink(0.045));
}

}  // namespace qf
