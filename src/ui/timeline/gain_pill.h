#pragma once

// The small level field of an audio track header: shows the track level in
// dB, changes it by a sideways drag (0.15 dB per point) and, clicked, turns
// into a text field for a typed value. It edits nothing itself: every new
// level goes to `onChange` and the end of a drag or an accepted typed value
// to `onEnd`, so the owner can apply the values live and commit them once.

#include <functional>
#include <optional>

#include <QPointF>
#include <QPointer>
#include <QString>

#include "ui/look/controls.h"

class QLineEdit;

namespace qf {

// ---- pure arithmetic ----------------------------------------------------------------------

namespace GainPillMath {
inline constexpr double kMin = -60;
inline constexpr double kMax = 12;
inline constexpr double kPerPoint = 0.15;
inline constexpr double kDragStart = 3;  // points the pointer moves before a drag begins

// `value` on the 0.1 dB grid (ties away from zero), then held to −60 … +12.
double settle(double value);
// The level a drag reports: the level at the drag's start plus dx × 0.15.
double dragged(double startDB, double dx);
// The pill's face: the level's dB text without " dB" ("+3.5", "−12.0", "−∞").
QString face(double db);
// What the field holds when typing starts: "-60" for silence, else "%.1f".
QString fieldText(double db);
// A typed level: an optional sign ("+", "-" or "−"), digits with at most one
// decimal point (or comma) and an optional "dB", spaces around allowed.
// Anything else is refused (none). The result is settled onto the grid.
std::optional<double> typed(const QString& text);
}  // namespace GainPillMath

// ---- widget --------------------------------------------------------------------------------

class GainPill : public HoverArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 46;
    static constexpr int kHeight = 22;

    GainPill(double db, std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent = nullptr);

    double db() const { return db_; }
    // The owner shows a new level (after an edit or from the project).
    void setDB(double db);

    bool editing() const { return editing_; }
    bool dragging() const { return startDB_.has_value(); }
    // The text field while editing, else null.
    QLineEdit* field() const { return editing_ ? field_ : nullptr; }
    // The face shown while not editing.
    QString faceText() const { return GainPillMath::face(db_); }
    QColor contentColor() const;
    QColor fillColor() const;

    // Opens the field as a click does.
    void beginEditing();
    // Accepts the typed text (Return, or the field losing the focus).
    void commit();
    // Drops the typed text (Escape).
    void cancel();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endEditing();
    // While the field is open, a press anywhere outside the pill accepts
    // the text, as the field losing the focus does.
    void watchOutsidePresses(bool on);

    double db_;
    std::function<void(double)> onChange_;
    std::function<void()> onEnd_;
    std::optional<double> startDB_;
    bool editing_ = false;
    std::optional<QPointF> pressAt_;
    bool moved_ = false;  // the press has become a drag
    QLineEdit* field_ = nullptr;
};

}  // namespace qf
