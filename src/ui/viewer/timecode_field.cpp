/*
 * Shows a time as text that turns into an edit box on a click, and converts between seconds,
 * frames and typed text. A press opens the box; Enter or a loss of focus commits it and Escape
 * cancels, and each way out passes through the same closing step. The editing flag decides what is
 * painted, how wide the field is and whether a late event still counts. Size changes go through
 * one refit step that also tells the surroundings. The live variant feeds the field from a clock's
 * frame count.
 */
#include "ui/viewer/timecode_field.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/defaults.h"
#include "ui/look/theme.h"
#include "editor/timeline_view_state.h"

namespace qf::viewer {

// ---- pure text helpers ---------------------------------------------------------------

QString timeText(double seconds, double fps, TimeStyle style) {
    // The simple style does not use the rate; the full one needs it.
    const std::string text = style == TimeStyle::simple ? Timecode::simple(seconds) : Timecode::full(seconds, fps);
    return QString::fromStdString(text);
}

QString timeText(double seconds, double fps) { return timeText(seconds, fps, currentTimeStyle(Defaults::shared())); }

std::optional<double> typedTime(const QString& text, double fps) {
    // Typed text is read in the style currently set for display. Unreadable or non-finite results
    // become none, so callers need one check.
    auto seconds = Timecode::parse(text.toStdString(), fps, currentTimeStyle(Defaults::shared()));
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    return seconds;
}

double frameTime(long long frame, double fps) {
    // The negated comparison also catches NaN. Frame 45 at 30 fps is 1.5 seconds; an unusable rate
    // gives 0 instead of a division by zero.
    if (!(fps > 0) || !std::isfinite(fps)) return 0;
    return static_cast<double>(frame) / fps;
}

QFont monoFont(double points, QFont::Weight weight) {
    QFont f = pointFont(points, weight);
    f.setFamilies({QStringLiteral("monospace")});
    // The style hint lets Qt pick another fixed-width font where no family has that name.
    f.setStyleHint(QFont::Monospace);
    return f;
}

// ---- TimecodeField -----------------------------------------------------------------------

TimecodeField::TimecodeField(double time, double fps, double size, std::function<void(double)> onJump,
                             QWidget* parent)
    : HoverArea(parent), time_(time), fps_(fps), size_(size), onJump_(std::move(onJump)) {
    setToolTip(tr("Click to type a time"));
    setCursor(Qt::IBeamCursor);
    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("timecodeEditor"));
    editor_->setFrame(false);
    editor_->setPlaceholderText({});
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, &TimecodeField::commit);
    // textEdited reports typing but not setText, so beginEditing has to refit by itself.
    connect(editor_, &QLineEdit::textEdited, this, &TimecodeField::refit);
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, &TimecodeField::refit);
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
    refit();
}

void TimecodeField::setTime(double time) {
    if (time == time_) return;
    // Measured before time_ changes. In a fixed-width font the width follows the character count,
    // so a playing clock mostly repaints and refits just when the text gains or loses a character.
    // An open edit box keeps what was typed.
    const qsizetype before = displayText().size();
    time_ = time;
    if (displayText().size() != before) {
        refit();
    } else {
        update();
    }
}

void TimecodeField::setFps(double fps) {
    if (fps == fps_) return;
    fps_ = fps;
    refit();
}

void TimecodeField::setTextSize(double size) {
    if (size == size_) return;
    size_ = size;
    refit();
}

QString TimecodeField::displayText() const { return timeText(time_, fps_); }

QString TimecodeField::text() const { return editor_->text(); }

QFont TimecodeField::textFont() const {
    QFont f = monoFont(size_, QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return f;
}

QSize TimecodeField::sizeHint() const {
    const QFontMetricsF fm(textFont());
    double w = fm.horizontalAdvance(displayText());
    // While editing, the field grows with the typed text but does not get narrower than the shown
    // time. The 2 extra points leave room for the cursor.
    if (editing_) w = std::max(w, fm.horizontalAdvance(editor_->text()) + 2);
    return QSize(static_cast<int>(std::ceil(w + 2 * kInset)), static_cast<int>(kHeight));
}

void TimecodeField::refit() {
    editor_->setFont(textFont());
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, Theme::text());
    editor_->setPalette(pal);
    // Resizing places the edit box through resizeEvent. The signal below goes out even when the
    // size came out the same.
    resize(sizeHint());
    update();
    emit sizeChanged();
}

void TimecodeField::resizeEvent(QResizeEvent*) {
    // The width gets back the 2 points that sizeHint adds, and never drops below zero in a very
    // narrow field.
    editor_->setGeometry(QRect(static_cast<int>(kInset), 0, std::max(0, width() - static_cast<int>(2 * kInset) + 2),
                               static_cast<int>(kHeight)));
}

void TimecodeField::beginEditing() {
    if (editing_) return;
    // The text and the flag are set before refit because sizeHint reads both. The box is shown
    // before it takes focus, since a hidden widget cannot receive it at once.
    editor_->setText(displayText());
    editing_ = true;
    refit();
    editor_->show();
    editor_->selectAll();
    editor_->setFocus(Qt::MouseFocusReason);
}

void TimecodeField::endEditing() {
    // Editing ends before the box goes away, so the focus loss its hiding
    // causes commits nothing more.
    editing_ = false;
    editor_->hide();
    refit();
}

void TimecodeField::commit() {
    // Enter closes the box, whose hiding can send a focus loss and so a second call; this check
    // stops that one from jumping again.
    if (!editing_) return;
    // The text is read while the box is still open, and the callback runs last, when the field is
    // already back in its display state. Text that is no time closes the box without a jump.
    const std::optional<double> seconds = typedTime(editor_->text(), fps_);
    endEditing();
    if (seconds && onJump_) onJump_(*seconds);
}

void TimecodeField::cancel() {
    if (!editing_) return;
    // The typed text may stay in the hidden box, as beginEditing replaces it.
    endEditing();
}

bool TimecodeField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            // Escape belongs to the box while it is open, not to the shortcuts.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && editing_) {
                // Accepting the ShortcutOverride makes Qt deliver Escape as a plain key press
                // instead of firing a shortcut; that press then cancels.
                event->accept();
                if (event->type() == QEvent::KeyPress) cancel();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && editing_) {
            // The event is not swallowed here, so the line edit still handles its own loss of
            // focus.
            commit();
        }
    }
    return HoverArea::eventFilter(watched, event);
}

void TimecodeField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !editing_) beginEditing();
}

void TimecodeField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kCorner, kCorner);
    const double fill = editing_ ? 1.0 : hoverLevel();
    if (fill > 0) {
        QColor c = Theme::field();
        // The background fades in with the hover level and is at full strength while editing.
        c.setAlphaF(static_cast<float>(c.alphaF() * fill));
        p.fillPath(shape, c);
    }
    if (editing_) {
        QColor c = Theme::text();
        c.setAlphaF(0.85f);
        p.setPen(QPen(c, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCorner - 0.5, kCorner - 0.5);
        // The line edit draws the text while it is open; painting it here too would show it twice.
        return;
    }
    p.setFont(textFont());
    p.setPen(Theme::text());
    // Uses the same inset and 2 point allowance as the edit box, so the text stays in place when
    // editing starts.
    p.drawText(box.adjusted(kInset, 0, -kInset + 2, 0), Qt::AlignLeft | Qt::AlignVCenter, displayText());
}

// ---- LiveTimecodeField --------------------------------------------------------------------

LiveTimecodeField::LiveTimecodeField(Clock& clock, double fps, double size, std::function<void(double)> onJump,
                                     QWidget* parent)
    : TimecodeField(frameTime(clock.frame(), fps), fps, size, std::move(onJump), parent), clock_(clock) {
    // The rate is read at each frame change, so a later setFps applies. The clock is held by
    // reference and must outlive the use of this field.
    connect(&clock_, &Clock::frameChanged, this,
            [this](long long frame) { setTime(frameTime(frame, this->fps())); });
}

void LiveTimecodeField::setFps(double fps) {
    TimecodeField::setFps(fps);
    // The same frame is another time at a new rate: frame 60 is 2 seconds at 30 fps but 2.4 at 25.
    // Without this, a paused clock would leave the old time showing.
    setTime(frameTime(clock_.frame(), fps));
}

}  // namespace qf::viewer
