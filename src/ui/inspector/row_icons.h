#pragma once

// The icons of the inspector's rows. The shared glyph set draws the symbols
// the shell uses; the rows name many more, drawn here on the same 16 × 16
// grid, and the two drawn fade marks ("fade.in", "fade.out").

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace qf::inspector {

// Whether the inspector draws this symbol itself.
bool hasRowIcon(const QString& symbol);
// Draws a row icon centred in `box`: the inspector's own drawing, else the shared glyph.
void paintRowIcon(QPainter& p, const QString& symbol, const QRectF& box, const QColor& color);

// A row's icon in its slot.
class RowIconView : public QWidget {
public:
    RowIconView(const QString& symbol, double size, const QColor& color, QWidget* parent = nullptr);
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double size_;
    QColor color_;
};

}  // namespace qf::inspector
