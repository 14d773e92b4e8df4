#pragma once

// The cells of the media library: media items, folders and files being
// received, each as a grid tile or a list row, and the small add buttons of
// the panel's header. A cell reports its single click to the panel (which
// picks through the editor model) and carries its own double-click, drag and
// right-click menu. Cells are reused between rebuilds, so hover and scrubbing
// survive changes elsewhere in the library.

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QMenu>
#include <QPointer>

#include "ui/look/controls.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "model/media_tree.h"
#include "model/transcript.h"
#include "ui/library/library_logic.h"


class QMimeData;

namespace qf {
class MediaStore;
class SourcePreviewState;
}  // namespace qf

namespace qf::library {

enum class MediaLayout { thumbnails, list };
// "thumbnails" or "list"; anything else reads as thumbnails.
MediaLayout mediaLayout(const std::string& raw);
std::string rawValue(MediaLayout layout);

// A hover area that runs its action on a left click released over it.
class ClickArea : public HoverArea {
    Q_OBJECT
public:
    explicit ClickArea(std::function<void()> action, QWidget* parent = nullptr, double easeSeconds = kButtonEase);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    std::function<void()> action_;
};

// A hover area that tells a click from a drag: a left press released without
// moving far is a tap; moving far enough with the button held starts a drag.
class DragArea : public HoverArea {
    Q_OBJECT
public:
    explicit DragArea(QWidget* parent = nullptr) : HoverArea(parent) {}
    // While the drag this area started runs (its loop turns inside the area's event).
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual void tapped() {}
    // A left-button drag began; false when the area starts no drag.
    virtual bool startDrag() { return false; }

private:
    std::optional<QPointF> pressAt_;
    bool dragged_ = false;
    bool dragging_ = false;
};

// What every cell shares: the pick it stands for, the panel's click handler,
// the picked look and the hover wash.
class LibraryCell : public DragArea {
    Q_OBJECT
public:
    LibraryCell(MediaPick pick, MediaLayout layout, QWidget* parent = nullptr);
    const MediaPick& pick() const { return pick_; }
    MediaLayout layout() const { return layout_; }
    bool picked() const { return picked_; }
    void setPicked(bool picked);
    void setThumbWidth(double width);
    double thumbWidth() const { return thumbWidth_; }
    // The cell's height at a width.
    virtual int heightFor(int width) const = 0;
    // The right-click menu (none: the panel's own shows).
    virtual std::unique_ptr<QMenu> makeMenu() { return nullptr; }
    // Reported on a single click (release without a drag).
    std::function<void(const MediaPick&)> clicked;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void tapped() override;
    // The tile and row backgrounds: 0.12 ink when picked, else the hover wash.
    void paintBackground(QPainter& p);
    bool hot() const { return hovering() || picked_; }

    MediaPick pick_;
    MediaLayout layout_;
    bool picked_ = false;
    double thumbWidth_ = 64;
};

// The picture of a media cell: poster or scrub frame, the offline mark, and
// the scrub bar while the pointer moves over a video. It lives inside its
// cell, which hands it the pointer and paints it clipped to its corners.
class MediaThumb {
public:
    MediaThumb(MediaStore& media, SourcePreviewState* preview, bool compact, QWidget* owner);
    void setAsset(const MediaAsset& asset, bool offline);
    std::optional<double> scrub() const { return scrub_; }
    bool holdsFrame() const { return !frame_.isNull(); }
    // The pointer at `x` over a thumbnail `width` wide, and gone.
    void hoverAt(double x, double width);
    void hoverEnded();
    void paint(QPainter& p, const QRectF& rect) const;

private:
    MediaStore& media_;
    QPointer<SourcePreviewState> preview_;
    bool compact_;
    QPointer<QWidget> owner_;
    MediaAsset asset_;
    bool offline_ = false;
    std::optional<double> scrub_;
    QImage frame_;
};

struct AssetCellState {
    MediaAsset asset;
    std::optional<Transcript::Snippet> snippet;
    std::optional<std::string> place;
    bool offline = false;
    bool picked = false;
    int pickedCount = 0;
    bool matchesSequence = false;
};

class AssetCell : public LibraryCell {
    Q_OBJECT
public:
    AssetCell(EditorModel& model, const MediaAsset& asset, MediaLayout layout, QWidget* parent = nullptr);
    void setState(const AssetCellState& state);
    const AssetCellState& state() const { return state_; }
    MediaThumb& thumb() { return thumb_; }
    // The thumbnail's place in the cell.
    QRectF thumbRect() const;
    int heightFor(int width) const override;
    // A tile's height at a width, for an item in `state`, without making the tile.
    static int tileHeight(const AssetCellState& state, int width);
    std::unique_ptr<QMenu> makeMenu() override;
    // The drag's text; also notes the dragged item as the model's drag payload.
    QString dragTextNow();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool startDrag() override;

private:
    QPointer<EditorModel> model_;
    AssetCellState state_;
    MediaThumb thumb_;
};

class FolderCell : public LibraryCell {
    Q_OBJECT
public:
    FolderCell(EditorModel& model, std::string folder, MediaLayout layout, QWidget* parent = nullptr);
    void setState(const MediaTree& tree, bool picked, int pickedCount);
    const std::string& folder() const { return folder_; }
    bool missing() const { return missing_; }
    int count() const { return count_; }
    int heightFor(int width) const override;
    static int tileHeight(int width);
    std::unique_ptr<QMenu> makeMenu() override;
    // Enters the folder: the search and every pick are cleared first.
    void open();
    std::function<void()> clearSearch;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<EditorModel> model_;
    std::string folder_;
    std::optional<MediaFolder> root_;
    int pickedCount_ = 0;
    int count_ = 0;
    bool missing_ = false;
};

class IncomingCell : public LibraryCell {
    Q_OBJECT
public:
    IncomingCell(EditorModel& model, const Uuid& id, MediaLayout layout, QWidget* parent = nullptr);
    int heightFor(int width) const override;
    static int tileHeight(int width);
    std::unique_ptr<QMenu> makeMenu() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    QPointer<EditorModel> model_;
    int turn_ = 0;
};

// Add Text and Add Solid: a click adds at the playhead, a drag carries the payload.
class AddButton : public DragArea {
    Q_OBJECT
public:
    AddButton(EditorModel* model, QString symbol, DragPayload payload, QString help, QWidget* parent = nullptr);
    void setModel(EditorModel* model) { model_ = model; }
    // The drag's text; also notes the payload as the model's drag payload.
    QString dragTextNow();

protected:
    void paintEvent(QPaintEvent*) override;
    void tapped() override;
    bool startDrag() override;

private:
    QPointer<EditorModel> model_;
    QString symbol_;
    DragPayload payload_;
};

// A small indeterminate spinner.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double scale, QWidget* parent = nullptr);
    static void paintSpinner(QPainter& p, const QRectF& box, int turn, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    double scale_;
    int timer_ = 0;
    int turn_ = 0;
};

// Builds a menu from entries, each entry's action running `run`.
std::unique_ptr<QMenu> buildMenu(const std::vector<MenuEntry>& entries, std::function<void(MenuAction)> run);

}  // namespace qf::library
