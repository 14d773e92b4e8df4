/*
 * Shows mention options as a column of self-painted rows in a scroll area, over a rounded panel
 * the list draws itself. setOptions is the way in: changed options go through rebuild, which makes
 * one Row per option and fixes the list's height, while unchanged ones only repaint. A Row stores
 * no option, just the list and an index into options_, so rows_ and options_ have to change
 * together. A click on an enabled row leaves through the pick callback.
 */
#include "magic/popover/mention_list.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace MentionListGeometry {
// Room is given to 7.5 rows at most: 3 options take 3 pitches plus the padding at both ends, while
// 8 or 20 options take 7.5 pitches and scroll.
double height(std::size_t options) {
    return std::min(static_cast<double>(options), 7.5) * kRowPitch + 2 * kPadding;
}
// 8 is the first whole count above the 7.5 rows height() allows, so the two numbers have to change
// together.
bool scrolls(std::size_t options) { return options >= 8; }
// Matches the laid out rows only while kRowPitch equals kRowHeight plus the 1 pixel spacing set in
// the MentionList constructor.
double rowTop(std::size_t i) { return kPadding + static_cast<double>(i) * kRowPitch; }
}  // namespace MentionListGeometry

// One choice: the tint dot, "@" and the name, and the faint detail at the end.
class MentionList::Row : public QWidget {
public:
    Row(MentionList& list, std::size_t index, QWidget* parent) : QWidget(parent), list_(list), index_(index) {
        setFixedHeight(static_cast<int>(MentionListGeometry::kRowHeight));
        setFocusPolicy(Qt::NoFocus);
        setObjectName(option().id);
    }
    // The index is not checked, and the reference lasts only until options_ is next replaced.
    const MentionOption& option() const { return list_.options_[index_]; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const MentionOption& o = option();
        // A negative picked_ equals no index, so no row is highlighted then.
        const bool picked = static_cast<int>(index_) == list_.picked_;
        if (picked && o.enabled) {
            QPainterPath back;
            back.addRoundedRect(QRectF(rect()), 5, 5);
            p.fillPath(back, Theme::ink(0.08));
        }
        double x = 8;
        const double mid = height() / 2.0;
        if (o.tint) {
            p.setPen(Qt::NoPen);
            p.setBrush(colorOf(*o.tint));
            p.drawEllipse(QRectF(x, mid - 3.5, 7, 7));
            x += 7 + 7;
        }
        const QFont detailFont = pointFont(11);
        const QFontMetricsF detailMetrics(detailFont);
        const double detailWidth = detailMetrics.horizontalAdvance(o.detail);
        const double right = width() - 8;
        const QFont nameFont = pointFont(12, QFont::Medium);
        const QFontMetricsF nameMetrics(nameFont);
        // What is left for the name after the detail and an 8 point gap. In a row 200 wide with a
        // dot and a detail of 40, x is 22 and right is 192, so the name gets 122. A very long
        // detail would make this negative, hence the floor at 0.
        const double room = std::max(0.0, right - detailWidth - 8 - x);
        const QString name = nameMetrics.elidedText(QStringLiteral("@") + o.name, Qt::ElideMiddle, room);
        p.setFont(nameFont);
        // Disabled is tested first, so a disabled row stays faint even when it is the picked one.
        p.setPen(!o.enabled ? Theme::textFaint() : picked ? Theme::text() : Theme::textDim());
        p.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(detailFont);
        p.setPen(Theme::textFaint());
        p.drawText(QRectF(right - detailWidth, 0, detailWidth, height()), Qt::AlignRight | Qt::AlignVCenter, o.detail);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!clickedInside(*this, *event)) return;
        // A copy, because the callback may lead to setOptions, which replaces options_ and would
        // leave a reference dangling.
        const MentionOption o = option();
        if (o.enabled && list_.pick) list_.pick(o);
    }

private:
    MentionList& list_;
    std::size_t index_;
};

MentionList::MentionList(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its viewport both stay unfilled, or they would cover the panel that
    // paintEvent draws behind them.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);
    // Made without a parent because setWidget below hands its ownership to the scroll area.
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(content_);
    const int pad = static_cast<int>(MentionListGeometry::kPadding);
    rows->setContentsMargins(pad, pad, pad, pad);
    rows->setSpacing(1);
    scroll_->setWidget(content_);
}

void MentionList::setOptions(std::vector<MentionOption> options, int picked) {
    // Compared before the move further down, which leaves the argument's contents unspecified.
    const bool same = options == options_;
    const bool moved = picked != picked_;
    picked_ = picked;
    if (!same) {
        options_ = std::move(options);
        rebuild();
    } else {
        for (Row* r : rows_) r->update();
    }
    // Repeating the same options and pick doesn't scroll, so a list the user has scrolled by hand
    // stays where it is.
    if (moved || !same) scrollToPicked();
}

QWidget* MentionList::row(std::size_t i) const { return i < rows_.size() ? rows_[i] : nullptr; }

void MentionList::rebuild() {
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    for (Row* r : rows_) {
        layout->removeWidget(r);
        delete r;
    }
    // The layout still holds the stretch from the last rebuild; the loop below deletes it, or one
    // more would pile up each time.
    rows_.clear();
    while (layout->count() > 0) delete layout->takeAt(0);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        auto* r = new Row(*this, i, content_);
        rows_.push_back(r);
        layout->addWidget(r);
    }
    // Takes up spare height, so the rows stay packed at the top.
    layout->addStretch(1);
    const double h = MentionListGeometry::height(options_.size());
    setFixedHeight(static_cast<int>(std::ceil(h)));
    scroll_->setVerticalScrollBarPolicy(MentionListGeometry::scrolls(options_.size()) ? Qt::ScrollBarAsNeeded
                                                                                     : Qt::ScrollBarAlwaysOff);
    content_->adjustSize();
}

void MentionList::scrollToPicked() {
    // A pick of -1, or one past the last row, leaves the scroll position alone.
    if (picked_ < 0 || picked_ >= static_cast<int>(rows_.size())) return;
    // The least movement that shows the row.
    scroll_->ensureWidgetVisible(rows_[static_cast<std::size_t>(picked_)], 0, 0);
}

void MentionList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(back, Theme::raised());
    QPainterPath border;
    // The half pixel inset puts the 1 pixel stroke wholly inside the widget, and the radius
    // shrinks by the same half, from 8 to 7.5.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.strokePath(border, QPen(Theme::ink(Theme::palette().strokeAlpha), 1));
}

}  // namespace qf
