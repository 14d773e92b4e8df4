/*
 * Supplies the small painted and laid-out pieces a popover is put together from: a field
 * background, a heading, a logo tile, wrapping text, a copyable line, a faint note and a centred
 * card. Wrapped text is measured, listed and painted through one shared layout routine, so the
 * height reported to Qt's layouts agrees with what is drawn at that width. Setters that can change
 * the height call updateGeometry so the parent layout asks again. The card stacks a logo, a title
 * and wrapped text, with optional buttons, as child widgets owned through Qt's parent links.
 */
#include "prompt/popover/popover_parts.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace PopoverLook {
QColor problemColor() { return QColor(229, 115, 92); }
QString lookUp(const char* english) { return QCoreApplication::translate("MagicPopover", english); }
// The UTF-8 bytes are a temporary that lives until the call returns, so the pointer must not be
// kept beyond it.
QString lookUp(const QString& english) { return lookUp(english.toUtf8().constData()); }
void paintField(QPainter& p, const QRectF& rect, const QColor& fill) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(rect, 8, 8);
    p.fillPath(back, fill);
    QPainterPath border;
    // Half a unit of inset keeps the 1-wide stroke wholly inside `rect`, where a widget's edge
    // would otherwise clip its outer half. The radius shrinks by the same half, 8 to 7.5, so both
    // curves share a centre.
    border.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.strokePath(border, QPen(Theme::ink(Theme::palette().strokeAlpha), 1));
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("heading");
    label->setFont(pointFont(13, QFont::DemiBold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Theme::text());
    label->setPalette(pal);
    return label;
}
}  // namespace PopoverLook

// ---- AppLogo ---------------------------------------------------------------------------------

AppLogo::AppLogo(MagicAgent::Kind kind, double size, QWidget* parent) : QWidget(parent), kind_(kind), size_(size) {
    // Widgets have whole sizes, so a fractional logo rounds up: 17.5 gets an 18 by 18 widget,
    // while painting still uses 17.5.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    // Clicks on the logo go to the widget beneath it, so a logo inside a button doesn't swallow
    // the press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppLogo::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QColor AppLogo::fill(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude ? QColor(217, 119, 87) : QColor(242, 242, 240);
}

QString AppLogo::symbol(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude ? QStringLiteral("asterisk") : QStringLiteral("circle.dashed");
}

QColor AppLogo::symbolColor(MagicAgent::Kind kind) { return kind == MagicAgent::Kind::claude ? Qt::white : Qt::black; }

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF square(0, 0, size_, size_);
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius(size_), cornerRadius(size_));
    p.fillPath(shape, fill(kind_));
    // The symbol takes half the side, centred: a logo of 20 gets a symbol of 10, set in by 5.
    const double side = 0.5 * size_;
    Glyph::paint(p, symbol(kind_), QRectF((size_ - side) / 2, (size_ - side) / 2, side, side), symbolColor(kind_),
                 QFont::Bold);
}

// ---- WrappedText -----------------------------------------------------------------------------

WrappedText::WrappedText(const QString& text, const QFont& font, QColor (*color)(), Qt::Alignment align,
                         double extraLeading, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), align_(align), leading_(extraLeading) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without this flag a layout would not ask heightForWidth, and text that wraps to more lines
    // would not gain height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setFixedColor(const QColor& color) {
    fixed_ = color;
    update();
}

void WrappedText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

namespace {

// Lays the text out in lines of `width`, `leading` points apart; calls `line`
// with each line placed. Returns the height of all lines.
template <typename Each>
double layOut(const QString& text, const QFont& font, double width, double leading, Qt::Alignment align, Each each) {
    double y = 0;
    // QTextLayout doesn't break at a newline character, so each paragraph gets its own layout.
    // Empty parts are kept: a blank line still takes up its height.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool first = true;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            // Leading goes between lines only, also across paragraphs, so none is added above the
            // very first.
            if (!first) y += leading;
            first = false;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        // The layout dies at the end of this pass, so the callback must use it at once and not
        // keep a reference.
        each(layout);
    }
    return y;
}

}  // namespace

QString WrappedText::joined(const QString& text, const QStringList& pieces) {
    constexpr char16_t kWordJoiner = u'\u2060';
    QString out = text;
    // The longest first: a piece inside a longer one is then already glued.
    QStringList longestFirst = pieces;
    // With pieces "ab" and "abc", gluing "ab" first would put a joiner inside "abc", which would
    // then no longer match and could break before the "c".
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& piece : longestFirst) {
        // One character has no inner gap to glue, and an empty piece has nothing to match.
        if (piece.size() < 2) continue;
        QString glued;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            // A word joiner has no width and forbids a break on either side. The wrap mode may
            // still split a piece that is wider than the whole line.
            if (i > 0) glued += QChar(kWordJoiner);
            glued += piece[i];
        }
        out.replace(piece, glued);
    }
    return out;
}

void WrappedText::setKeptWhole(const QStringList& pieces) {
    keptWhole_ = pieces;
    updateGeometry();
    update();
}

double WrappedText::layoutHeight(double width) const {
    return layOut(joined(text_, keptWhole_), font_, std::max(width, 1.0), leading_, align_, [](const QTextLayout&) {});
}

QStringList WrappedText::linesAt(double width) const {
    QStringList lines;
    layOut(joined(text_, keptWhole_), font_, std::max(width, 1.0), leading_, align_, [&lines](const QTextLayout& layout) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The joiners are taken out again, so callers can compare the lines with the text they
            // set.
            lines << layout.text().mid(line.textStart(), line.textLength()).remove(QChar(u'\u2060'));
        }
    });
    return lines;
}

// Rounds up, since a height of 30.2 cut to 30 would clip the last line.
int WrappedText::heightForWidth(int width) const { return static_cast<int>(std::ceil(layoutHeight(width))); }

void WrappedText::setWrapWidth(double width) {
    wrapWidth_ = width;
    updateGeometry();
}

QSize WrappedText::sizeHint() const {
    // A set wrap width wins, then the current width, then 300 for a widget that has none yet. It
    // steers only this hint; painting wraps at the real width.
    const int w = wrapWidth_ ? static_cast<int>(*wrapWidth_) : width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

// Zero width lets a layout make the text narrower than its hint.
QSize WrappedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The colour function is called at each paint, so a changed result shows at the next repaint,
    // unless a fixed colour was set.
    p.setPen(fixed_ ? *fixed_ : color_());
    layOut(joined(text_, keptWhole_), font_, width(), leading_, align_,
           [&p](const QTextLayout& layout) { layout.draw(&p, QPointF(0, 0)); });
}

// ---- CopyableLine -----------------------------------------------------------------------------

CopyableLine::CopyableLine(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setReadOnly(true);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9);
    setFont(mono);
    QPalette pal = palette();
    // The base is transparent so that the field painted beneath the line edit shows through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::Highlight, Theme::accent());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
    setTextMargins(8, 3, 8, 3);
    // Shows a long text from its start instead of scrolled to its end.
    setCursorPosition(0);
}

QSize CopyableLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The extra 24 covers the side text margins, 8 + 8, and leaves 8 spare; the 12 below covers 3
    // + 3 and leaves 6.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 24,
            static_cast<int>(std::ceil(metrics.height())) + 12};
}

void CopyableLine::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLineEdit opens its own, as a widget takes only
        // one active painter at a time.
        QPainter p(this);
        PopoverLook::paintField(p, QRectF(rect()), Theme::field());
    }
    QLineEdit::paintEvent(event);
}

void CopyableLine::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so the selection tested below is the final one.
    QLineEdit::mouseReleaseEvent(event);
    // A click takes the whole line; a drag keeps the part it chose.
    if (!hasSelectedText()) selectAll();
}

// ---- PlanNote ---------------------------------------------------------------------------------

PlanNote::PlanNote(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    // The text serves as the translation key, so text() returns the translated wording. The card
    // below shows its strings as given.
    label_ = new QLabel(PopoverLook::lookUp(text), this);
    label_->setFont(pointFont(10.5));
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Theme::textFaint());
    label_->setPalette(pal);
    row->addWidget(label_);
}

QString PlanNote::text() const { return label_->text(); }

// ---- CenteredCard -----------------------------------------------------------------------------

CenteredCard::CenteredCard(MagicAgent::Kind kind, const QString& title, const QString& text, QWidget* buttons,
                           QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    // Gaps differ from row to row, so the column's own spacing is off and each gap is added by
    // hand.
    column->setSpacing(0);
    auto* logo = new AppLogo(kind, PopoverLook::kCardLogo, this);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(9);
    title_ = new QLabel(title, this);
    title_->setObjectName("cardTitle");
    title_->setFont(pointFont(13, QFont::DemiBold));
    title_->setAlignment(Qt::AlignHCenter);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, Theme::text());
    title_->setPalette(pal);
    column->addWidget(title_);
    column->addSpacing(4);
    text_ = new WrappedText(text, pointFont(11.5), &Theme::textDim, Qt::AlignHCenter, 2, this);
    text_->setObjectName("cardText");
    // The 20 is the column's side margins, 10 + 10, so the hinted height is worked out at the
    // width the text will have in the popover.
    text_->setWrapWidth(PopoverLook::kWidth - 2 * PopoverLook::kPadding - 20);
    column->addWidget(text_);
    column->addSpacing(12);
    // Buttons may be null; otherwise the card becomes their parent and deletes them with itself.
    if (buttons) {
        buttons->setParent(this);
        column->addWidget(buttons, 0, Qt::AlignHCenter);
    }
}

QString CenteredCard::title() const { return title_->text(); }
QString CenteredCard::text() const { return text_->text(); }

}  // namespace qf
