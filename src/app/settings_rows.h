#pragma once

// The pieces every settings page is built from: the page heading, the small
// group heading, the titled rounded box, the one-line row with an optional
// explanation, the compact segmented picker and the small switch. Every text
// they are given is English and is looked up in the string table when shown;
// their colours are read from the look in force when they are made (the
// window builds its pages again when the look changes).

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

class QScrollArea;

#include "ui/look/controls.h"

namespace qf {

// The settings window's string-table lookup (the English text is the key and the fallback).
QString settingsText(const char* english);
QString settingsText(const QString& english);

// A label in the interface's points, coloured, optionally wrapping.
QLabel* settingsLabel(const QString& text, double points, QFont::Weight weight, const QColor& color,
                      bool wrap = false, QWidget* parent = nullptr);
// Changes a label's colour.
void setLabelColor(QLabel* label, const QColor& color);

// The stroke colour of the settings window: ink at the look's stroke opacity.
QColor settingsStroke();

// The page's vertical scroll area: scroll bar always shown, drawn thin in the look's ink.
QScrollArea* makeSettingsScroll(QWidget* content, QWidget* parent);

// The symbols of the settings window: a gear, a keyboard and a magnifying
// glass drawn here, any other name as the shell's glyphs draw it.
void paintSettingsSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color);

// A symbol in the faint text colour, filling the widget.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(QString name, QWidget* parent = nullptr) : QWidget(parent), name_(std::move(name)) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
};

// "General" at 20 pt semibold with 4 pt above and 16 pt below.
QWidget* makePageTitle(const QString& english, QWidget* parent = nullptr);
// The text upper-cased after the lookup, 10 pt semibold, spaced 1.4 pt, faint.
QLabel* makeSectionLabel(const QString& english, QWidget* parent = nullptr);

// A rounded rectangle filled (and optionally outlined inside in the stroke colour) behind its children.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(double radius, QColor fill, bool outlined, QWidget* parent = nullptr);
    void setFill(QColor fill);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_;
    QColor fill_;
    bool outlined_;
};

// A title (upper-cased, spaced 1.5 pt) over its content in a rounded, outlined field-coloured box.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& english, QWidget* content, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    RoundedBox* box() const { return box_; }

private:
    QLabel* title_;
    RoundedBox* box_;
};

// A title and an optional explanation on the left, the control on the right.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent = nullptr);
    void setDetail(const QString& english);
    QString detailText() const;
    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }
    QWidget* control() const { return control_; }

private:
    QLabel* title_;
    QLabel* detail_;
    QWidget* control_;
};

// A compact segmented picker: one segment per option, side by side; the one
// whose value is the selection is highlighted; a click picks its value. A
// selection that matches no option shows every segment unselected.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString value;
        QString label;  // English
    };
    static constexpr double kHeight = 22;
    static constexpr double kPad = 2;

    SegmentedChoice(std::vector<Option> options, QString selection, bool mono, QWidget* parent = nullptr);
    const QString& selection() const { return selection_; }
    // Moves the highlight without announcing it.
    void setSelection(const QString& value);
    // Each segment's rectangle, in widget coordinates.
    std::vector<QRectF> segmentRects() const;
    // Picks the option as a click would.
    void pick(const QString& value);
    QSize sizeHint() const override;

signals:
    void picked(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont font() const;
    std::vector<Option> options_;
    QString selection_;
    bool mono_;
};

// The small switch of the settings pages, tinted with the accent while on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(bool on, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace qf
