/*
 * Shows the In and Out times, the length of the play range and a clear button on a rounded
 * background. What it shows is read afresh from the model's project by refresh(), which runs at
 * the end of construction and again on each project or time style change; the child widgets keep
 * just the values last handed to them. Clicks go the other way: a point seeks the transport to its
 * time and the clear button calls the model, and neither handler updates the readout itself.
 */
#include "editor/document_history.h"
#include "ui/timeline/range_readout.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/defaults.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/transport.h"

namespace qf {

namespace {

QFont labelFont() { return pointFont(11, QFont::Medium); }

// A fixed-width face keeps the text's width steady while its digits change. The style hint guides
// Qt's choice when no family of that name is found.
QFont timeFont() {
    QFont f = pointFont(11, QFont::Medium);
    f.setFamilies({QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Looks the text up at run time, so the labels can be stored in English; a text without a
// translation comes back unchanged.
QString translated(const char* english) { return QCoreApplication::translate("RangeReadout", english); }

// The length after the points: plain text in the faint colour.
class LengthText : public QWidget {
public:
    explicit LengthText(QWidget* parent) : QWidget(parent) {}
    void setText(const QString& text) {
        // refresh() runs on every project change, so an unchanged text must not cost a new layout
        // and repaint.
        if (text == text_) return;
        text_ = text;
        // The size hint depends on the text, so the layout has to be told; update() alone would
        // repaint at the old width.
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const QFontMetricsF m(labelFont());
        // Rounded up, because cutting the fraction off would clip the last glyph: an advance of
        // 40.2 needs 41.
        return {static_cast<int>(std::ceil(m.horizontalAdvance(text_))), static_cast<int>(range_readout::kHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(labelFont());
        p.setPen(Theme::textFaint());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
};

}  // namespace

namespace range_readout {

QString pointTime(double seconds, double fps, TimeStyle style) {
    return QString::fromStdString(style == TimeStyle::simple ? Timecode::simple(seconds) : Timecode::full(seconds, fps));
}

QString pointHelp(const QString& label) {
    // Compares the untranslated label, which is why callers must pass the English word; any label
    // other than "In" gets the letter O.
    const QString letter = label == QLatin1String("In") ? QStringLiteral("I") : QStringLiteral("O");
    return QCoreApplication::translate("RangeReadout", "Go to %1 (%2 sets it)").arg(translated(label.toUtf8().constData()), letter);
}

}  // namespace range_readout

// ---- a range point -----------------------------------------------------------------------------

RangePointButton::RangePointButton(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
    setToolTip(range_readout::pointHelp(label_));
    setFixedHeight(static_cast<int>(range_readout::kHeight));
}

void RangePointButton::setTime(double seconds, const QString& text) {
    // Stored before the text is compared: two different times can read the same, and a click must
    // still send the newer one.
    time_ = seconds;
    if (text == timeText_) return;
    timeText_ = text;
    updateGeometry();
    update();
}

QSize RangePointButton::sizeHint() const {
    // Adds up the same parts, in the same fonts, as paintEvent lays out; a change to one must be
    // made in the other.
    const double w = QFontMetricsF(labelFont()).horizontalAdvance(translated(label_.toUtf8().constData())) +
                     range_readout::kPointSpacing + QFontMetricsF(timeFont()).horizontalAdvance(timeText_);
    return {static_cast<int>(std::ceil(w)), static_cast<int>(range_readout::kHeight)};
}

void RangePointButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString label = translated(label_.toUtf8().constData());
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label);
    p.setFont(labelFont());
    p.setPen(Theme::textFaint());
    // The extra unit of width leaves room for rounding, so the label's end is not clipped.
    p.drawText(QRectF(0, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.setFont(timeFont());
    p.setPen(Theme::text());
    // The rectangle runs past the widget's right edge, which does no harm because the text is
    // aligned left.
    p.drawText(QRectF(labelWidth + range_readout::kPointSpacing, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
               timeText_);
}

void RangePointButton::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) emit clicked(time_);
}

// ---- the clear button ----------------------------------------------------------------------------

RangeClearButton::RangeClearButton(std::function<void()> action, QWidget* parent)
    : HoverArea(parent), action_(std::move(action)) {
    setFixedSize(static_cast<int>(range_readout::kClearSide), static_cast<int>(range_readout::kClearSide));
    setToolTip(QCoreApplication::translate("RangeReadout", "Clear In and Out (Shift+X)"));
}

void RangeClearButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(pointFont(10, QFont::DemiBold));
    // Blends from the faint colour to the full text colour as the hover level rises.
    p.setPen(mixColor(Theme::textFaint(), Theme::text(), hoverLevel()));
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(0x2715)));
}

void RangeClearButton::mouseReleaseEvent(QMouseEvent* event) {
    // Calling an empty std::function would throw, so the action is tested first.
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- the readout -----------------------------------------------------------------------------------

RangeReadout::RangeReadout(EditorModel& model, ThemeStore& themes, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(static_cast<int>(range_readout::kHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(static_cast<int>(range_readout::kLeadingInset), 0,
                            static_cast<int>(range_readout::kTrailingInset), 0);
    row->setSpacing(static_cast<int>(range_readout::kSpacing));
    in_ = new RangePointButton(QStringLiteral("In"), this);
    out_ = new RangePointButton(QStringLiteral("Out"), this);
    length_ = new LengthText(this);
    // The button is a child of the readout and is destroyed with it, so the captured pointer stays
    // valid for as long as clicks can arrive.
    clear_ = new RangeClearButton([this] { model_.clearRange(); }, this);
    row->addWidget(in_, 0, Qt::AlignVCenter);
    row->addWidget(out_, 0, Qt::AlignVCenter);
    row->addWidget(length_, 0, Qt::AlignVCenter);
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    // A seek pauses and puts the playhead on the frame grid.
    connect(in_, &RangePointButton::clicked, this, [this](double t) { model_.transport().seek(t); });
    connect(out_, &RangePointButton::clicked, this, [this](double t) { model_.transport().seek(t); });
    connect(&model_.history(), &DocumentHistory::projectChanged, this, &RangeReadout::refresh);
    connect(&themes, &ThemeStore::timeStyleChanged, this, &RangeReadout::refresh);
    // Colours are read from Theme while painting, so a new theme needs a repaint but no refresh().
    // qOverload picks the update() that takes no arguments.
    connect(&themes, &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

QString RangeReadout::length(double x) {
    // NaN fails every comparison and would otherwise reach the integer cast below, which is
    // undefined for it; infinity is caught by the first test. Below a minute, 4.5 gives "4.5s" and
    // 42.4 gives "42s".
    if (x >= 60 || std::isnan(x)) return QString::fromStdString(Timecode::shortForm(x));
    // QString::number writes a point whatever the C locale says.
    if (x < 10) return QString::number(x, 'f', 1) + QLatin1Char('s');
    return QString::number(static_cast<long long>(std::round(x))) + QLatin1Char('s');
}

// The cast relies on the constructor, which puts a LengthText in length_ and nothing else.
QString RangeReadout::lengthText() const { return static_cast<LengthText*>(length_)->text(); }

void RangeReadout::refresh() {
    const Project& p = model_.project();
    const TimeStyle style = currentTimeStyle(Defaults::shared());
    // A point that is not set falls back to the project's start or end, so both buttons always
    // have a time to show and to seek to.
    const double in = p.inPoint.value_or(0);
    const double out = p.outPoint.value_or(p.duration());
    in_->setTime(in, range_readout::pointTime(in, p.fps, style));
    out_->setTime(out, range_readout::pointTime(out, p.fps, style));
    const auto range = p.playRange();
    auto* text = static_cast<LengthText*>(length_);
    text->setText(range ? QStringLiteral("\u00B7 ") + length(range->end - range->start) : QString());
    // Without a play range the text is emptied and the widget hidden, which also takes it out of
    // the row's layout; the two points and the clear button stay.
    length_->setVisible(range.has_value());
}

void RangeReadout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A parent paints before its children, so this lies beneath the texts and the button.
    capsule.addRoundedRect(QRectF(rect()), range_readout::kCorner, range_readout::kCorner);
    p.fillPath(capsule, Theme::bg());
}

}  // namespace qf
