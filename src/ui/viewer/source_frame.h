#pragma once

// Two overlays laid over the viewer picture at its size: the library hover
// preview (`SourceFrame`: the item's picture at the hovered time, with a
// label naming the item and the time) and the prompt of an empty project
// (`EmptyViewerPrompt`: a dashed box with a film-strip drawing and two lines
// telling how to bring media in).

#include <functional>
#include <optional>

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "media/source_preview_state.h"
#include "model/time_text.h"

namespace qf::viewer {

// ---- pure layout and texts ---------------------------------------------------------------

// `image` fitted inside `frame` with its aspect kept, centred.
QRectF fittedRect(const QSizeF& image, const QRectF& frame);

struct SourceLabel {
    std::optional<QString> name;  // absent while a note is set
    QString time;
    bool brightTime = false;      // the time in the bright colour (with a note)
};
// The label of a previewed item: the time at the asset's own rate (30 when it
// has none) in a time style.
SourceLabel sourceLabel(const SourcePreviewState::Current& current, TimeStyle style);
// A frame as a picture the painter can scale; the frame stays alive with it.
QImage imageOfFrame(const av::FramePtr& frame);

struct PromptTexts {
    QString title;
    QString subtitle;
};
PromptTexts promptTexts(bool hasMedia);
// The palette the prompt draws with: the dark one over a light look (the
// prompt sits on the black picture), else the look's own.
const Palette& promptPalette(AppTheme resolved);
// The dashed box in a prompt of `size`.
QRectF promptBox(const QSizeF& size);

// Where the prompt's parts go in a prompt of `size`, given the height the
// title and the subtitle take when wrapped to a width. The column (drawing,
// title, subtitle, 16 pt apart) is centred in the dashed box and may run over
// the box's edges, but never past the prompt's own, where it would be cut:
// when it would, the box takes the whole prompt (6 pt in from its edges); if
// the column is still too tall, the drawing gives way to the texts (`icon` is
// then empty), then the texts take the box's whole width, and last the
// subtitle gives way to the title (`subtitle` is then null). A width too
// narrow for a text's longest word counts as too tall.
struct PromptColumn {
    QRectF box, icon, title, subtitle;
};
PromptColumn promptColumn(const QSizeF& size, const std::function<double(double width)>& titleHeight,
                          const std::function<double(double width)>& subtitleHeight);

struct PromptIcon {
    QPainterPath frame;  // the film frame and its sprockets, in `textFaint`
    QPainterPath arrow;  // the arrow into it, in `text`
};
// The icon's lines on a canvas `width` wide (its height is 70 / 96 of that).
PromptIcon promptIcon(double width);

// ---- widgets --------------------------------------------------------------------------------

class SourceFrame : public QWidget {
    Q_OBJECT
public:
    explicit SourceFrame(SourcePreviewState::Current current, QWidget* parent = nullptr);
    const SourcePreviewState::Current& current() const { return current_; }
    void setCurrent(SourcePreviewState::Current current);
    SourceLabel label() const;
    // The label's rounded rectangle.
    QRectF labelRect() const;
    bool showsPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SourcePreviewState::Current current_;
    QImage image_;
};

class EmptyViewerPrompt : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kIconWidth = 96;
    static constexpr double kIconHeight = 70;

    EmptyViewerPrompt(bool hasMedia, std::function<void()> onImport, QWidget* parent = nullptr);
    bool hasMedia() const { return hasMedia_; }
    void setHasMedia(bool hasMedia);
    PromptTexts texts() const { return promptTexts(hasMedia_); }
    QRectF box() const { return laidOut().box; }
    // The border's colour now (outline, easing to ink at 30 % on hover).
    QColor borderColor() const;
    // Where the icon (empty when it gives way), the title and the subtitle go.
    struct Column {
        QRectF icon, title, subtitle;
    };
    Column column() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateMask();
    PromptColumn laidOut() const;
    bool hasMedia_;
    std::function<void()> onImport_;
};

}  // namespace qf::viewer
