#pragma once

// The track header column at the left of the timeline: one header per track
// row, laid out with the canvas's own row layout so the two always line up.

#include <QWidget>

namespace qf {

class EditorModel;

class TrackHeaders : public QWidget {
    Q_OBJECT
public:
    explicit TrackHeaders(EditorModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
};

}  // namespace qf
