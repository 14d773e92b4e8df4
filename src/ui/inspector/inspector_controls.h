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
#include <QRectF>
#include <QToolButton>
#include <QWidget>

#include "model/motion_records.h"
#include "ui/inspector/inspector_edits.h"

class QLabel;
class QLineEdit;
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
// The rectangle of a row's track for a row `width` wide with the given label width.
QRectF trackRect(double width, double height, double labelWidth, double valueWidth, double insideWidth);

// ---- the collapsible section ----------------------------------------------------------------------

class InspectorSection : public QWidget {
    Q_OBJECT
public:
    // `store` is told each fold or unfold by the user.
    InspectorSection(const QString& title, bool collapsed, std::function<void(bool)> store, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    bool marked() const { return marked_; }
    void setMarked(bool marked);
    void setAccessory(QWidget* accessory);
    void setStatus(QWidget* status);
    void setMenu(const SectionMenu& menu);
    // The section's options, or none when it has no menu.
    const std::optional<SectionMenu>& menu() const { return menu_; }
    QVBoxLayout* content() { return contentLayout_; }
    // Dims the content (the rows stay usable).
    void setContentOpacity(double opacity);
    double contentOpacity() const { return opacity_; }
    static constexpr int kHeaderHeight = 26;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    bool collapsed_;
    bool marked_ = false;
    double opacity_ = 1;
    std::function<void(bool)> store_;
    std::optional<SectionMenu> menu_;
    QHBoxLayout* headerLayout_;
    QWidget* contentBox_;
    QVBoxLayout* contentLayout_;
    QWidget* accessory_ = nullptr;
    QWidget* status_ = nullptr;
    QToolButton* menuButton_ = nullptr;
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
    QSize sizeHint() const override { return {20, 20}; }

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
        std::function<QString(double)> format{};
        std::function<void(bool)> onEditing{};
        std::function<void(double)> onChange{};
        QWidget* inside = nullptr;
        double labelWidth = 52;
        double valueSize = 11.5;
    };
    explicit ParamRow(Setup setup, QWidget* parent = nullptr);
    const QString& label() const { return setup_.label; }
    double value() const { return setup_.value; }
    QString valueText() const;
    std::optional<double> resetValue() const;
    // What typing `text` and pressing Return does: editing start, one change, editing end.
    void type(const QString& text);
    // A drag along the track: start, the changes, end.
    void drag(const std::vector<double>& values);
    void reset();
    static constexpr int kHeight = 24;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF track() const;
    void changeTo(double value);
    Setup setup_;
    QLineEdit* field_;
    bool dragging_ = false;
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

// Typed width and height.
class FrameSizeFields : public QWidget {
    Q_OBJECT
public:
    FrameSizeFields(int width, int height, std::function<void(int, int)> apply, QWidget* parent = nullptr);
    // Types both sides and applies them, as Return in a field does.
    void type(const QString& width, const QString& height);

private:
    void applyTyped();
    QLineEdit* width_;
    QLineEdit* height_;
    std::function<void(int, int)> apply_;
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
