/*
 * Turns the export queue into a column of row widgets and keeps the two in step through the
 * queue's change signal. On each signal the ids and status kinds in the queue are compared with
 * those the rows were built from: if they match, only running rows get new progress, otherwise the
 * whole column is torn down and built again. The icon and detail label of each row are kept in
 * queue order, so a progress update finds them by index. The queue is held by a QPointer and
 * checked before use, so the list can outlive it.
 */
#include "ui/export/export_list.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "export/export_queue.h"
#include "ui/export/export_sheet_logic.h"
#include "ui/export/sheet_controls.h"
#include "ui/library/folder_reveal.h"

namespace qf {

namespace {

using Kind = ExportQueue::Status::Kind;

// The state icon of a row, 16 points wide.
class StateIcon : public QWidget {
public:
    // The kind is fixed for the icon's life. An item that changes state gets a new icon when the
    // list is rebuilt, so only the progress has a setter.
    StateIcon(Kind kind, double progress, QWidget* parent) : QWidget(parent), kind_(kind), progress_(progress) {
        setFixedSize(16, 16);
    }
    void setProgress(double progress) {
        progress_ = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        switch (kind_) {
            case Kind::waiting: paintExportSymbol(p, "clock", r, Theme::textDim()); break;
            case Kind::running: {
                // A small ring filling clockwise from the top.
                const QRectF ring = r.adjusted(2, 2, -2, -2);
                p.setPen(QPen(Theme::ink(0.15), 2));
                p.drawEllipse(ring);
                p.setPen(QPen(Theme::accent(), 2, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. So
                // 90 * 16 is the top, and the negative span runs clockwise: progress 0.25 gives
                // -1440, a quarter turn. The clamp keeps the span within one full circle.
                p.drawArc(ring, 90 * 16, -static_cast<int>(std::clamp(progress_, 0.0, 1.0) * 360 * 16));
                break;
            }
            case Kind::done: paintExportSymbol(p, "checkmark.circle.fill", r, successGreen()); break;
            case Kind::cancelled: paintExportSymbol(p, "xmark.circle", r, Theme::textFaint()); break;
            case Kind::failed:
                paintExportSymbol(p, "exclamationmark.triangle.fill", r, failureRed());
                break;
        }
    }

private:
    Kind kind_;
    double progress_;
};

// A label cut in the middle on one line.
class MiddleElided : public QWidget {
public:
    MiddleElided(QString text, QFont font, QColor color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(std::move(color)) {
        setMinimumWidth(20);
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(font_).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Worked out from the width at the time of the call, so no shortened text has to be kept up to
    // date on a resize.
    QString shown() const { return QFontMetricsF(font_).elidedText(text_, Qt::ElideMiddle, width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown());
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The row's plain "Clear Finished" text button.
class TextButton : public HoverArea {
public:
    TextButton(QString title, std::function<void()> action, QWidget* parent)
        : HoverArea(parent), title_(std::move(title)), action_(std::move(action)) {
        const QFontMetricsF m(font());
        // The 24 extra points leave 12 around the centred text on each side, so the title starts
        // level with the rows' left margin of 12 and the click area is larger than the words.
        setFixedSize(static_cast<int>(std::ceil(m.horizontalAdvance(title_) + 24)),
                     static_cast<int>(std::ceil(m.height() + 24)));
    }
    static QFont font() { return pointFont(11.5, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(mixColor(Theme::textDim(), Theme::text(), hoverLevel()));
        p.drawText(rect(), Qt::AlignCenter, title_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (clickedInside(*this, *event) && action_) action_();
    }

private:
    QString title_;
    std::function<void()> action_;
};

}  // namespace

ExportList::ExportList(ExportQueue& queue, QWidget* parent) : QWidget(parent), queue_(&queue) {
    setObjectName("exportListContent");
    setMinimumWidth(static_cast<int>(kMinimumWidth));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The buttons look this up when clicked, so replacing it also affects rows that are already
    // built.
    reveal = [](const QString& path) { library::showInFolder(path); };
    // The rows are made again when the items change; progress only repaints.
    connect(&queue, &ExportQueue::changed, this, [this] {
        if (shapeKey() == shown_)
            refreshProgress();
        else
            rebuild();
    });
    rebuild();
}

QList<QWidget*> ExportList::rows() const { return rows_; }

void ExportList::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    // The handler ignores its argument, so it can be called with null to apply the new radius at
    // the present size instead of waiting for the next resize.
    resizeEvent(nullptr);
}

// A mask doesn't follow the widget's size, so it is made again on every resize. A radius of zero
// or an empty widget removes it.
void ExportList::resizeEvent(QResizeEvent*) {
    if (cornerRadius_ <= 0 || width() <= 0 || height() <= 0) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ExportList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

std::vector<std::pair<Uuid, int>> ExportList::shapeKey() const {
    std::vector<std::pair<Uuid, int>> key;
    if (queue_)
        for (const ExportQueue::Item& item : queue_->items()) key.emplace_back(item.id, static_cast<int>(item.status.kind));
    return key;
}

// Relies on the caller having found the shape unchanged, which is what makes index i mean the same
// item in both vectors. Despite its name, running_ has an entry for each row, whatever its state.
void ExportList::refreshProgress() {
    if (!queue_) return;
    const auto& items = queue_->items();
    for (std::size_t i = 0; i < items.size() && i < running_.size(); ++i) {
        if (items[i].status.kind != Kind::running) continue;
        // The cast holds because rebuild() stores nothing but StateIcon objects here. StateIcon
        // has no Q_OBJECT, so qobject_cast couldn't check it.
        if (auto* icon = static_cast<StateIcon*>(running_[i].icon.data())) icon->setProgress(queue_->progress());
        if (running_[i].detail) running_[i].detail->setText(exportsheet::listDetail(items[i], queue_->progress()));
    }
}

void ExportList::rebuild() {
    // takeAt() hands the layout item over to the caller, so it is deleted here. Its widget belongs
    // to the list and has to be removed separately.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden now but deleted later: a rebuild may be running inside the click of a button
            // in this very row, when cancelling changes the queue, and that button must live until
            // its handler returns.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    running_.clear();
    clear_ = nullptr;
    // Recorded before the rows are made and before the null check, so a list whose queue has gone
    // remembers an empty shape.
    shown_ = shapeKey();
    if (!queue_) return;
    bool anyFinished = false;
    for (const ExportQueue::Item& item : queue_->items()) {
        auto* row = new QWidget(this);
        row->setObjectName("exportRow");
        row->setMinimumHeight(static_cast<int>(kRowHeight));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(10);
        // The queue has a single progress figure, and it is meaningful only for a running item.
        // The others start from 0.
        const double progress = item.status.kind == Kind::running ? queue_->progress() : 0;
        auto* icon = new StateIcon(item.status.kind, progress, row);
        line->addWidget(icon, 0, Qt::AlignVCenter);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->setContentsMargins(0, 0, 0, 0);
        auto* name = new MiddleElided(QFileInfo(QString::fromStdString(item.url)).fileName(), pointFont(11.5, QFont::Medium),
                                      Theme::text(), row);
        name->setObjectName("exportRowName");
        texts->addWidget(name);
        auto* detail = new QLabel(exportsheet::listDetail(item, queue_->progress()), row);
        detail->setObjectName("exportRowDetail");
        detail->setFont(pointFont(10));
        detail->setWordWrap(true);
        QPalette faint = detail->palette();
        faint.setColor(QPalette::WindowText, Theme::textFaint());
        detail->setPalette(faint);
        // Never more than two lines.
        detail->setMaximumHeight(static_cast<int>(std::ceil(2 * QFontMetricsF(detail->font()).lineSpacing())));
        texts->addWidget(detail);
        running_.push_back({icon, detail});
        line->addLayout(texts, 1);
        line->addSpacing(8);

        // The id and the path are copied because item refers into the queue's own storage, which
        // may have changed by the time a button is clicked.
        const Uuid id = item.id;
        const std::string url = item.url;
        switch (item.status.kind) {
            case Kind::waiting:
            case Kind::running: {
                auto* cancel = new IconButton("xmark", false, 22, "Cancel", 0, [this, id] {
                    if (queue_) queue_->cancel(id);
                }, row);
                cancel->setObjectName("exportRowCancel");
                line->addWidget(cancel, 0, Qt::AlignVCenter);
                break;
            }
            case Kind::done: {
                auto* show = new IconButton("magnifyingglass", false, 22, "Show in Folder", 0, [this, url] {
                    if (reveal) reveal(QString::fromStdString(url));
                }, row);
                show->setObjectName("exportRowReveal");
                line->addWidget(show, 0, Qt::AlignVCenter);
                break;
            }
            case Kind::cancelled:
            case Kind::failed: break;
        }
        anyFinished = anyFinished || item.status.isFinished();
        column_->addWidget(row);
        rows_.push_back(row);
        column_->addWidget(new Hairline(false, false, this));
    }
    if (anyFinished) {
        auto* clear = new TextButton(QCoreApplication::translate("ExportList", "Clear Finished"), [this] {
            if (queue_) queue_->clearFinished();
        }, this);
        clear->setObjectName("exportClearFinished");
        clear_ = clear;
        column_->addWidget(clear, 0, Qt::AlignLeft);
    }
    // The list also resizes itself to its new hint, which matters where no layout around it would
    // do so.
    updateGeometry();
    adjustSize();
}

}  // namespace qf
