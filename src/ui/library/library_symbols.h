#pragma once

// The library's own drawings of the symbols its panels name ("folder",
// "film", "magnifyingglass" …) on a 16 × 16 grid; the shell's symbol set
// draws the rest.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace qf::library {

// Whether the library draws the symbol itself.
bool drawsSymbol(const QString& name);
// Draws the symbol centred in `box`, `weight` thickening its strokes.
void paintSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color,
                 QFont::Weight weight = QFont::Medium);
// A rounded rectangle's outline as a path.
QPainterPath roundedPath(const QRectF& rect, double radius);
// The panels' medium-weight monospaced figures (durations, counts, times).
QFont figureFont(double points);
// A font of `points` at `weight` with extra letter spacing (section headings).
QFont spacedFont(double points, double spacing, QFont::Weight weight = QFont::DemiBold);
// `text` on one line of `width`, shortened by `mode` only when its letters do
// not fit: the letter spacing after the last letter takes no room.
QString elidedLine(const QString& text, const QFont& font, double width, Qt::TextElideMode mode);

// The warning mark of missing media: a yellow triangle with a dark "!".
void paintWarning(QPainter& p, const QPointF& center, double size);

}  // namespace qf::library
