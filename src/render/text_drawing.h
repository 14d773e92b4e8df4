#pragma once

// Text drawing shared by title and caption pictures: font choice, layout of
// centred, wrapped text into glyph outlines, and the bitmap they are drawn in.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include "model/title_records.h"
#include "platform/image/picture.h"

namespace qf::text {

// The installed family that takes the place of a font the project names
// (projects often name fonts this system lacks, e.g. "Helvetica"); the name
// itself when no mapping applies. An empty name means the system font.
QString installedFamily(const QString& requested);
// The system font's stand-in: a sans-serif of the same role.
QString systemFamily();
// A font of `pixelSize` pixels: the family `name` (mapped as above) with the
// bold weight when asked; failing that the face `name` names in full (family
// and style, e.g. "DejaVu Sans Bold"); failing that the system font with the
// bold weight when asked. `weight` overrides the boldness when given.
QFont fontFor(const QString& name, bool bold, double pixelSize, std::optional<QFont::Weight> weight = std::nullopt);

struct Span {
    QString text;
    QColor color;
    double extraSpacing = 0;  // pixels added after each character of the span
};

// Text laid out centred in lines no wider than `wrapWidth` (line feeds, and
// carriage returns, break lines; each paragraph between them reads in the
// direction of its first strong letter, so Hebrew and Arabic run from the
// right): the glyph outlines of each span with its colour, placed with the
// text block's top left at (0, 0), and the block's size (the widest line, and
// every line's height with its leading). A block wider or taller than
// `largest` is never drawn: its lines stop once it is taller, and it comes
// without outlines, so a megabyte of text costs no more than a bitmap's worth.
// With `breakWords`, a word wider than a line is broken between its letters
// onto as many lines as it needs; otherwise it runs past `wrapWidth`.
struct Laid {
    std::vector<std::pair<QPainterPath, QColor>> runs;
    // Glyphs of colour bitmap fonts (emoji), which have no outline to fill or
    // stroke: drawn as their font draws them, after the outlines.
    std::vector<std::pair<QGlyphRun, QColor>> pictures;
    double width = 0;
    double height = 0;
};
Laid layOut(const std::vector<Span>& spans, const QFont& font, double wrapWidth,
            double largest = std::numeric_limits<double>::infinity(), bool breakWords = false);

// A transparent premultiplied BGRA bitmap, and the picture over its pixels.
QImage newBitmap(int width, int height);
image::Picture pictureOf(QImage bitmap);

// True when text can be drawn at all (a GUI application exists).
bool available();

// A record colour as a QColor, each channel clamped to 0…1; `alpha` replaces the record's own.
QColor colour(const RGBA& c, std::optional<double> alpha = std::nullopt);

}  // namespace qf::text
