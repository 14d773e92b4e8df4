#pragma once

// The small controls the inspector's sections are built from: the
// collapsible section, the value row with its slider and typed value, the
// menu buttons, the eye, the colour well, the menu field, the frame-size
// fields and the row helpers. Each keeps its arithmetic in the pure
// functions at the top.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QRectF>
#include <QToolButton>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/motion_records.h"
#include "ui/inspector/inspector_edits.h"

class QLabel;
class QLineEdit;
class QKeyEvent;
class QPainter;
class QVBoxLayout;
class QHBoxLayout;

namespace qf::inspector {

// ---- pure arithmetic ------------------------------------------------------------------------------

// Where a value sits along a row's track, 0 … 1 (logarithmic rows by ratio).
double trackFraction(double value, double lo, double hi, bool logarithmic);
// The value at a place along the track.
double valueAtFraction(double fraction, double lo, double hi, bool logarithmic);
// A typed value ("," read as ".", "−" as "-"), held to the range; none when unreadable.
std::optional<double> parseTyped(const QString& text, double lo, double hi);
// The arrow-key step of a value row: from `base` one grid step of `step`
// (ten while `big`) up or down, a base between grid points going to the next
// one that way, rounded to micro-units and held to the range.
double nudged(double base, double step, bool up, bool big, double lo, double hi);
// A row's arrow step when it names none: tenths when its value text has a point, else ones.
double derivedStep(const QString& valueText);
// The thin slider of a row `width` wide with the given label width: 20 high,
// between the label and the 68-wide value box (and the trailing view after it).
QRectF trackRect(double width, double height, double labelWidth, double trailingWidth = 0);
// The value box at the row's end, before the trailing view.
QRectF valueBoxRect(double width, double height, double trailingWidth = 0);
// The slider's knob is 13 across; it travels the slider's width less that.
inline constexpr double kKnob = 13;
double sliderTravel(double sliderWidth);
// The fraction a pointer at `x` (slider coordinates) picks, and the knob's left edge for a fraction.
double sliderFraction(double x, double sliderWidth);
double knobLeft(double fraction, double sliderWidth);
// Whether a press makes the second click of a double click: within the
// interval of the last plain click and less than 5 points from it.
bool secondClick(bool resets, std::optional<std::pair<qint64, double>> lastClick, qint64 now, double x,
                 qint64 interval);

// A label that carries a translation after a thin space and a left-to-right
// mark shows as two lines; any other text as one. The parts, one or two.
QStringList bilingualParts(const QString& text);
// Draws such a label in `box`, leading-aligned and vertically centred: two
// lines (size − 0.5 and, dimmer, size − 3) or one line at `size`, each
// shrunk to fit down to 60 %.
void paintBilingualLabel(QPainter& p, const QString& text, double size, const QRectF& box);
// The width such a label needs at `size` to be drawn without shrinking.
double bilingualLabelWidth(const QString& text, double size);
// The rows' label size (`ParamRow` draws its label at it).
inline constexpr double kRowLabelSize = 11.5;

// ---- focus and keys ---------------------------------------------------------------------------------

// The inspector's "quillframe.inspectorDiscardFocus": a menu command that is
// about to change values posts it, and every value field being typed in
// drops its text instead of committing it over the command's result.
class FocusDiscard : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "quillframe.inspectorDiscardFocus";
    static FocusDiscard& shared();
    // Tells the fields, then takes the keyboard focus from whatever holds it.
    static void post();

signals:
    void posted();
};

// Up and Down as value steps while a control is active (its field has the
// focus): an application-wide key filter, so the arrows reach nothing else
// meanwhile. Shift makes a big step; Ctrl, Alt or Meta leave the key alone.
class ArrowSteps : public QObject {
    Q_OBJECT
public:
    struct Step {
        bool up = true;
        bool big = false;
    };
    // The step a key press makes; none for any other key or modifier.
    static std::optional<Step> stepFor(int key, Qt::KeyboardModifiers modifiers);

    ArrowSteps(std::function<void(bool up, bool big)> step, QObject* parent = nullptr);
    ~ArrowSteps() override;
    void setActive(bool active);
    bool isActive() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void stop();
    std::function<void(bool, bool)> step_;
    bool installed_ = false;
};

// The four-way arrow the graph editors show over their handles, made once.
const QCursor& fourWayArrowCursor();
// Its image: four arrow heads, white-edged with a soft shadow, around (12, 12).
QImage fourWayArrowImage(double devicePixelRatio = 1);

// ---- the collapsible section ----------------------------------------------------------------------

class TextLink;

class InspectorSection : public QWidget {
    Q_OBJECT
public:
    // `store` is told each fold or unfold by the user.
    InspectorSection(const QString& title, bool collapsed, std::function<void(bool)> store, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    // Folds or unfolds as a click on the header does, and stores it.
    void toggle();
    bool marked() const { return marked_; }
    void setMarked(bool marked);
    // Whether the marked dot is drawn: only while folded.
    bool dotShown() const { return marked_ && collapsed_; }
    void setAccessory(QWidget* accessory);
    // A short indicator right after the title.
    void setStatus(QWidget* status);
    void setMenu(const SectionMenu& menu);
    // A quiet text action at the header's end, shown while unfolded when no options menu shows.
    void setAction(const QString& text, Action action);
    // The section's options, or none when it has no menu.
    const std::optional<SectionMenu>& menu() const { return menu_; }
    // Whether the options button is offered, and whether the pointer shows it now.
    bool menuOffered() const;
    bool menuVisible() const;
    TextLink* link() const { return link_; }
    QVBoxLayout* content() { return contentLayout_; }
    // Dims the content (the rows stay usable).
    void setContentOpacity(double opacity);
    double contentOpacity() const { return opacity_; }
    static constexpr int kHeaderHeight = 16;
    // The title as the header shows it: translated and upper-cased.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void refreshHeader();
    QFont titleFont() const;
    QString title_;
    bool collapsed_;
    bool marked_ = false;
    bool inside_ = false;
    double opacity_ = 1;
    std::function<void(bool)> store_;
    std::optional<SectionMenu> menu_;
    QHBoxLayout* headerLayout_;
    QWidget* contentBox_;
    QVBoxLayout* contentLayout_;
    QWidget* accessory_ = nullptr;
    QWidget* status_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    TextLink* link_ = nullptr;
};

// A plain text button: dim, the accent while hovered.
class TextLink : public QAbstractButton {
    Q_OBJECT
public:
    TextLink(const QString& title, Action action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A menu button filled with entries; the entries are kept for tests and for
// rebuilding the menu each time it opens.
class EntryMenuButton : public QToolButton {
    Q_OBJECT
public:
    EntryMenuButton(const QString& symbol, double side, const QString& help, QWidget* parent = nullptr);
    void setEntries(std::vector<MenuEntry> entries);
    // Entries made afresh each time the menu opens (menus that list files).
    void setEntrySource(std::function<std::vector<MenuEntry>()> source);
    const std::vector<MenuEntry>& entries() const { return entries_; }
    // The entries as the menu would show them now.
    const std::vector<MenuEntry>& refreshedEntries();
    // Makes the menu again from its source while it is open (what it lists changed).
    void refill();
    // Runs the entry with this title, as a click in the menu would.
    bool trigger(const QString& title);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    std::vector<MenuEntry> entries_;
    std::function<std::vector<MenuEntry>()> source_;
};

// The eye switch.
class CaptionEye : public QAbstractButton {
    Q_OBJECT
public:
    CaptionEye(bool on, std::function<void()> action, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {18, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
};

// A value row: icon, label, slider track, typed value, optional control inside.
class ParamRow : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString icon{};
        QString label{};
        double value = 0;
        double lo = 0;
        double hi = 1;
        std::optional<double> resetTo{};
        bool logarithmic = false;
        std::optional<double> step{};
        std::function<QString(double)> format{};
        std::function<void(bool)> onEditing{};
        std::function<void(double)> onChange{};
        QWidget* trailing = nullptr;  // after the value box
        QWidget* inside = nullptr;    // inside the value box, right of the number
        double labelWidth = 52;
        double valueSize = 11.5;
    };
    explicit ParamRow(Setup setup, QWidget* parent = nullptr);
    const QString& label() const { return setup_.label; }
    double labelWidth() const { return setup_.labelWidth; }
    double value() const { return setup_.value; }
    // The value handed back by the owner; the field shows it unless it is being typed in.
    void setValue(double value);
    QString valueText() const;
    std::optional<double> resetValue() const;
    // What typing `text` and pressing Return does: editing start, one change, editing end.
    void type(const QString& text);
    // Applies the field's text, when it reads as a number other than the shown value.
    void commit();
    // One arrow-key step from the field's number (or the value): one bracket.
    void nudge(bool up, bool big);
    QLineEdit* field() const { return field_; }
    ArrowSteps* arrows() const { return arrows_; }
    // A rebuilt panel moves typing from the old row to its new copy: the old
    // one gives up its typed text (none when the field only shows its value)
    // without applying it, the new one takes the focus and the typing.
    std::optional<QString> handOver();
    void takeOver(const std::optional<QString>& typed);
    // A drag along the track: start, the changes, end.
    void drag(const std::vector<double>& values);
    void reset();
    bool sliderDragging() const { return dragging_; }
    // The slider's last plain click (its time and place), which a rebuilt
    // panel hands to the new copy of the row so a double-click still resets.
    using Click = std::optional<std::pair<qint64, double>>;
    Click lastClick() const { return lastClick_; }
    void setLastClick(Click click) { lastClick_ = click; }
    static constexpr int kHeight = 28;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF track() const;
    QRectF valueBox() const;
    double trailingWidth() const;
    void changeTo(double value);
    void styleField();
    void fieldFocus(bool in);
    void fieldKey(QKeyEvent* event);
    Setup setup_;
    QLineEdit* field_;
    ArrowSteps* arrows_;
    bool dragging_ = false;
    bool cancelled_ = false;
    // The slider gesture: where it was pressed, whether it is the second
    // click of a double click, and the last plain click (its time and place).
    QPointF press_;
    bool second_ = false;
    std::optional<std::pair<qint64, double>> lastClick_;
};

// A colour well; `onChange` gets each chosen colour.
class ColorField : public QWidget {
    Q_OBJECT
public:
    ColorField(RGBA color, std::function<void(RGBA)> onChange, QWidget* parent = nullptr);
    const RGBA& color() const { return color_; }
    // A colour chosen in the well's dialog.
    void choose(RGBA color);
    QSize sizeHint() const override { return {38, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RGBA color_;
    std::function<void(RGBA)> onChange_;
};

// A menu-styled field: its label and a chevron; the menu holds plain entries.
class MenuField : public EntryMenuButton {
    Q_OBJECT
public:
    MenuField(const QString& label, double height, std::vector<MenuEntry> entries, QWidget* parent = nullptr);
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
};

// ---- the frame size fields' arithmetic ----

// A field's number: its numeric characters read as a whole number; none when
// nothing is left or it is not made of plain digits that fit.
std::optional<long long> readSideNumber(const QString& text);
// A side the sequence takes: at least 16, even, at most 8192.
int constrainSide(long long side);
// The arrow step of a side field: from its number (or the current side) on
// the even grid, 2 up or down (20 with Shift), held to 16 … 8192.
int steppedSide(std::optional<long long> typed, int current, bool up, bool big);

// Typed width and height, applied when the typing ends; Up and Down step them.
class FrameSizeFields : public QWidget {
    Q_OBJECT
public:
    FrameSizeFields(int width, int height, std::function<void(int, int)> apply, QWidget* parent = nullptr);
    // Types both sides and applies them, as Return in a field does.
    void type(const QString& width, const QString& height);
    QLineEdit* widthField() const { return width_; }
    QLineEdit* heightField() const { return height_; }
    // Applies the two texts when they make a new valid size; restores them otherwise.
    void commit();
    // One arrow step of a field (0 width, 1 height).
    void step(int tag, bool up, bool big);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    QLineEdit* width_;
    QLineEdit* height_;
    int shownWidth_;
    int shownHeight_;
    ArrowSteps* arrows_[2];
    std::function<void(int, int)> apply_;
};

// A segmented choice among a few texts: equal segments in a field box. A
// click on another segment reports its value; the selected one reports nothing.
class Segments : public PillSegments {
    Q_OBJECT
public:
    Segments(std::vector<Option> options, QString selection, QWidget* parent = nullptr);
    // The segments' rectangles: 2 points in from the box and 2 apart, equal widths.
    std::vector<QRectF> segmentRects() const;
    QSize sizeHint() const override { return {160, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::vector<Option> options_;
};

// A small text button with a symbol, for "Color this clip" and the speed ramp.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const QString& text, bool on, std::function<void()> action,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // A trailing chevron, for buttons that lead somewhere.
    void setChevron(bool chevron) { chevron_ = chevron; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    bool on_;
    bool chevron_ = false;
};

// ---- row helpers --------------------------------------------------------------------------------

// An icon in an 18 pt slot, a label and a trailing control.
QWidget* titleRow(const QString& label, const QString& icon, QWidget* control, bool dim = false);
// A row laid out like a value row whose control is a menu field: the icon,
// a 52 pt label and the field filling the rest.
QWidget* menuRow(const QString& label, const QString& icon, MenuField* field, const QString& help = {});
// The Rotation row: its icon and label, the two turn buttons, the value at the trailing side.
QWidget* turnRow(QWidget* left, QWidget* right, QWidget* value);
// A colour row: icon, label, optional eye, the well (veiled and still while dim).
QWidget* colorRow(const QString& label, const QString& icon, std::optional<bool> on, std::function<void()> toggle,
                  RGBA color, std::function<void(RGBA)> set);
// The inspector's look for a text field: a rounded field box with a faint border.
void fieldBox(QLineEdit* field);
// A wrapped note in the given size and colour.
QLabel* note(const QString& text, double points, const QColor& color);

}  // namespace qf::inspector
