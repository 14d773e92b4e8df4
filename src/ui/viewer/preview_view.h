#pragma once

// The viewer of one editor tab: the picture of the cut at the project's
// aspect, sized to the area or to the viewer zoom (scrollable when larger),
// with the transport bar below it. On the picture, from bottom to top: the
// preview surface, the empty-project prompt, the library hover frame, the
// mask handles and the subject or white-balance picker. Dragging on the
// picture moves the one selected clip (or title) as one live edit that
// becomes one undo step when the drag ends.
//
// The parts around the picture (transport bar, prompt, hover frame) are made
// by installViewerParts() (viewer_parts.cpp): it puts the bar in
// transportSlot() and hands the two picture layers to setPromptLayer() and
// setSourceFrameLayer(); the view shows each layer only while it applies.

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "editor/editor_model.h"
#include "ui/viewer/viewer_geometry.h"

class QScrollArea;
class QVBoxLayout;

namespace qf::viewer {

class BalancePicker;
class MaskHandles;
class PreviewSurface;
class PreviewView;
class SubjectPicker;

// The picture box: exactly the picture's size; the layers fill it. It takes
// the drag that moves the selected clip.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(PreviewView& view, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PreviewView& view_;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

class PreviewView : public QWidget {
    Q_OBJECT
public:
    // Insets of the picture area: 16 points left, right and top.
    static constexpr int kInset = 16;
    // A drag on the picture starts after this many points.
    static constexpr double kMoveMinDistance = 2;

    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // The tab shown; none leaves the picture black.
    void setModel(EditorModel* model);
    EditorModel* model() const { return model_; }

    // The viewer zoom: none fits the picture to the area; a number is the
    // factor where 1 shows one project pixel per device pixel.
    std::optional<double> zoom() const { return zoom_; }
    void setZoom(std::optional<double> zoom);

    // Where the transport bar goes, under the picture area.
    QVBoxLayout* transportSlot() const { return transportSlot_; }
    // The empty-project prompt and the library hover frame, made by the
    // parts; the view owns, places and shows them.
    void setPromptLayer(QWidget* layer);
    void setSourceFrameLayer(QWidget* layer);
    QWidget* promptLayer() const { return prompt_; }
    QWidget* sourceFrameLayer() const { return sourceFrame_; }

    // The picture's parts, for the parts around it and for tests.
    PreviewSurface& surface() const { return *surface_; }
    PictureBox& picture() const { return *box_; }
    QWidget& pictureArea() const { return *area_; }
    QScrollArea& scroller() const { return *scroller_; }
    MaskHandles* maskHandles() const { return handles_; }
    SubjectPicker* subjectPicker() const { return subjectPicker_; }
    BalancePicker* balancePicker() const { return balancePicker_; }

    // The screen's backing scale the zoom divides by (the primary screen's,
    // 2 when there is none); tests set it.
    double backingScale() const;
    void setBackingScale(std::optional<double> scale) {
        backingScale_ = scale;
        placePicture();
    }

    // The picture drag (the box calls these; translation in points).
    void moveChanged(QPointF translation);
    void moveEnded();

signals:
    void zoomChanged();
    void modelChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PictureBox;
    void watchModel();
    // Sizes and places the picture for the area, the project and the zoom.
    void placePicture();
    // Shows the layers that apply now and rebuilds the handles and pickers.
    void refreshLayers();
    // Whether the surface lies at the bottom of the picture's layers and
    // `above` on top, in that order.
    bool layersInOrder(const std::vector<QWidget*>& above) const;
    void layoutLayers();

    QPointer<EditorModel> model_;
    std::vector<QMetaObject::Connection> watch_;
    std::optional<double> zoom_;
    std::optional<double> backingScale_;
    // The running drag: its start point, and which axes edit a pan's start.
    std::optional<QPointF> moveStart_;
    bool moveEditsX_ = false;
    bool moveEditsY_ = false;

    QWidget* area_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QWidget* canvas_ = nullptr;
    PictureBox* box_ = nullptr;
    PreviewSurface* surface_ = nullptr;
    QPointer<QWidget> prompt_;
    QPointer<QWidget> sourceFrame_;
    MaskHandles* handles_ = nullptr;
    SubjectPicker* subjectPicker_ = nullptr;
    BalancePicker* balancePicker_ = nullptr;
    QWidget* transportHost_ = nullptr;
    QVBoxLayout* transportSlot_ = nullptr;
};

// Makes the parts around the picture for a new view (viewer_parts.cpp).
void installViewerParts(PreviewView& view);

}  // namespace qf::viewer
