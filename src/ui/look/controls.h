#pragma once

// The small controls every panel shares: the line-drawn icons, the icon
// button, the one-point hairline, the draggable splitter between panes and the
// pill segments row. Their colours come from the look in force; their
// geometry lives in the pure functions at the top.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "ui/look/theme.h"

class QVariantAnimation;

namespace qf {

// ---- pure geometry and colours -------------------------------------------------------

namespace LineIcon {
// The eleven names drawn by hand.
const std::set<std::string>& names();
// The icon on a 16 × 16 grid mapped onto `rect`; empty for other names.
QPainterPath path(const std::string& name, const QRectF& rect);
}  // namespace LineIcon

// Our own drawings of the icons the interface names after the desktop's
// symbol set ("xmark", "plus", "camera.filters" …), on the same 16 × 16 grid:
// a part to stroke and a part to fill.
namespace SymbolIcon {
const std::set<std::string>& names();
struct Paths {
    QPainterPath stroke;
    QPainterPath fill;
};
Paths paths(const std::string& name, const QRectF& rect);
// The stroke width for an icon drawn `side` points wide at a font weight.
double strokeWidth(double side, QFont::Weight weight);
}  // namespace SymbolIcon

// The framed "T" and the framed filled square, for a canvas of `size`.
QPainterPath textFrameIconPath(const QSizeF& size, double lineWidth);
QPainterPath solidIconFrame(const QSizeF& size, double lineWidth);
QPainterPath solidIconFill(const QSizeF& size, double lineWidth);

// The opacity of the pill track's outline in a look.
double pillOutlineOpacity(AppTheme theme);
// The selected pill's colour, the same in every look.
QColor pillSelectionColor();
// An opaque line colour for places where a translucent one would show through.
QColor hairlineSolidColor();

// A font whose size is given in the interface's points (one logical pixel
// each), which the layout's sizes are measured in.
QFont pointFont(double points, QFont::Weight weight = QFont::Normal);

// What a one-line label shows of `text` in `width` points: the whole text
// when it fits, else as much as fits followed by "…".
QString oneLineText(const QString& text, const QFont& font, double width);

// ---- widgets ---------------------------------------------------------------------------

// Whether a mouse release ends a click on `widget`: the left button, let go
// over the widget.
bool clickedInside(const QWidget& widget, const QMouseEvent& event);

// A widget that knows whether the pointer is over it. Its hover look eases
// in and out over a short time (`hoverLevel` runs from 0 to 1 and back), and
// it repaints on every step; `hoverChanged` lets a subclass do more when the
// pointer comes or goes.
class HoverArea : public QWidget {
public:
    // The shell's ease-out times: tabs are quicker than buttons.
    static constexpr double kButtonEase = 0.12;
    static constexpr double kTabEase = 0.1;

    explicit HoverArea(QWidget* parent = nullptr, double easeSeconds = kButtonEase);
    bool hovering() const { return hovering_; }
    // How much of the hover look shows: 0 off, 1 fully on.
    double hoverLevel() const { return level_; }
    double easeSeconds() const { return easeSeconds_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    virtual void hoverChanged() {}
    // Each step of the ease; repaints by default.
    virtual void hoverLevelChanged() { update(); }

private:
    void easeTo(double target);
    bool hovering_ = false;
    double level_ = 0;
    double easeSeconds_;
    QVariantAnimation* ease_ = nullptr;
};

// A name on one line: cut short with "…" at the end when it does not fit,
// in the look's colour `color` at the time it is drawn. `text()` keeps the
// whole name.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QColor (*color)(), QWidget* parent = nullptr);
    // What is drawn at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor (*color_)();
};

// Sets `sheet` on `widget` unless it holds it already: a style sheet set
// again re-polishes and re-measures the widget even when nothing changed.
void restyle(QWidget* widget, const QString& sheet);

// The colour `t` of the way from `off` to `on` (components and alpha).
QColor mixColor(const QColor& off, const QColor& on, double t);

// An icon by name: a line icon, "solid", "textformat", one of our symbol
// drawings, or else the desktop's icon theme.
class Glyph : public QWidget {
    Q_OBJECT
public:
    Glyph(QString symbol, double size, QWidget* parent = nullptr);
    // Draws the icon centred in `box`; `weight` thickens the symbol drawings.
    static void paint(QPainter& p, const QString& symbol, const QRectF& box, const QColor& color,
                      QFont::Weight weight = QFont::Medium);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double size_;
};

// The square icon button of toolbars and panels.
class IconButton : public HoverArea {
    Q_OBJECT
public:
    IconButton(QString symbol, bool active, double size, QString help, double nudge, std::function<void()> action,
               QWidget* parent = nullptr);
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString symbol_;
    bool active_;
    double size_;
    double nudge_;
    std::function<void()> action_;
};

// The application's capsule-shaped push button, 28 points high. `title` is
// English text, looked up in the string table. Prominent: filled with the
// text colour (the main action of a sheet or popover); large: wider sides
// and the look's button fill. Disabled, it is drawn at 0.4 opacity and
// neither a click nor its shortcut runs the action.
class PillButton : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kHeight = 28;
    static constexpr double kLargePadding = 18;
    static constexpr double kPadding = 15;

    PillButton(QString title, bool prominent, bool large, std::optional<QKeySequence> shortcut,
               std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return title_; }
    // The fill under the current hover state (prominent ones only darken).
    QColor fill() const;
    static QFont titleFont();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void press();
    QString title_;
    bool prominent_;
    bool large_;
    std::function<void()> action_;
};

class Hairline : public QWidget {
    Q_OBJECT
public:
    Hairline(bool vertical, bool solid, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool vertical_;
    bool solid_;
};

// A one-point divider with a 9-point grip. While dragged it reports the
// pointer's window position along its axis (x for a vertical divider); the
// owner turns that into a pane size and applies its limits.
class Splitter : public QWidget {
    Q_OBJECT
public:
    Splitter(bool vertical, std::function<void(double)> onDrag, QWidget* parent = nullptr);
    static constexpr int kGrip = 9;
    bool isDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool vertical_;
    std::function<void(double)> onDrag_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
};

// A row of capsule buttons in a capsule track; the one whose value is the
// selection shows as selected, a click selects its value.
class PillSegments : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString value;
        QString title;
    };
    PillSegments(std::vector<Option> options, QString selection, bool fill, QWidget* parent = nullptr);

    const QString& selection() const { return selection_; }
    // Moves the highlight; emits nothing.
    void setSelection(const QString& value);
    // The buttons' rectangles for the current width.
    std::vector<QRectF> buttonRects() const;
    QSize sizeHint() const override;

signals:
    // A click on a button; its value is now the selection.
    void picked(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<double> naturalWidths() const;

    std::vector<Option> options_;
    QString selection_;
    bool fill_;
};

}  // namespace qf
