#pragma once

// The in/out capsule of the timeline toolbar: the in point, the out point,
// the length of the range and a button that clears both points. Each point
// is a button that moves the playhead there. Its times follow the user's
// time style and redraw when that style changes.

#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/time_text.h"

namespace qf {

class EditorModel;
class ThemeStore;

namespace range_readout {

inline constexpr double kHeight = 24;
inline constexpr double kLeadingInset = 10;
inline constexpr double kTrailingInset = 4;
inline constexpr double kSpacing = 6;
inline constexpr double kPointSpacing = 5;
inline constexpr double kClearSide = 16;
inline constexpr double kCorner = 7;

// A point's time in a time style: hundredths when simple, else timecode.
QString pointTime(double seconds, double fps, TimeStyle style);
// "Go to In (I sets it)", "Go to Out (O sets it)".
QString pointHelp(const QString& label);

}  // namespace range_readout

// One range point: its label and time; a click seeks there.
class RangePointButton : public QWidget {
    Q_OBJECT
public:
    RangePointButton(QString label, QWidget* parent = nullptr);
    void setTime(double seconds, const QString& text);
    double time() const { return time_; }
    const QString& timeText() const { return timeText_; }
    QSize sizeHint() const override;

signals:
    void clicked(double time);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    QString timeText_;
    double time_ = 0;
};

// The "✕" that clears both points.
class RangeClearButton : public HoverArea {
    Q_OBJECT
public:
    explicit RangeClearButton(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
};

class RangeReadout : public QWidget {
    Q_OBJECT
public:
    RangeReadout(EditorModel& model, ThemeStore& themes, QWidget* parent = nullptr);

    // The text for a range length: "9.9s", "10s", "1:15", "1:02:05".
    static QString length(double seconds);

    RangePointButton* inButton() const { return in_; }
    RangePointButton* outButton() const { return out_; }
    RangeClearButton* clearButton() const { return clear_; }
    // The "· 4.5s" text, empty while the range is shorter than a frame.
    QString lengthText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    EditorModel& model_;
    RangePointButton* in_;
    RangePointButton* out_;
    QWidget* length_;
    RangeClearButton* clear_;
};

}  // namespace qf
