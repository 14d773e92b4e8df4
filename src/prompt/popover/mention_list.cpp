/*
 * Draws a scrolling list of mention options on one painted surface inside a QScrollArea and hands
 * a clicked, enabled option to the `pick` callback. Data comes in through setOptions, which stores
 * it, sizes the surface and the list from the MentionListGeometry formulas, then brings the
 * highlighted row into view. Painting, hit testing and scrolling share those formulas, so a row is
 * clicked where it is drawn. Rows reads options_ and picked_ through a reference to its
 * MentionList, so a change to either needs an update() on the surface.
 */
#include "prompt/popover/mention_list.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "prompt/popover/popover_parts.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace MentionListGeometry {
double height(std::size_t options) {
    return std::min(static_cast<double>(options), 7.5) * kRowPitch + 2 * kPadding;
}
// Seven rows take 7 × 25 + 6 = 181 points and fit whole. The eighth passes the 7.5 cap in
// height(), so that cap and this threshold must change together.
bool scrolls(std::size_t options) { return options >= 8; }
double rowTop(std::size_t i) { return kPadding + static_cast<double>(i) * kRowPitch; }
}  // namespace MentionListGeometry

// Each row: the tint dot, "@" and the name, and the faint detail at the end.
class MentionList::Rows : public QWidget {
public:
    explicit Rows(MentionList& list) : QWidget(nullptr), list_(list) {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }
    QRect rowRect(std::size_t i) const {
        const int pad = static_cast<int>(MentionListGeometry::kPadding);
        return QRect(pad, static_cast<int>(MentionListGeometry::rowTop(i)), width() - 2 * pad,
                     static_cast<int>(MentionListGeometry::kRowHeight));
    }
    int contentHeight() const {
        const std::size_t n = list_.options_.size();
        // rowTop(n) is where one more row would begin, so the point of spacing before it comes off
        // again: three rows give 78 - 1 + 3 = 80.
        return n == 0 ? 0 : static_cast<int>(MentionListGeometry::rowTop(n) - 1 + MentionListGeometry::kPadding);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = pointFont(12, QFont::Medium);
        const QFont detailFont = pointFont(11);
        const QFontMetricsF nameMetrics(nameFont);
        const QFontMetricsF detailMetrics(detailFont);
        const double pitch = MentionListGeometry::kRowPitch;
        const double pad = MentionListGeometry::kPadding;
        const QRect dirty = event->rect();
        // Only rows that touch the dirty area are painted, so a long list costs no more than a
        // short one. A dirty band from 60 to 110 gives rows 2 to 4. max() keeps the top padding
        // from yielding a negative index, and the loop's size check covers a `last` beyond the
        // end.
        const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((dirty.top() - pad) / pitch)));
        const auto last = static_cast<std::size_t>(std::max(0.0, std::floor((dirty.bottom() - pad) / pitch)));
        for (std::size_t i = first; i <= last && i < list_.options_.size(); ++i) paintRow(p, i, nameFont, nameMetrics,
                                                                                          detailFont, detailMetrics);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!clickedInside(*this, *event)) return;
        const double y = event->position().y() - MentionListGeometry::kPadding;
        // The top padding belongs to no row, and a negative value must not reach the unsigned cast
        // below.
        if (y < 0) return;
        const auto i = static_cast<std::size_t>(y / MentionListGeometry::kRowPitch);
        // The division also gives an index for the point between two rows, so the row's own
        // rectangle has the last word: y = 27 divides to row 0, which ends at 26, and picks
        // nothing.
        if (i >= list_.options_.size() || !rowRect(i).contains(event->position().toPoint())) return;
        // Copied, since `pick` may lead to setOptions, which replaces the vector a reference would
        // point into.
        const MentionOption o = list_.options_[i];
        if (o.enabled && list_.pick) list_.pick(o);
    }

private:
    void paintRow(QPainter& p, std::size_t i, const QFont& nameFont, const QFontMetricsF& nameMetrics,
                  const QFont& detailFont, const QFontMetricsF& detailMetrics) {
        const MentionOption& o = list_.options_[i];
        const QRectF row = rowRect(i);
        const bool picked = static_cast<int>(i) == list_.picked_;
        if (picked && o.enabled) {
            QPainterPath back;
            back.addRoundedRect(row, 5, 5);
            p.fillPath(back, Theme::ink(0.08));
        }
        double x = row.left() + 8;
        const double mid = row.center().y();
        if (o.tint) {
            p.setPen(Qt::NoPen);
            p.setBrush(colorOf(*o.tint));
            p.drawEllipse(QRectF(x, mid - 3.5, 7, 7));
            x += 7 + 7;
        }
        const double detailWidth = detailMetrics.horizontalAdvance(o.detail);
        const double right = row.right() - 8;
        // The detail keeps its full width and the name gets what is left, elided in the middle. In
        // a list 300 wide with a 60-wide detail, an untinted name starts at 11 and has 289 - 60 -
        // 8 - 11 = 210 points; a tint dot takes 14 of them.
        const double room = std::max(0.0, right - detailWidth - 8 - x);
        const QString name = nameMetrics.elidedText(QStringLiteral("@") + o.name, Qt::ElideMiddle, room);
        p.setFont(nameFont);
        p.setPen(!o.enabled ? Theme::textFaint() : picked ? Theme::text() : Theme::textDim());
        p.drawText(QRectF(x, row.top(), room, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(detailFont);
        p.setPen(Theme::textFaint());
        p.drawText(QRectF(right - detailWidth, row.top(), detailWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                   o.detail);
    }

    MentionList& list_;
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
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);
    content_ = new Rows(*this);
    scroll_->setWidget(content_);
    // The scroll area fills what it holds; the list's own rounded surface shows instead.
    content_->setAutoFillBackground(false);
}

void MentionList::setOptions(std::vector<MentionOption> options, int picked) {
    // Compared before the move below empties `options`. Equal options skip the resizing, and
    // contentHeight() must come after the assignment because it counts options_.
    const bool same = options == options_;
    const bool moved = picked != picked_;
    picked_ = picked;
    if (!same) {
        options_ = std::move(options);
        content_->setMinimumHeight(content_->contentHeight());
        content_->setMaximumHeight(std::max(content_->contentHeight(), 1));
        setFixedHeight(static_cast<int>(std::ceil(MentionListGeometry::height(options_.size()))));
        scroll_->setVerticalScrollBarPolicy(MentionListGeometry::scrolls(options_.size()) ? Qt::ScrollBarAsNeeded
                                                                                         : Qt::ScrollBarAlwaysOff);
    }
    content_->update();
    // Setting the same options and highlight again leaves the scroll position where the user put
    // it.
    if (moved || !same) scrollToPicked();
}

QWidget* MentionList::rows() const { return content_; }

QRect MentionList::rowRect(std::size_t i) const { return content_->rowRect(i); }

bool MentionList::rowVisible(std::size_t i) const {
    if (i >= options_.size()) return false;
    const int top = scroll_->verticalScrollBar()->value();
    const QRect row = rowRect(i);
    // QRect::bottom() is the last pixel inside the row, hence the strict comparison with the first
    // pixel past the view.
    return row.top() >= top && row.bottom() < top + scroll_->viewport()->height();
}

void MentionList::scrollToPicked() {
    if (picked_ < 0 || picked_ >= static_cast<int>(options_.size())) return;
    // The least movement that shows the whole row. The scroll area would size
    // its content on the next turn of the loop; the range is needed now.
    const int view = scroll_->viewport()->height();
    const int content = std::max(content_->contentHeight(), view);
    if (content_->height() != content) content_->resize(scroll_->viewport()->width(), content);
    // The range is set before the value, because a scroll bar clamps its value to the range it has
    // at that moment.
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setRange(0, std::max(0, content - view));
    const QRect row = rowRect(static_cast<std::size_t>(picked_));
    int value = bar->value();
    // The padding is kept beside the row. With ten options and a view of 194, row 9 spans 228 to
    // 251, so the value becomes 251 + 3 - 194 + 1 = 61, just the end of the range 255 - 194.
    if (row.top() - static_cast<int>(MentionListGeometry::kPadding) < value)
        value = row.top() - static_cast<int>(MentionListGeometry::kPadding);
    else if (row.bottom() + static_cast<int>(MentionListGeometry::kPadding) >= value + view)
        value = row.bottom() + static_cast<int>(MentionListGeometry::kPadding) - view + 1;
    bar->setValue(value);
}

void MentionList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PopoverLook::paintField(p, QRectF(rect()), Theme::raised());
}

}  // namespace qf
