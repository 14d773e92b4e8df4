#pragma once

// The track header column at the left of the timeline: one header per track
// row on screen, the caption lane's header and the two add-track strips (above
// the top video row and below the bottom audio row). It lays itself out with
// the canvas's own row layout and follows the same vertical scroll, so each
// header lines up with its row at any scroll position and row height. A
// 26-point corner over the ruler band stays on top of everything.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/caption_records.h"
#include "model/track.h"

class QMenu;

namespace qf {

class EditorModel;
class MiniKey;
class TrackHeader;
struct Project;

// ---- pure layout ---------------------------------------------------------------------------------

namespace TrackColumn {
inline constexpr double kWidth = 176;
inline constexpr double kRuler = 26;        // the ruler band; also each add-track strip's height
inline constexpr double kCaptionHeight = 30;
inline constexpr double kBottomMargin = 4;  // nothing starts this close above the bottom edge

struct HeaderSlot {
    Track track;
    QString label;      // "V1", "A2" … by list position
    bool canDelete = false;
    QRectF frame;       // column coordinates
    bool interactive = true;  // its middle lies above the bottom edge
};

struct Layout {
    std::vector<HeaderSlot> headers;  // layout order: video from the top track down, then audio
    std::optional<QRectF> caption;
    std::optional<QRectF> videoStrip;
    std::optional<QRectF> audioStrip;
};

// The column's elements for a project, row height, vertical scroll and
// column height.
Layout layout(const Project& project, double rowHeight, double scrollY, double height);
}  // namespace TrackColumn

// ---- caption lane header -----------------------------------------------------------------------

class CaptionHeader : public QWidget {
    Q_OBJECT
public:
    CaptionHeader(EditorModel& model, const CaptionTrack& track, QWidget* parent = nullptr);
    void setTrack(const CaptionTrack& track);
    const CaptionTrack& track() const { return track_; }
    MiniKey* eyeKey() const { return eye_; }
    // Whether "Captions" is drawn in the full text colour.
    bool emphasised() const;
    QMenu* makeMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    EditorModel& model_;
    CaptionTrack track_;
    MiniKey* eye_ = nullptr;
};

// ---- add-track strip -------------------------------------------------------------------------

class AddTrackButton : public HoverArea {
    Q_OBJECT
public:
    // `label` is "Video" or "Audio".
    AddTrackButton(QString label, std::function<void()> action, QWidget* parent = nullptr);
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    std::function<void()> action_;
};

// ---- the column ----------------------------------------------------------------------------------

class TrackHeaders : public QWidget {
    Q_OBJECT
public:
    explicit TrackHeaders(EditorModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The elements on screen now (tests and the panel).
    TrackHeader* headerFor(const Uuid& track) const;
    std::vector<TrackHeader*> headers() const;
    CaptionHeader* captionHeader() const { return caption_; }
    AddTrackButton* videoStrip() const { return videoStrip_; }
    AddTrackButton* audioStrip() const { return audioStrip_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class RulerCorner;
    // Places the elements again; a view change that moves no row (a
    // horizontal scroll or zoom) is skipped.
    void relayout();
    void viewChanged();
    void restyle();
    // Takes an element off screen now and deletes it once its own event
    // (the click that removed it, say) has finished.
    static void retire(QWidget* element);
    // Whether `order` stands in this order, bottom to top, among the children of `parent`.
    static bool stackedInOrder(const QWidget& parent, const std::vector<QWidget*>& order);

    EditorModel& model_;
    std::map<Uuid, TrackHeader*> headers_;
    CaptionHeader* caption_ = nullptr;
    AddTrackButton* videoStrip_ = nullptr;
    AddTrackButton* audioStrip_ = nullptr;
    RulerCorner* corner_ = nullptr;
    double laidRowHeight_ = -1;
    double laidScrollY_ = 0;
};

}  // namespace qf
