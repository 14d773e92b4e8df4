/*
 * Lays a prompt pill with a cancel cross over the viewer and turns a click into a subject pick or
 * a colour balance, depending on the overlay's kind. The prompt comes from the editor state, its
 * width sets the pill, and the pill places the cross; painting, tooltip and clicks share these
 * rectangles. Cancelling only clears the mode in the editor state, and the overlay neither hides
 * nor deletes itself. A click is settled on release, by where the press began.
 */
#include "ui/viewer/pickers.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "editor/editor_state.h"
#include "editor/transport.h"
#include "ui/look/controls.h"
#include "ui/viewer/viewer_geometry.h"

namespace qf::viewer {

namespace {

constexpr double kSymbolPoints = 11;
constexpr double kTextPoints = 12;
constexpr double kGap = 8;
constexpr double kPadLeft = 12;
constexpr double kPadRight = 6;
constexpr double kPadVertical = 6;
constexpr double kCancelSide = 18;
constexpr double kRingSide = 18;

// Looks the text up at run time in the "Viewer" context. Text without a translation comes back
// unchanged, so notes from the editor state can pass through here too.
QString viewerText(const QString& english) {
    return QCoreApplication::translate("Viewer", english.toUtf8().constData());
}

QFont symbolFont() { return pointFont(kSymbolPoints, QFont::DemiBold); }
QFont textFont() { return pointFont(kTextPoints, QFont::Medium); }

// The eyedropper: a slanted barrel with a bulb, in a square box.
void paintEyedropper(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.translate(box.center());
    // The shapes below are drawn upright around the box's centre, bulb at the top; the clockwise
    // turn puts the bulb at the upper right and the tip at the lower left.
    p.rotate(45);
    const double s = box.width();
    p.setPen(QPen(color, std::max(1.0, s * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0, -s * 0.05), QPointF(0, s * 0.5));
    p.drawRoundedRect(QRectF(-s * 0.16, -s * 0.22, s * 0.32, s * 0.2), 1, 1);
    p.setBrush(color);
    p.drawEllipse(QRectF(-s * 0.14, -s * 0.5, s * 0.28, s * 0.28));
    p.restore();
}

}  // namespace

PickerOverlay::PickerOverlay(Kind kind, EditorModel& model, QWidget* parent)
    : QWidget(parent), kind_(kind), model_(&model) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // The mode ends when the clip selection changes or playback starts
    // (stopping leaves it on).
    watch_.push_back(connect(&model.state(), &EditorState::selectionChanged, this, [this] { cancel(); }));
    watch_.push_back(connect(&model.transport(), &Transport::isPlayingChanged, this, [this] {
        if (model_ && model_->transport().isPlaying()) cancel();
    }));
    const auto note = kind_ == Kind::subject ? &EditorState::subjectNoteChanged : &EditorState::balanceNoteChanged;
    watch_.push_back(connect(&model.state(), note, this, [this] { update(); }));
}

// Qt would drop these connections by itself only in the QObject destructor, after this class's
// members are gone. Cutting them here keeps the lambdas from running on a half-destroyed overlay.
PickerOverlay::~PickerOverlay() {
    for (const auto& c : watch_) QObject::disconnect(c);
}

QString PickerOverlay::text() const {
    if (!model_) return {};
    if (kind_ == Kind::subject)
        return viewerText(model_->state().subjectNote().value_or(QStringLiteral("Click the person or object to mask")));
    return viewerText(model_->state().balanceNote().value_or(QStringLiteral("Click something white or grey in the picture")));
}

// Everything but the text adds up to 63 points across (12 + 11 + 8 + 8 + 18 + 6), so a text 200
// wide gives a pill of 263, centred in the widget. The tallest content sets the height, which is
// at least 18 + 12 = 30. A new note therefore also moves the cancel cross.
QRectF PickerOverlay::pillRect() const {
    const QFontMetricsF text(textFont());
    const double textWidth = text.horizontalAdvance(this->text());
    const double inner = std::max({kCancelSide, text.height(), QFontMetricsF(symbolFont()).height()});
    const double width = kPadLeft + kSymbolPoints + kGap + textWidth + kGap + kCancelSide + kPadRight;
    const double height = inner + 2 * kPadVertical;
    return QRectF((this->width() - width) / 2, kPillTop, width, height);
}

QRectF PickerOverlay::cancelRect() const {
    const QRectF pill = pillRect();
    return QRectF(pill.right() - kPadRight - kCancelSide, pill.center().y() - kCancelSide / 2, kCancelSide, kCancelSide);
}

// Clears the mode only if it is still on, so a selection change or playback start after it has
// ended sets nothing again.
void PickerOverlay::cancel() {
    if (!model_) return;
    if (kind_ == Kind::subject) {
        if (model_->state().subjectPicking()) model_->state().setSubjectPicking(std::nullopt);
    } else if (model_->state().balancing()) {
        model_->state().setBalancing(std::nullopt);
    }
}

void PickerOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Almost clear, so the picture shows and every point takes the click.
    p.fillRect(rect(), QColor(0, 0, 0, 0));

    if (kind_ == Kind::balance && pointer_) {
        const QRectF ring(pointer_->x() - kRingSide / 2, pointer_->y() - kRingSide / 2, kRingSide, kRingSide);
        // Drawn inside the circle: a 3-point dark border under a 1.5-point white one.
        p.setBrush(Qt::NoBrush);
        // Each path is inset by half its pen, so both strokes start at the circle's outer edge.
        // The dark one covers 0 to 3 points inwards and the white one 0 to 1.5, which leaves a
        // dark band inside the white.
        p.setPen(QPen(QColor(0, 0, 0, 153), 3));
        p.drawEllipse(ring.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(ring.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    const QRectF pill = pillRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 191));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QRectF symbol(pill.left() + kPadLeft, pill.center().y() - kSymbolPoints / 2, kSymbolPoints, kSymbolPoints);
    if (kind_ == Kind::balance) {
        paintEyedropper(p, symbol, Qt::white);
    } else {
        Glyph::paint(p, QStringLiteral("wand.and.sparkles"), symbol, Qt::white, QFont::DemiBold);
    }
    p.setFont(textFont());
    p.setPen(Qt::white);
    // The gaps on both sides come off again here, which leaves the text exactly the width
    // pillRect() measured for it.
    const QRectF words(symbol.right() + kGap, pill.top(), cancelRect().left() - kGap - symbol.right() - kGap,
                       pill.height());
    p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF x = cancelRect();
    // The cross is drawn 8 points wide (18 - 2 × 5), while the whole 18-point square takes the
    // click.
    Glyph::paint(p, QStringLiteral("xmark"), x.adjusted(5, 5, -5, -5), Qt::white, QFont::Bold);
}

bool PickerOverlay::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (cancelRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), viewerText(QStringLiteral("Cancel")), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

// Mouse tracking delivers moves with no button down, so the ring follows a hovering pointer. For
// the subject kind pointer_ stays empty, and leaving the widget then repaints nothing.
void PickerOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (kind_ == Kind::balance) {
        pointer_ = event->position();
        update();
    }
}

void PickerOverlay::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (pointer_) {
        pointer_.reset();
        update();
    }
}

void PickerOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressedCancel_ = cancelRect().contains(event->position());
}

void PickerOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    // A press that began on the cross never picks: released on the cross it cancels, released
    // elsewhere it does nothing. For other presses the release point is the one picked, not the
    // press point.
    if (pressedCancel_) {
        pressedCancel_ = false;
        if (cancelRect().contains(event->position())) cancel();
        return;
    }
    if (!model_) return;
    const QPointF at = pickerPosition(event->position(), width(), height());
    if (kind_ == Kind::subject) {
        model_->pickSubject(at.x(), at.y());
    } else {
        model_->balance(at.x(), at.y());
    }
}

}  // namespace qf::viewer
