/*
 * Averages the progress of the renders under way for a set of files and shows it as a spinner with
 * a percentage. Each progress signal from the store runs follow, which recomputes the percentage,
 * shows or hides the widget, and starts or stops the looping animation. The animation's ticks
 * drive both the turning arc and the fade-in, so painting only reads state.
 */
#include "ui/inspector/enhance_status.h"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "media/media_store.h"

namespace qf::inspector {

std::optional<int> enhancePercent(const std::map<Uuid, double>& progress, const std::set<Uuid>& files) {
    double sum = 0;
    int count = 0;
    // Files without an entry are left out of the mean rather than counted as 0: entries of 0.25
    // and 0.5 beside an idle third file give 37.5, rounded to 38.
    for (const Uuid& id : files)
        if (auto it = progress.find(id); it != progress.end()) {
            sum += it->second;
            ++count;
        }
    if (count == 0) return std::nullopt;
    return static_cast<int>(std::round(sum / count * 100));
}

EnhanceStatus::EnhanceStatus(MediaStore& media, std::set<Uuid> files, QWidget* parent)
    : QWidget(parent), media_(&media), files_(std::move(files)), turning_(new QVariantAnimation(this)) {
    setObjectName("enhanceStatus");
    turning_->setStartValue(0.0);
    turning_->setEndValue(1.0);
    turning_->setDuration(900);
    turning_->setLoopCount(-1);
    connect(turning_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        spin_ = v.toDouble();
        // The row fades in over its first fifth of a second.
        shown_ = std::min(1.0, shown_ + 0.08);
        update();
    });
    connect(&media, &MediaStore::enhanceProgressChanged, this, &EnhanceStatus::follow);
    follow();
}

void EnhanceStatus::follow() {
    // The guarded pointer turns null when the store is destroyed, which then reads as no render
    // running.
    percent_ = media_ ? enhancePercent(media_->enhanceProgress(), files_) : std::nullopt;
    setVisible(percent_.has_value());
    if (percent_) {
        if (turning_->state() != QAbstractAnimation::Running) turning_->start();
    } else {
        turning_->stop();
        shown_ = 0;
    }
    // The size hint switches between 60 × 14 and nothing, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString EnhanceStatus::text() const { return percent_ ? QString("%1%").arg(*percent_) : QString(); }

QSize EnhanceStatus::sizeHint() const { return percent_ ? QSize(60, 14) : QSize(0, 0); }

void EnhanceStatus::paintEvent(QPaintEvent*) {
    if (!percent_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shown_ > 0 ? shown_ : 1);
    // The spinner: a ring with a turning arc, in a 10 pt box 4 pt in.
    const QRectF box(4, (height() - 10) / 2.0, 10, 10);
    p.setPen(QPen(Theme::ink(0.15), 1.4));
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    p.setPen(QPen(Theme::textDim(), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and positive ones run counter-clockwise; the minus
    // makes the 100° arc turn clockwise.
    p.drawArc(box.adjusted(1, 1, -1, -1), int(-spin_ * 360 * 16), 100 * 16);
    QFont f = pointFont(10);
    f.setStyleHint(QFont::Monospace);
    p.setFont(f);
    p.setPen(Theme::textDim());
    p.drawText(QRectF(box.right() + 5, 0, width() - box.right() - 5, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace qf::inspector
