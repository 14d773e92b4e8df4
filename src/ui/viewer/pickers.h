#pragma once

// The two click-to-pick modes over the viewer picture: the subject picker
// (the point a smart mask isolates) and the white-balance picker (a point
// that should read neutral). Each covers the picture with a crosshair and an
// instruction pill at the top, hands a click to the model as fractions of
// the picture, and stays until the model ends the mode, the user cancels,
// the clip selection changes or playback starts. Escape ends the
// white-balance mode through the window's key dispatch.

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "editor/editor_model.h"

namespace qf::viewer {

class PickerOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { subject, balance };
    // The pill sits this far below the top edge.
    static constexpr double kPillTop = 12;

    PickerOverlay(Kind kind, EditorModel& model, QWidget* parent = nullptr);
    ~PickerOverlay() override;

    Kind kind() const { return kind_; }
    // The pill's instruction: the model's note, or the mode's default.
    QString text() const;
    // The pill's rectangle and its cancel button's, in the overlay.
    QRectF pillRect() const;
    QRectF cancelRect() const;
    // Where the pointer hovers (white-balance picker only).
    std::optional<QPointF> pointer() const { return pointer_; }
    // Ends the mode, as the cancel button does.
    void cancel();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind_;
    QPointer<EditorModel> model_;
    std::vector<QMetaObject::Connection> watch_;
    std::optional<QPointF> pointer_;
    bool pressedCancel_ = false;
    bool pressed_ = false;
};

class SubjectPicker : public PickerOverlay {
    Q_OBJECT
public:
    SubjectPicker(EditorModel& model, QWidget* parent = nullptr) : PickerOverlay(Kind::subject, model, parent) {}
};

class BalancePicker : public PickerOverlay {
    Q_OBJECT
public:
    BalancePicker(EditorModel& model, QWidget* parent = nullptr) : PickerOverlay(Kind::balance, model, parent) {}
};

}  // namespace qf::viewer
