#include "app/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qf {

QImage appIconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    // The body: a rounded square with a little margin, as desktop icons have.
    const QRectF body(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    QPainterPath square;
    square.addRoundedRect(body, s * 0.2, s * 0.2);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, QColor(0x2A, 0x2A, 0x2A));
    shade.setColorAt(1, QColor(0x0A, 0x0A, 0x0A));
    p.fillPath(square, shade);
    // The frame of a picture, in the accent colour.
    const QColor accent(0xFF, 0x4A, 0x1C);
    const QRectF frame(s * 0.22, s * 0.3, s * 0.56, s * 0.4);
    p.setPen(QPen(accent, s * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, s * 0.05, s * 0.05);
    // A play mark in its middle.
    QPainterPath play;
    const QPointF c = frame.center();
    play.moveTo(c.x() - s * 0.07, c.y() - s * 0.09);
    play.lineTo(c.x() + s * 0.1, c.y());
    play.lineTo(c.x() - s * 0.07, c.y() + s * 0.09);
    play.closeSubpath();
    p.fillPath(play, QColor(0xF2, 0xF2, 0xF0));
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(appIconImage(side)));
    return icon;
}

}  // namespace qf
