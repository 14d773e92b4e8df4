#pragma once

// The small pieces the Magic popover, its agent cards and the run's note are
// built from: an agent's logo, the centred card of an agent state, the faint
// footnote under a prompt, and a wrapping text with extra line spacing.

#include <optional>

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "magic/magic_agent.h"

class QLabel;
class QVBoxLayout;

class QPainter;
class QRectF;

namespace qf {

// The agent apps' own icons cannot be found on this system, so an agent's
// logo is always its drawn square: a rounded square in the maker's colour
// with a bold symbol on it.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    AppLogo(MagicAgent::Kind kind, double size, QWidget* parent = nullptr);
    MagicAgent::Kind kind() const { return kind_; }
    void setOpacity(double opacity);

    static QColor fill(MagicAgent::Kind kind);
    static QString symbol(MagicAgent::Kind kind);
    static QColor symbolColor(MagicAgent::Kind kind);
    // The square's corner radius for a side.
    static double cornerRadius(double size) { return 0.24 * size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MagicAgent::Kind kind_;
    double size_;
    double opacity_ = 1;
};

// Text that wraps to the width it is given and asks for the height its lines
// need, with `extraLeading` points between lines.
class WrappedText : public QWidget {
    Q_OBJECT
public:
    WrappedText(const QString& text, const QFont& font, QColor (*color)(), Qt::Alignment align, double extraLeading,
                QWidget* parent = nullptr);
    // Fixed colours (the problem colour) instead of a theme role.
    void setFixedColor(const QColor& color);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    // The width the text is laid out in before the layout gives it one.
    void setWrapWidth(double width);
    // Pieces of the text (paths, say) that a line never ends inside, unless
    // one is wider than a whole line.
    void setKeptWhole(const QStringList& pieces);
    // The text as laid out: a word joiner between every two characters of each kept piece.
    static QString joined(const QString& text, const QStringList& pieces);
    // The lines the text takes at `width`, as shown (paragraph breaks dropped).
    QStringList linesAt(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double layoutHeight(double width) const;
    QString text_;
    QFont font_;
    QColor (*color_)();
    std::optional<QColor> fixed_;
    Qt::Alignment align_;
    double leading_;
    std::optional<double> wrapWidth_;
    QStringList keptWhole_;
};

// One line to copy, a command or a web address: read-only and selectable, in
// the rounded field of the request box; a click selects all of it.
class CopyableLine : public QLineEdit {
    Q_OBJECT
public:
    explicit CopyableLine(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The faint footnote under a prompt, set 4 points in.
class PlanNote : public QWidget {
    Q_OBJECT
public:
    explicit PlanNote(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// The centred card of an agent state: logo, title, text and its buttons.
class CenteredCard : public QWidget {
    Q_OBJECT
public:
    CenteredCard(MagicAgent::Kind kind, const QString& title, const QString& text, QWidget* buttons,
                 QWidget* parent = nullptr);
    QString title() const;
    QString text() const;

private:
    QLabel* title_;
    WrappedText* text_;
};

namespace PopoverLook {
inline constexpr double kWidth = 380;
inline constexpr double kPadding = 14;
inline constexpr double kContentGap = 12;
inline constexpr double kCardLogo = 36;
inline constexpr double kTabLogo = 15;
// The fixed colour of connection failures, the same in every theme.
QColor problemColor();
// Looked up in the string table, the English text serving as key and fallback.
QString lookUp(const char* english);
QString lookUp(const QString& english);
// The 13-point semibold heading over a request box.
QLabel* heading(const QString& text, QWidget* parent);
// The rounded field the prompt box and the mention list sit in: 8-point
// corners filled with `fill`, under a hairline border.
void paintField(QPainter& p, const QRectF& rect, const QColor& fill);
}  // namespace PopoverLook

}  // namespace qf
