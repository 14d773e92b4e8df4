#pragma once

// The row of four page buttons along the bottom of the editor area: it shows
// which page is open and opens another on a click.

#include <QPointer>
#include <QWidget>

#include "ui/look/controls.h"
#include "editor/editor_page.h"

namespace qf {

class EditorState;

namespace PageBarLook {
inline constexpr int kHeight = 46;
inline constexpr int kButtonHeight = 34;
inline constexpr int kButtonMinWidth = 108;
inline constexpr int kMargin = 16;
inline constexpr int kGap = 7;
inline constexpr int kIconSize = 13;
inline constexpr int kSpacing = 4;
// The page's icon; none for the text page.
QString symbol(EditorPage page);
// "Cut (Ctrl+1)": the title and the key that opens the page.
QString tooltip(EditorPage page);
// A button's width for a title `titleWidth` wide.
int buttonWidth(EditorPage page, int titleWidth);
}  // namespace PageBarLook

class PageButton : public HoverArea {
    Q_OBJECT
public:
    PageButton(EditorPage page, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    EditorPage page() const { return page_; }

signals:
    void clicked(EditorPage page);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont titleFont() const;
    EditorPage page_;
    bool on_ = false;
};

class PageBar : public QWidget {
    Q_OBJECT
public:
    explicit PageBar(QWidget* parent = nullptr);
    // Follows and switches the page of the given tab's editor state.
    void setState(EditorState* state);
    PageButton* button(EditorPage page) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    QPointer<EditorState> state_;
    QMetaObject::Connection watch_;
    std::array<PageButton*, 4> buttons_{};
};

}  // namespace qf
