#pragma once

// The time display of the transport bar: shows a time in the user's time
// style and turns into a text box on a click, so a time can be typed to jump
// to. `LiveTimecodeField` follows the editor's frame clock.

#include <functional>
#include <optional>

#include <QFont>
#include <QString>

#include "ui/look/controls.h"
#include "model/time_text.h"

class QLineEdit;

namespace qf {
class Clock;
}

namespace qf::viewer {

// ---- pure text helpers ---------------------------------------------------------------

// A time in a style: "M:SS.hh" (simple) or "HH:MM:SS:FF" at `fps` (timecode).
QString timeText(double seconds, double fps, TimeStyle style);
// The same in the style in force now.
QString timeText(double seconds, double fps);
// A typed time in seconds, read in the style in force; none when the text is
// not a time, or when what it says is not a finite number of seconds.
std::optional<double> typedTime(const QString& text, double fps);
// The seconds a frame number stands for at `fps`; 0 when the rate is unusable.
double frameTime(long long frame, double fps);
// The monospaced face of the time displays, `points` large.
QFont monoFont(double points, QFont::Weight weight = QFont::Normal);

// ---- widgets ---------------------------------------------------------------------------

class TimecodeField : public HoverArea {
    Q_OBJECT
public:
    // The space inside the highlight on each side; the field is placed this
    // much further left so its text lines up with plain text in its place.
    static constexpr double kInset = 7;
    static constexpr double kHeight = 26;
    static constexpr double kCorner = 6;

    TimecodeField(double time, double fps, double size, std::function<void(double)> onJump,
                  QWidget* parent = nullptr);

    double time() const { return time_; }
    double fps() const { return fps_; }
    double textSize() const { return size_; }
    void setTime(double time);
    void setFps(double fps);
    void setTextSize(double size);

    // What the field shows while not editing, in the style in force.
    QString displayText() const;
    bool editing() const { return editing_; }
    // The text being typed.
    QString text() const;
    QLineEdit* editor() const { return editor_; }

    // As a click does: the text box opens on the shown time with the focus.
    void beginEditing();
    // Reads the typed text and jumps when it is a time; editing ends either way.
    void commit();
    // Editing ends without a jump.
    void cancel();

    QSize sizeHint() const override;
    QFont textFont() const;

signals:
    // The field's width changed (a new time style, text size or typed text).
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endEditing();
    void refit();

    double time_;
    double fps_;
    double size_;
    std::function<void(double)> onJump_;
    bool editing_ = false;
    QLineEdit* editor_ = nullptr;
};

// The field on the editor's frame clock: the time shown is the clock's frame
// over the sequence rate, redrawn only when the frame changes.
class LiveTimecodeField : public TimecodeField {
    Q_OBJECT
public:
    LiveTimecodeField(Clock& clock, double fps, double size, std::function<void(double)> onJump,
                      QWidget* parent = nullptr);
    void setFps(double fps);

private:
    Clock& clock_;
};

}  // namespace qf::viewer
