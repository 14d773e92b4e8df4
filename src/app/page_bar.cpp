/*
 * Draws a centred row of page buttons and keeps the lit one in step with the page of an
 * EditorState. A click does not light a button directly: PageButton emits clicked, PageBar sets
 * the page on the state, and the state's pageChanged signal leads to refresh. That updates every
 * button and lays the row out again, because a lit button has a bolder and often wider title.
 */
#include "app/page_bar.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace PageBarLook {

// An empty name means the page has no icon; buttonWidth and the painting both test for that and
// then leave out the icon and its gap.
QString symbol(EditorPage page) {
    switch (page) {
        case EditorPage::cut: return "scissors";
        case EditorPage::color: return "camera.filters";
        case EditorPage::text: return {};
        case EditorPage::exportPage: return "square.and.arrow.up";
    }
    return {};
}

// Raw values count from zero while the keys count from one, so raw value 0 is shown as Ctrl+1.
QString tooltip(EditorPage page) {
    return QCoreApplication::translate("PageBar", "%1 (Ctrl+%2)").arg(title(page)).arg(rawValue(page) + 1);
}

int buttonWidth(EditorPage page, int titleWidth) {
    const int icon = symbol(page).isEmpty() ? 0 : kIconSize + kGap;
    return std::max(kButtonMinWidth, kMargin + icon + titleWidth + kMargin);
}

}  // namespace PageBarLook

using namespace PageBarLook;

namespace {

// Looked up on each call, so a repaint after a theme change already uses the new tint.
QColor tintColor(EditorPage page) {
    const PageTint t = tint(page, AppThemes::isLight(Theme::current()));
    return QColor(t.r, t.g, t.b);
}

}  // namespace

PageButton::PageButton(EditorPage page, QWidget* parent) : HoverArea(parent), page_(page) {
    setToolTip(tooltip(page));
    setAccessibleName(title(page));
    setFixedSize(buttonWidth(page, QFontMetrics(titleFont()).horizontalAdvance(title(page))), kButtonHeight);
}

QFont PageButton::titleFont() const {
    return pointFont(12.5, on_ ? QFont::Bold : QFont::Medium);
}

void PageButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    // The font weight depends on on_, so the width is measured after the flag changes. The
    // neighbours do not move by themselves; PageBar::refresh takes care of that.
    setFixedWidth(buttonWidth(page_, QFontMetrics(titleFont()).horizontalAdvance(title(page_))));
    update();
}

void PageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) emit clicked(page_);
}

void PageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor(page_);
    // The open page keeps its tint under the pointer; the others ease into
    // the hover shade.
    QColor fill = Theme::ink(0.07 * hoverLevel());
    if (on_) {
        fill = tint;
        fill.setAlphaF(0.14f);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(shape, fill);

    const QFont f = titleFont();
    const QString text = title(page_);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text);
    const bool hasIcon = !symbol(page_).isEmpty();
    const int content = (hasIcon ? kIconSize + kGap : 0) + textWidth;
    // Icon, gap and title are centred as one block: 60 pixels of content in a 100 pixel button
    // start at x = 20.
    int x = (width() - content) / 2;
    if (hasIcon) {
        const QColor iconColor = on_ ? tint : mixColor(Theme::textDim(), Theme::text(), hoverLevel());
        Glyph::paint(p, symbol(page_), QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), iconColor,
                    QFont::DemiBold);
        x += kIconSize + kGap;
    }
    p.setFont(f);
    p.setPen(on_ ? Theme::text() : mixColor(Theme::textDim(), Theme::text(), hoverLevel()));
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);

    if (on_) {
        // The underline that marks the open page.
        QPainterPath line;
        // The line is 34 wide and sits on the bottom edge; in a 100 pixel button it runs from 33
        // to 67.
        line.addRoundedRect(QRectF((width() - 34) / 2.0, height() - 2.5, 34, 2.5), 1.25, 1.25);
        p.fillPath(line, tint);
    }
}

PageBar::PageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    for (EditorPage page : kEditorPages) {
        auto* b = new PageButton(page, this);
        // The raw value is the array index, which button() relies on, so raw values must be
        // distinct and within the array.
        buttons_[static_cast<std::size_t>(rawValue(page))] = b;
        connect(b, &PageButton::clicked, this, [this](EditorPage chosen) {
            // Reads state_ at the time of the click, so this connection outlives a change of
            // state. Without a state the click is ignored.
            if (state_) state_->setPage(chosen);
        });
    }
}

PageButton* PageBar::button(EditorPage page) const { return buttons_[static_cast<std::size_t>(rawValue(page))]; }

void PageBar::setState(EditorState* state) {
    // The old state must be let go first, or its page changes would go on refreshing this bar. A
    // null state is allowed and leaves every button off.
    QObject::disconnect(watch_);
    state_ = state;
    if (state) watch_ = connect(state, &EditorState::pageChanged, this, &PageBar::refresh);
    refresh();
}

void PageBar::refresh() {
    for (PageButton* b : buttons_) b->setOn(state_ && state_->page() == b->page());
    // Called by hand because the buttons may have changed width while the bar did not, so Qt would
    // send no resize. The handler never looks at its event, which makes null acceptable.
    resizeEvent(nullptr);
}

void PageBar::resizeEvent(QResizeEvent*) {
    int total = kSpacing * (static_cast<int>(buttons_.size()) - 1);
    for (PageButton* b : buttons_) total += b->width();
    // Turns negative when the row is wider than the bar: 340 in 300 starts at -20, so both ends
    // overhang equally.
    int x = (width() - total) / 2;
    for (PageButton* b : buttons_) {
        b->move(x, (height() - kButtonHeight) / 2);
        x += b->width() + kSpacing;
    }
}

void PageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    p.fillRect(QRect(0, 0, width(), 1), Theme::ink(Theme::palette().strokeAlpha));
}

}  // namespace qf
