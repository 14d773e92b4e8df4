#pragma once

// The export sheet's building blocks: the sheet's own colours by look
// (`SheetStyle`), the field look its text field, folder button and menus
// share (`sheetField`), the pop-up menu field (`SheetMenu`), and the
// symbols the export window draws. The capsule button (`PillButton`) is the
// application's, in app/controls.h.

#include <functional>

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QRectF>
#include <QString>

#include "ui/look/controls.h"

class QPainter;

namespace qf {

// The four colours of the sheet's surfaces, read from the look in force.
namespace SheetStyle {
QColor background();
QColor field();
QColor fieldStroke();
QColor label();
}  // namespace SheetStyle

// The fixed status colours, the same in every look.
QColor failureRed();
QColor successGreen();

// The fill of a field under the pointer in the look in force: ink at the
// look's hover opacity.
QColor hoverWash();
// Paints the field look behind a field of `rect`: a radius-8 rounded
// rectangle filled with the field colour (the hover wash while hovering,
// eased by `hoverLevel`), outlined by the text colour at 0.85 when focused.
void paintSheetField(QPainter& p, const QRectF& rect, double hoverLevel, bool focused);

// Draws a symbol by name centred in `box`: the export window's own
// drawings, the library's, else the shell's.
void paintExportSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color,
                       QFont::Weight weight = QFont::Medium);

// The pop-up menu field of the settings form: an optional accent symbol, the
// value, and a chevron at the right edge; a click opens the menu `content`
// fills, below the field.
class SheetMenu : public HoverArea {
    Q_OBJECT
public:
    SheetMenu(QString label, QString symbol, double height, std::function<void(QMenu&)> content,
              QWidget* parent = nullptr);

    QString label() const { return label_; }
    QString symbol() const { return symbol_; }
    void setLabel(const QString& label, const QString& symbol = {});
    void setContent(std::function<void(QMenu&)> content) { content_ = std::move(content); }
    // Builds and opens the menu (what a click does); the open menu, for tests.
    QMenu* openMenu();
    QMenu* menu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    QString symbol_;
    std::function<void(QMenu&)> content_;
    QPointer<QMenu> menu_;
};

}  // namespace qf
