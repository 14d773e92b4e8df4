/*
 * Builds and paints the widgets that settings pages are put together from. Text passes through
 * settingsText for translation and then mostly through settingsLabel, which fixes font, colour and
 * plain-text display. The painted widgets draw themselves from Theme colours. SegmentedChoice
 * derives its size, its painting and its hit-testing from one list of rectangles, and reports a
 * choice through its picked signal.
 */
#include "app/settings_rows.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>
#include <QVBoxLayout>

namespace qf {

QString settingsText(const char* english) { return QCoreApplication::translate("Settings", english); }
// The temporary byte array lives until the call returns, which is long enough for the lookup.
QString settingsText(const QString& english) { return settingsText(english.toUtf8().constData()); }

// The text is shown as given, so callers translate it first. Plain-text format keeps characters
// such as "<" from being read as markup.
QLabel* settingsLabel(const QString& text, double points, QFont::Weight weight, const QColor& color, bool wrap,
                      QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(pointFont(points, weight));
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    // Starting from the label's own palette leaves its other colour roles as they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
}

QColor settingsStroke() { return Theme::ink(Theme::palette().strokeAlpha); }

// The scroll area takes ownership of the content and resizes it to the viewport's width. With the
// horizontal bar off, content with a larger minimum width is cut off at the side.
QScrollArea* makeSettingsScroll(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page lies on the window's panel colour.
    QPalette pal = scroll->viewport()->palette();
    pal.setColor(QPalette::Window, Theme::panel());
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(true);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    const QColor handle = Theme::ink(0.22);
    // The numbered places are filled in order of their numbers, not of their position, so %5 near
    // the front takes the last argument, the panel colour. The handle is 10 px less 2 px on both
    // sides, 6 px wide, and its 3 px radius gives it round ends.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %5; width: 10px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, %4);"
                       " border-radius: 3px; min-height: 28px; margin: 2px 2px 2px 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.red())
            .arg(handle.green())
            .arg(handle.blue())
            .arg(handle.alpha())
            .arg(Theme::panel().name()));
    return scroll;
}

// Pen, brush and render hints are saved and restored, so the caller's painter comes back
// unchanged. The symbols drawn here use the largest square centred in the box, and a name not
// matched here gets the whole box.
void paintSettingsSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The stroke grows with the symbol but stays at least 1.2 wide: a side of 24 gives 2, a side
    // of 12 would give 1 and gets 1.2.
    const double line = std::max(1.2, side / 12);
    p.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("gearshape")) {
        const QPointF c = r.center();
        const double outer = side * 0.46;
        const double inner = side * 0.34;
        QPainterPath gear;
        const int teeth = 8;
        // Four points make one tooth, two on the outer radius and two on the inner, at steps of
        // 11.25 degrees. The half-step offset centres the first tooth on 0 degrees, with its outer
        // corners at -5.625 and 5.625; the next is centred on 45.
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = (i - 0.5) * M_PI / (teeth * 2);
            const double radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
            const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(c, side * 0.13, side * 0.13);
    } else if (name == QLatin1String("keyboard")) {
        const QRectF body(r.left(), r.top() + side * 0.2, side, side * 0.6);
        // Inset by half the pen's width, so the stroke stays within the body.
        p.drawRoundedRect(body.adjusted(line / 2, line / 2, -line / 2, -line / 2), side * 0.1, side * 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double key = side * 0.08;
        // Key centres run from 0.16 to 0.80 of the side across, in rows 0.17 and 0.31 below the
        // body's top. The bar below them stands for the space key.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col)
                p.drawRect(QRectF(body.left() + side * (0.16 + 0.16 * col) - key / 2,
                                  body.top() + side * (0.17 + 0.14 * row) - key / 2, key, key));
        p.drawRect(QRectF(body.left() + side * 0.3, body.top() + side * 0.42, side * 0.4, key));
    } else if (name == QLatin1String("magnifyingglass")) {
        const double radius = side * 0.3;
        const QPointF c(r.left() + side * 0.42, r.top() + side * 0.42);
        p.drawEllipse(c, radius, radius);
        // 0.72 is just over the cosine of 45 degrees, so the handle starts at the lens's rim. Its
        // far end stops one pen width short of the corner, which leaves room for the round cap.
        p.drawLine(QPointF(c.x() + radius * 0.72, c.y() + radius * 0.72), QPointF(r.right() - line, r.bottom() - line));
    } else {
        Glyph::paint(p, name, box, color);
    }
    p.restore();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSettingsSymbol(p, name_, QRectF(rect()), Theme::textFaint());
}

QWidget* makePageTitle(const QString& english, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 16);
    QLabel* label = settingsLabel(settingsText(english), 20, QFont::DemiBold, Theme::text(), false, holder);
    // The object name lets the heading be found with findChild.
    label->setObjectName("pageTitle");
    layout->addWidget(label);
    return holder;
}

namespace {

// Upper-casing follows the lookup because the table's key is the English text in its original
// spelling. The font is read back from the label so that the spacing is added to the size and
// weight already set.
QLabel* spacedCaps(const QString& english, double spacing, QWidget* parent) {
    QLabel* label = settingsLabel(settingsText(english).toUpper(), 10, QFont::DemiBold, Theme::textFaint(), false, parent);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(f);
    return label;
}

}  // namespace

QLabel* makeSectionLabel(const QString& english, QWidget* parent) { return spacedCaps(english, 1.4, parent); }

// ---- RoundedBox --------------------------------------------------------------------------

RoundedBox::RoundedBox(double radius, QColor fill, bool outlined, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), outlined_(outlined) {}

void RoundedBox::setFill(QColor fill) {
    // The colour takes effect at the next paint, which update() schedules.
    fill_ = std::move(fill);
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(path, fill_);
    if (outlined_) {
        // Drawn inside the edge, as a 1 pt inner outline.
        QPainterPath inner;
        // A 1 pt pen straddles its path, so moving the path in by 0.5 puts the whole stroke inside
        // the widget. The radius shrinks by the same 0.5 to keep both curves concentric: 10
        // becomes 9.5.
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
        p.setPen(QPen(settingsStroke(), 1));
        p.drawPath(inner);
    }
}

// ---- SettingsSection ---------------------------------------------------------------------

SettingsSection::SettingsSection(const QString& english, QWidget* content, QWidget* parent) : QWidget(parent) {
    // Title and box are stacked in this widget's layout. Adding the content to the box's layout
    // makes it the box's child, so it is deleted along with the section.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    title_ = spacedCaps(english, 1.5, this);
    title_->setContentsMargins(2, 0, 0, 0);
    column->addWidget(title_);
    box_ = new RoundedBox(10, Theme::field(), true, this);
    auto* inside = new QVBoxLayout(box_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    inside->addWidget(content);
    column->addWidget(box_);
}

// ---- SettingsRow -------------------------------------------------------------------------

SettingsRow::SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = settingsLabel(settingsText(title), 13, QFont::Normal, Theme::text(), true, this);
    // Created empty, because setDetail at the end does both the lookup and the showing or hiding.
    detail_ = settingsLabel(QString(), 11, QFont::Normal, Theme::textDim(), true, this);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // The stretch gives the texts all width the control doesn't need, which also sets where they
    // wrap.
    line->addLayout(texts, 1);
    // A row may have no control; control() then returns null.
    if (control) {
        control->setParent(this);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    setDetail(detail);
}

// An empty explanation is hidden as well as cleared, because a hidden label takes no room in the
// layout and the title is then centred alone. It can be called again at any time to change or
// remove the text.
void SettingsRow::setDetail(const QString& english) {
    detail_->setText(english.isEmpty() ? QString() : settingsText(english));
    detail_->setVisible(!english.isEmpty());
}

QString SettingsRow::detailText() const { return detail_->isVisible() ? detail_->text() : QString(); }

// ---- SegmentedChoice ---------------------------------------------------------------------

SegmentedChoice::SegmentedChoice(std::vector<Option> options, QString selection, bool mono, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), mono_(mono) {
    // The size is worked out once from the options handed over, so they must be in place before
    // this runs, as the initializer list ensures.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

// Takes the place of QWidget::font() inside this class. Measuring and painting must both use it,
// or labels would not fit their segments.
QFont SegmentedChoice::font() const {
    if (!mono_) return pointFont(12);
    QFont f = pointFont(11.5, QFont::Medium);
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    return f;
}

// The one source of the segment geometry, in the order of the options. A segment is its label's
// width rounded up plus 22, or 11 on either side: labels 30.4 and 41 wide give widths 53 and 63,
// so the segments run from 2 to 55 and from 55 to 118.
std::vector<QRectF> SegmentedChoice::segmentRects() const {
    const QFontMetricsF metrics(font());
    std::vector<QRectF> out;
    double x = kPad;
    for (const Option& o : options_) {
        const double w = std::ceil(metrics.horizontalAdvance(settingsText(o.label))) + 22;
        out.emplace_back(x, kPad, w, kHeight);
        x += w;
    }
    return out;
}

// The last segment's right edge plus the padding: segments ending at 118 make the widget 120 wide
// and 26 high. With no options the width is just the padding.
QSize SegmentedChoice::sizeHint() const {
    const auto rects = segmentRects();
    const double w = rects.empty() ? 0 : rects.back().right();
    return {static_cast<int>(std::ceil(w + kPad)), static_cast<int>(kHeight + 2 * kPad)};
}

void SegmentedChoice::setSelection(const QString& value) {
    // An unchanged value costs no repaint.
    if (selection_ == value) return;
    selection_ = value;
    update();
}

// The selection is moved before the signal goes out, so a listener that reads selection() sees the
// new value. The signal is sent even when the value was already selected.
void SegmentedChoice::pick(const QString& value) {
    setSelection(value);
    emit picked(value);
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    // The track's radius of 7 less the padding of 2 gives the segments' 5, which keeps the corners
    // concentric.
    track.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(track, Theme::ink(0.06));
    p.setFont(font());
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const bool selected = options_[i].value == selection_;
        if (selected) {
            QPainterPath seg;
            seg.addRoundedRect(rects[i], 5, 5);
            p.fillPath(seg, Theme::ink(0.16));
        }
        p.setPen(selected ? Theme::text() : Theme::textDim());
        p.drawText(rects[i], Qt::AlignCenter, settingsText(options_[i].label));
    }
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The same rectangles as in painting, so a release in the padding around the segments picks
    // nothing.
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position())) pick(options_[i].value);
}

// ---- ToggleSwitch ------------------------------------------------------------------------

ToggleSwitch::ToggleSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    // Must precede setChecked, which does nothing on a button that isn't checkable.
    // QAbstractButton then handles clicks, keys and the toggled signal; this class adds the look.
    setCheckable(true);
    setChecked(on);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At 32 by 18 the track is 31 by 17, from 0.5 to 31.5 across. The knob is then 13 wide with a
    // gap of 2, and its left edge lies at 2.5 when off and at 16.5 when on.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(track, isChecked() ? Theme::accent() : Theme::ink(0.16));
    const double knob = r.height() - 4;
    const double x = isChecked() ? r.right() - 2 - knob : r.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
}

}  // namespace qf
