#pragma once

// The marker panel: shown in a popover at a marker chosen on the timeline. It
// shows the marker's time, renames it, picks its tint or deletes it, and,
// when the project has two markers or more, lists them all in time order; a
// click on a row moves the playhead there and turns the panel to that marker.
// The canvas opens, moves and closes the popover as the model's
// `editingMarker` changes (TimelineCanvas::showMarkerPanel).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "model/marker.h"
#include "model/time_text.h"
#include "platform/core/uuid.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace qf {

class EditorModel;

namespace timeline {

inline constexpr double kMarkerPanelWidth = 270;
inline constexpr double kMarkerRowHeight = 26;
inline constexpr double kMarkerRowPitch = 28;  // a row and the space under it
inline constexpr int kMarkerRowsShown = 7;
// The list of markers is shown from this many on.
inline constexpr std::size_t kMarkerListMinimum = 2;

// The tints in the order of the swatches.
const std::vector<Marker::Tint>& markerTints();
// A swatch's help text: the tint's name with a capital first letter.
QString tintHelp(Marker::Tint tint);
// A marker time as the interface shows times in `style`.
QString markerTimeText(double time, double fps, TimeStyle style);
// The markers by time, equal times in stored order.
std::vector<Marker> markersByTime(const std::vector<Marker>& markers);
// The height of the list for that many markers: seven rows, more scroll.
double markerListHeight(std::size_t count);
bool markerListScrolls(std::size_t count);
// Where the popover points: the marker's flag on the ruler, held 4 points
// inside the canvas.
QRectF markerPopoverAnchor(double markerX, double canvasWidth);

}  // namespace timeline

// One row of the marker list.
class MarkerRow : public QWidget {
    Q_OBJECT
public:
    MarkerRow(const Marker& marker, double fps, bool current, std::function<void()> action, QWidget* parent = nullptr);
    const Marker& marker() const { return marker_; }
    bool current() const { return current_; }
    bool hovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Marker marker_;
    double fps_;
    bool current_;
    std::function<void()> action_;
    bool hovering_ = false;
};

class MarkerPanel : public QWidget {
    Q_OBJECT
public:
    MarkerPanel(EditorModel& model, const Uuid& id, QWidget* parent = nullptr);

    const Uuid& id() const { return id_; }
    // Turns the panel to another marker; the name field takes its name and
    // keeps its focus.
    void setId(const Uuid& id);
    // The marker being edited; none when the project has no such marker.
    std::optional<Marker> marker() const;

    // The parts, for the popover and for tests.
    QLineEdit& nameField() const { return *name_; }
    QString timeText() const;
    std::vector<QWidget*> swatches() const { return swatches_; }
    QWidget& deleteButton() const { return *delete_; }
    // The list's scroll area; none when the list is not shown.
    QScrollArea* list() const;
    std::vector<MarkerRow*> rows() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    void rebuildList();

    QPointer<EditorModel> model_;
    Uuid id_;
    QLabel* time_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::vector<QWidget*> swatches_;
    QWidget* delete_ = nullptr;
    QWidget* rule_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
};

// The popover that holds the panel: closes on a press outside it or on Esc,
// and tells its owner when it closed, for whatever reason.
class MarkerPopover : public QFrame {
    Q_OBJECT
public:
    MarkerPopover(EditorModel& model, const Uuid& id, std::function<void()> closed, QWidget* parent);
    MarkerPanel& panel() const { return *panel_; }
    // Puts the popover over `anchor` (global coordinates), above it when
    // there is room, else below.
    void place(const QRect& anchor);

protected:
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MarkerPanel* panel_ = nullptr;
    std::function<void()> closed_;
    bool told_ = false;
};

}  // namespace qf
