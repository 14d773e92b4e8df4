#include "render/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

namespace qf::text {

QString systemFamily() {
    static const QString family = [] {
        for (const char* f : {"DejaVu Sans", "Liberation Sans"})
            if (QFontDatabase::families().contains(f)) return QString(f);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QString installedFamily(const QString& requested) {
    // Same role and, where one exists, the same metrics: Liberation Sans is
    // metric-compatible with Helvetica and Arial, Liberation Serif with Times,
    // Liberation Mono with Courier.
    static const std::vector<std::pair<QString, QString>> map{
        {"helvetica", "Liberation Sans"},     {"helvetica neue", "Liberation Sans"}, {"arial", "Liberation Sans"},
        {"times", "Liberation Serif"},        {"times new roman", "Liberation Serif"},
        {"georgia", "DejaVu Serif"},          {"courier", "Liberation Mono"},       {"courier new", "Liberation Mono"},
        {"menlo", "DejaVu Sans Mono"},        {"monaco", "DejaVu Sans Mono"},       {"sf mono", "DejaVu Sans Mono"},
        {"sf pro", "DejaVu Sans"},            {"sf pro display", "DejaVu Sans"},    {"sf pro text", "DejaVu Sans"},
        {".applesystemuifont", "DejaVu Sans"}, {"system", "DejaVu Sans"},
    };
    if (requested.isEmpty()) return systemFamily();
    const QString key = requested.trimmed().toLower();
    for (const auto& [from, to] : map)
        if (key == from && QFontDatabase::families().contains(to)) return to;
    // An installed family however its name is cased ("liberation serif", as an
    // agent may write it), spelt as the system spells it.
    const QStringList families = QFontDatabase::families();
    if (families.contains(requested)) return requested;
    for (const QString& family : families)
        if (family.compare(requested.trimmed(), Qt::CaseInsensitive) == 0) return family;
    return requested;
}

namespace {

// A face named in full ("DejaVu Sans Bold", "Helvetica-BoldOblique"): an
// installed family (mapped as above) followed by one of its styles, compared
// without regard to case or spaces.
std::optional<QFont> namedFace(const QString& name) {
    auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')).toCaseFolded(); };
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        if (name[i] != QLatin1Char(' ') && name[i] != QLatin1Char('-')) continue;
        const QString family = installedFamily(name.left(i).trimmed());
        if (!QFontDatabase::families().contains(family)) continue;
        const QString wanted = squeezed(name.mid(i + 1));
        for (const QString& style : QFontDatabase::styles(family))
            if (squeezed(style) == wanted) return QFontDatabase::font(family, style, 12);
    }
    return std::nullopt;
}

}  // namespace

QFont fontFor(const QString& name, bool bold, double pixelSize, std::optional<QFont::Weight> weight) {
    QString family = installedFamily(name);
    QFont font;
    if (QFontDatabase::families().contains(family)) {
        font = QFont(family);
        font.setWeight(weight ? *weight : bold ? QFont::Bold : QFont::Normal);
    } else if (auto face = namedFace(name)) {
        // A full face name chooses its own weight and slant.
        font = *face;
    } else {
        font = QFont(systemFamily());
        font.setWeight(weight ? *weight : bold ? QFont::Bold : QFont::Normal);
    }
    // Fractional pixel sizes: points on a 72-dpi bitmap are pixels.
    font.setPointSizeF(std::max(pixelSize, 0.01));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

namespace {
constexpr int kDotsPerMeter72 = 2835;  // 72 dpi: one point is one pixel

// A font whose glyphs are colour bitmaps (the usual emoji font). Their glyphs
// are never asked for outlines: they have none, and asking spoils the font's
// own drawing of them for the rest of the process.
bool pictureFont(const QRawFont& raw) { return !raw.fontTable("CBLC").isEmpty(); }
}

Laid layOut(const std::vector<Span>& spans, const QFont& font, double wrapWidth, double largest, bool breakWords) {
    QString all;
    std::vector<std::pair<int, int>> ranges;  // each span's place in `all`
    for (const auto& s : spans) {
        QString t = s.text;
        // Every kind of line end breaks the line; a Windows pair breaks it once.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (QChar end : {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
            t.replace(end, QLatin1Char('\n'));
        ranges.push_back({static_cast<int>(all.size()), static_cast<int>(t.size())});
        all += t;
    }
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(kDotsPerMeter72);
    device.setDotsPerMeterY(kDotsPerMeter72);

    // Each paragraph (the text between line feeds) is laid out on its own, in
    // the direction its first strong letter gives: a Hebrew or Arabic line
    // reads from the right, numbers and Latin words inside it included.
    struct Paragraph {
        int from = 0;
        std::unique_ptr<QTextLayout> layout;
        std::vector<QTextLine> lines;
    };
    std::vector<Paragraph> paragraphs;
    double y = 0, widest = 0;
    const auto lay = [&](QTextOption::WrapMode wrap) {
        paragraphs.clear();
        y = 0, widest = 0;
        for (int from = 0; from <= all.size() && y <= largest;) {
            int to = static_cast<int>(all.indexOf(QLatin1Char('\n'), from));
            if (to < 0) to = static_cast<int>(all.size());
            const QString text = all.mid(from, to - from);
            Paragraph para{from, std::make_unique<QTextLayout>(text, font, &device), {}};
            QList<QTextLayout::FormatRange> formats;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                if (spans[i].extraSpacing == 0) continue;
                const int a = std::max(ranges[i].first, from), b = std::min(ranges[i].first + ranges[i].second, to);
                if (a >= b) continue;
                QTextLayout::FormatRange r;
                r.start = a - from;
                r.length = b - a;
                r.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                r.format.setFontLetterSpacing(spans[i].extraSpacing);
                formats.push_back(r);
            }
            QTextOption option(Qt::AlignLeft);
            option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            option.setWrapMode(wrap);
            para.layout->setTextOption(option);
            para.layout->setFormats(formats);
            para.layout->beginLayout();
            for (QTextLine line = para.layout->createLine(); line.isValid(); line = para.layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(wrapWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                widest = std::max(widest, line.naturalTextWidth());
                para.lines.push_back(line);
                if (y > largest) break;
            }
            para.layout->endLayout();
            paragraphs.push_back(std::move(para));
            from = to + 1;
        }
    };
    lay(QTextOption::WordWrap);
    if (breakWords && widest > wrapWidth && y <= largest) {
        // A word wider than a line, to be broken between its letters. Qt looks
        // ahead to the word's end for every line it breaks, which for a word of
        // a megabyte takes seconds; a word too long for any picture even when
        // broken is known from its unbroken width and is not laid out again.
        double fewest = 0;
        for (const Paragraph& para : paragraphs) {
            double total = 0, lowest = std::numeric_limits<double>::infinity();
            for (const QTextLine& line : para.lines) {
                total += line.naturalTextWidth();
                lowest = std::min(lowest, line.height());
            }
            if (!para.lines.empty()) fewest += std::ceil(total / wrapWidth) * lowest;
        }
        if (fewest > largest) {
            Laid laid;
            laid.width = wrapWidth;
            laid.height = fewest;
            return laid;
        }
        lay(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    Laid laid;
    laid.width = widest;
    laid.height = y;
    if (widest > largest || y > largest) return laid;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        QPainterPath path;
        for (const Paragraph& para : paragraphs) {
            const int a = std::max(ranges[i].first, para.from) - para.from;
            const int end = para.from + int(para.layout->text().size());
            const int b = std::min(ranges[i].first + ranges[i].second, end) - para.from;
            if (a >= b) continue;
            for (const QTextLine& line : para.lines) {
                // Each line centred within the block, wherever its direction put it.
                const double shift = (widest - line.naturalTextWidth()) / 2 - line.naturalTextRect().x();
                for (const QGlyphRun& run : line.glyphRuns(a, b - a)) {
                    const QRawFont raw = run.rawFont();
                    const auto glyphs = run.glyphIndexes();
                    const auto positions = run.positions();
                    QList<QPointF> at;
                    for (const QPointF& position : positions) at.push_back(position + QPointF(shift, 0));
                    if (pictureFont(raw)) {
                        // Colour emoji have no outline to fill: they are drawn as the font draws them.
                        QGlyphRun picture = run;
                        picture.setPositions(at);
                        laid.pictures.push_back({picture, spans[i].color});
                        continue;
                    }
                    for (int g = 0; g < glyphs.size(); ++g) path.addPath(raw.pathForGlyph(glyphs[g]).translated(at[g]));
                }
            }
        }
        if (!path.isEmpty()) laid.runs.push_back({path, spans[i].color});
    }
    return laid;
}

QImage newBitmap(int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(kDotsPerMeter72);
    img.setDotsPerMeterY(kDotsPerMeter72);
    return img;
}

image::Picture pictureOf(QImage bitmap) {
    if (bitmap.isNull()) return {};
    auto keep = std::make_shared<QImage>(std::move(bitmap));
    auto* bits = keep->bits();
    return {image::Frame::wrap(bits, keep->width(), keep->height(), static_cast<std::size_t>(keep->bytesPerLine()),
                               image::PixelFormat::bgra8, keep),
            0, 0};
}

bool available() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QColor colour(const RGBA& c, std::optional<double> alpha) {
    auto ch = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(ch(c.r), ch(c.g), ch(c.b), ch(alpha.value_or(c.a)));
}

}  // namespace qf::text
