/*
 * Measures how bright the player's latest picture is from left to right and paints it as a
 * waveform, with badges for clipped and crushed shares. LumaScope polls a frame source on a timer,
 * sends a new buffer to measureLuma on its serial queue, and takes the result back on the main
 * thread, where `changed` repaints the view. `busy_` allows one measurement at a time, so a slow
 * one makes frames drop out instead of piling up. LumaScopeView starts the poller when it is
 * shown, stops it when hidden or folded, and works out its layout afresh from its size and the
 * latest result.
 */
#include "ui/viewer/luma_scope.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include "platform/core/main_thread.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/transport.h"
#include "platform/core/defaults.h"
#include "platform/core/serial_queue.h"
#include "playback/playback_engine.h"

namespace qf::viewer {

// ---- pure measurement ----------------------------------------------------------------------

namespace {

// These limits feed the percentages, while the tints go by level. A luma of 0.996 counts as
// clipped but rounds to level 158, one below the red row.
constexpr float kClipAt = 0.995f;
constexpr float kCrushAt = 0.005f;

struct Tint {
    float r, g, b;
};

// Only the two outermost levels are coloured: red for the top one, blue for the bottom one.
Tint tintOf(int level) {
    if (level == LumaMeasure::kLevels - 1) return {1.0f, 0.33f, 0.36f};
    if (level == 0) return {0.31f, 0.55f, 0.96f};
    return {0.96f, 0.96f, 0.96f};
}

// The level a luma falls on, 0…159, rounding halves away from zero. Held to
// the range before rounding, so a huge value cannot overflow the conversion.
int levelOf(float luma) {
    const float top = LumaMeasure::kLevels - 1;
    const float v = luma * top;
    // Negative values land on level 0, and so would a NaN, which fails every comparison.
    if (!(v > 0)) return 0;
    if (v >= top) return LumaMeasure::kLevels - 1;
    return static_cast<int>(std::lround(v));
}

}  // namespace

// Never 0, which would keep the sampling loop from advancing. From kColumns upwards the division
// rounds down, so at least kColumns pixels of a row are read.
int lumaColumnStep(int width) { return width < LumaMeasure::kColumns ? 1 : width / LumaMeasure::kColumns; }

// Bounds the work on tall pictures: 1080 rows are read in steps of 4, which makes 270, while
// anything below 500 is read row by row.
int lumaRowStep(int height) { return height < 250 ? 1 : height / 250; }

// Touches nothing but the frame and its own locals, which is what lets it run on the queue. None
// means that the picture cannot be measured.
std::optional<LumaMeasure> measureLuma(const image::Frame& frame) {
    const bool bgra = frame.format() == image::PixelFormat::bgra8;
    const bool half = frame.format() == image::PixelFormat::rgba16f;
    if (!bgra && !half) return std::nullopt;
    if (frame.empty() || frame.width() < 1 || frame.height() < 1) return std::nullopt;
    const int width = frame.width();
    const int height = frame.height();
    const int columnStep = lumaColumnStep(width);
    const int rowStep = lumaRowStep(height);
    constexpr int kColumns = LumaMeasure::kColumns;
    constexpr int kLevels = LumaMeasure::kLevels;

    // One counter per level and column, stored level by level.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(kColumns * kLevels), 0);
    long long samples = 0, clipped = 0, crushed = 0;
    const float* halves = image::halfFloats();
    for (int y = 0; y < height; y += rowStep) {
        // Rows are read through the frame's own stride: a cropped view or a
        // padded buffer keeps its rows where they are.
        const std::uint8_t* row = frame.row(y);
        for (int x = 0; x < width; x += columnStep) {
            float r, g, b;
            if (bgra) {
                const std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
                // The bytes are in blue, green, red, alpha order, so red is the third.
                r = px[2] / 255.0f;
                g = px[1] / 255.0f;
                b = px[0] / 255.0f;
            } else {
                // Four 16-bit values per pixel, red first. The step of 4 counts values here, where
                // the other branch counts bytes.
                const auto* px = reinterpret_cast<const std::uint16_t*>(row) + static_cast<std::size_t>(x) * 4;
                // The raw 16 bits index a table of ready-made floats, which saves a conversion for
                // each value.
                r = halves[px[0]];
                g = halves[px[1]];
                b = halves[px[2]];
            }
            // The Rec. 709 weights; they add up to 1, so full white gives 1.
            const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            if (!std::isfinite(luma)) continue;  // a NaN or infinite half has no level
            const int level = levelOf(luma);
            // Scaled by the width, so the picture spans the whole scope whatever the step. The
            // product is formed in 64 bits and cannot overflow.
            const int column =
                std::min(static_cast<int>(static_cast<long long>(x) * kColumns / width), kColumns - 1);
            ++counts[static_cast<std::size_t>(level * kColumns + column)];
            ++samples;
            // Half-float pictures can go past the normal range: lumas above 1 count as clipped and
            // negative ones as crushed.
            if (luma >= kClipAt) {
                ++clipped;
            } else if (luma <= kCrushAt) {
                ++crushed;
            }
        }
    }

    // A twentieth of the average number of samples per column is the count drawn at full strength.
    // With 270 samples a column that is 13.5; the floor of 1 serves small pictures.
    const float norm = std::max(static_cast<float>(samples) / kColumns / 20.0f, 1.0f);
    QImage picture(kColumns, kLevels, QImage::Format_RGBA8888_Premultiplied);
    if (picture.isNull()) return std::nullopt;
    picture.fill(Qt::transparent);
    for (int level = 0; level < kLevels; ++level) {
        const Tint tint = tintOf(level);
        // Row 0 of an image is its top, so the levels are written upside down to put black at the
        // bottom.
        std::uint8_t* out = picture.scanLine(kLevels - 1 - level);
        for (int c = 0; c < kColumns; ++c) {
            const std::uint32_t n = counts[static_cast<std::size_t>(level * kColumns + c)];
            if (n == 0) continue;
            // The square root lifts sparse cells, and the 0.12 keeps a single sample visible: with
            // a norm of 13.5 one sample gets about 0.36, and 14 or more reach 1.
            const float u = std::min(std::sqrt(static_cast<float>(n) / norm) * 0.88f + 0.12f, 1.0f);
            std::uint8_t* px = out + static_cast<std::size_t>(c) * 4;
            // The colours are multiplied by the same `u` as the alpha, as the premultiplied format
            // requires.
            px[0] = static_cast<std::uint8_t>(tint.r * u * 255);
            px[1] = static_cast<std::uint8_t>(tint.g * u * 255);
            px[2] = static_cast<std::uint8_t>(tint.b * u * 255);
            px[3] = static_cast<std::uint8_t>(u * 255);
        }
    }
    LumaMeasure m;
    m.image = std::move(picture);
    m.samples = samples;
    // The divisor is at least 1, so a picture in which every sample was skipped gives 0 rather
    // than NaN.
    m.clipped = static_cast<double>(clipped) / static_cast<double>(std::max(samples, 1LL));
    m.crushed = static_cast<double>(crushed) / static_cast<double>(std::max(samples, 1LL));
    return m;
}

QString lumaPercent(double fraction) {
    // Written without the C locale: the decimal mark is always a point.
    char buf[64];
    // Small shares get a decimal: 0.034 reads "3.4%" and 0.25 reads "25%". The choice comes before
    // rounding, so 0.0999 reads "10.0%".
    const int decimals = fraction < 0.1 ? 1 : 0;
    auto [end, error] = std::to_chars(buf, buf + sizeof buf, fraction * 100, std::chars_format::fixed, decimals);
    if (error != std::errc()) return QStringLiteral("0%");
    // to_chars writes no terminating zero, so the length has to be passed.
    return QString::fromLatin1(buf, static_cast<qsizetype>(end - buf)) + QLatin1Char('%');
}

// ---- the poller ---------------------------------------------------------------------------

LumaScope::LumaScope(QObject* parent) : QObject(parent), queue_(std::make_unique<SerialQueue>("luma-scope")) {}

LumaScope::~LumaScope() {
    // Polling ends before the queue is drained, so the timer adds no further work.
    stop();
    queue_->drain();
}

void LumaScope::start(EditorModel& model) {
    model_ = &model;
    // The model is looked up at each poll, not captured, so a model that is gone yields no frame.
    start([this]() -> av::FramePtr { return model_ ? model_->transport().engine().lastFrame() : nullptr; });
}

void LumaScope::start(FrameSource source) {
    // Calling this while already running swaps the source and keeps the timer.
    source_ = std::move(source);
    if (timer_) return;
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds, so 16.
    timer_->setInterval(1000 / 60);
    connect(timer_, &QTimer::timeout, this, &LumaScope::update);
    timer_->start();
}

void LumaScope::stop() {
    if (!timer_) return;
    timer_->stop();
    // Deleted later because a stop may come from inside the timer's own timeout. The pointer is
    // cleared at once so that start() makes a new timer.
    timer_->deleteLater();
    timer_ = nullptr;
}

void LumaScope::update() {
    // A tick during a measurement is dropped; finish() looks for a newer frame itself.
    if (busy_ || !source_) return;
    av::FramePtr frame = source_();
    if (!frame) {
        // The picture measured is gone (its tab closed, its project emptied):
        // the scope shows nothing rather than a picture no longer there.
        if (lastBuffer_) clear();
        return;
    }
    // Buffers are compared by identity, not content, so a paused picture is measured once and an
    // equal picture in a new buffer again.
    if (lastBuffer_ && lastBuffer_ == frame) return;  // the same buffer: nothing new
    // Recorded before the result is known, so a frame that cannot be measured is not tried again
    // on every tick.
    lastBuffer_ = frame;
    busy_ = true;
    runThenOnMain(
        *queue_, this, [frame] { return measureLuma(*frame); },
        [this](std::optional<LumaMeasure> result) { finish(std::move(result)); });
}

void LumaScope::finish(std::optional<LumaMeasure> result) {
    // Cleared first, or the update() at the end would return at once.
    busy_ = false;
    ++measured_;
    // Not measurable: the last picture stays.
    if (result) {
        image_ = std::move(result->image);
        clipped_ = result->clipped;
        crushed_ = result->crushed;
        emit changed();
    }
    // A newer frame that came meanwhile is taken now, not a tick later; a
    // picture gone meanwhile clears what was just shown.
    update();
}

void LumaScope::clear() {
    // Forgetting the buffer also keeps the next empty tick from clearing again, and lets the same
    // frame be measured if it returns.
    lastBuffer_.reset();
    image_ = QImage();
    clipped_ = 0;
    crushed_ = 0;
    emit changed();
}

// ---- the panel ------------------------------------------------------------------------------

std::vector<std::optional<QRectF>> placeLumaBadges(const std::vector<double>& widths, double left, double right,
                                                   double top, double height) {
    std::vector<std::optional<QRectF>> out(widths.size());
    double x = right;
    // Runs from the last badge to the first, each placed to the left of the one before; the
    // decrement inside the test is what lets an unsigned index stop at 0.
    for (std::size_t i = widths.size(); i-- > 0;) {
        // The first badge that does not fit ends the loop, so badges are lost from the front of
        // the list. For widths 60 and 40 between 110 and 200, the second takes 160 to 200 and the
        // first would begin left of 110, so it stays empty.
        if (x - widths[i] < left) break;
        out[i] = QRectF(x - widths[i], top, widths[i], height);
        x -= widths[i] + kBadgeGap;
    }
    return out;
}

namespace {

constexpr double kSide = 12;
constexpr double kScopePad = 10;
const QColor kClippedColor(229, 84, 92);
const QColor kCrushedColor(78, 141, 245);
const QColor kScopeBackground(11, 11, 11);

QFont foldFont() {
    QFont f = pointFont(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return f;
}

QFont badgeFont() { return pointFont(10, QFont::DemiBold); }

QFont graticuleFont() {
    QFont f = pointFont(8.5, QFont::Medium);
    f.setFamilies({QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

constexpr double kChevron = 8;
constexpr double kFoldGap = 5;

QString foldText() { return QStringLiteral("LUMA"); }

}  // namespace

LumaScopeView::LumaScopeView(EditorModel& model, bool large, QWidget* parent)
    : QWidget(parent), model_(&model), large_(large),
      shown_(model.defaults().boolValue(kShownKey, true)) {
    setMouseTracking(true);
    connect(&scope_, &LumaScope::changed, this, qOverload<>(&QWidget::update));
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
    // Laid out left to right in every interface language.
    setLayoutDirection(Qt::LeftToRight);
    applyHeight();
}

EditorModel* LumaScopeView::model() const { return model_.data(); }

void LumaScopeView::applyHeight() {
    if (large_) {
        setMinimumHeight(static_cast<int>(kLargeHeaderHeight));
        setMaximumHeight(static_cast<int>(kLargeHeaderHeight + kLargeScopeMax + kScopePad));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        setFixedHeight(static_cast<int>(isOpen() ? kSmallOpenHeight : kSmallHeaderHeight));
    }
    // The layout has to be told, since the size hint depends on whether the panel is open.
    updateGeometry();
    update();
}

QSize LumaScopeView::sizeHint() const {
    if (large_) return QSize(240, static_cast<int>(kLargeHeaderHeight + kLargeScopeMax + kScopePad));
    return QSize(240, static_cast<int>(isOpen() ? kSmallOpenHeight : kSmallHeaderHeight));
}

void LumaScopeView::toggle() {
    // The large form does not fold.
    if (large_) return;
    setShown(!shown_);
}

void LumaScopeView::setShown(bool shown) {
    // An unchanged value writes no setting and does not disturb the poller.
    if (shown == shown_) return;
    shown_ = shown;
    // Saved at once, so a view created later opens in the same state.
    if (model_) model_->defaults().set(kShownKey, shown_);
    if (shown_ && model_) {
        scope_.start(*model_);
    } else {
        scope_.stop();
    }
    applyHeight();
}

void LumaScopeView::showEvent(QShowEvent*) {
    if (model_) scope_.start(*model_);
}

void LumaScopeView::hideEvent(QHideEvent*) { scope_.stop(); }

// The one measure of the fold button: painting, clicks and the tooltip use it, and the badges stop
// at its right edge.
QRectF LumaScopeView::foldRect() const {
    const double w = kChevron + kFoldGap + QFontMetricsF(foldFont()).horizontalAdvance(foldText());
    const double h = headerHeight();
    return QRectF(kSide, (h - 16) / 2, w, 16);
}

QRectF LumaScopeView::scopeRect() const {
    if (!isOpen()) return {};
    const double top = headerHeight();
    double h = height() - top - kScopePad;
    if (large_) h = std::min(h, kLargeScopeMax);
    // Held at zero in a panel smaller than its padding; paintEvent then draws no scope.
    return QRectF(kScopePad, top, std::max(0.0, width() - 2 * kScopePad), std::max(0.0, h));
}

std::optional<QString> LumaScopeView::clippedBadge() const {
    if (!isOpen() || scope_.clipped() < kBadgeThreshold) return std::nullopt;
    return tr("Clipped %1").arg(lumaPercent(scope_.clipped()));
}

std::optional<QString> LumaScopeView::crushedBadge() const {
    if (!isOpen() || scope_.crushed() < kBadgeThreshold) return std::nullopt;
    return tr("Crushed %1").arg(lumaPercent(scope_.crushed()));
}

std::vector<LumaScopeView::PlacedBadge> LumaScopeView::placedBadges() const {
    struct Wanted {
        QString full, number;
        QColor color;
    };
    std::vector<Wanted> wanted;
    // Clipped comes first, so it is also the first to go when there is no room for both.
    if (auto text = clippedBadge()) wanted.push_back({*text, lumaPercent(scope_.clipped()), kClippedColor});
    if (auto text = crushedBadge()) wanted.push_back({*text, lumaPercent(scope_.crushed()), kCrushedColor});
    const QFontMetricsF bm(badgeFont());
    const double h = bm.height() + 4;
    const auto place = [&](bool full) {
        std::vector<double> widths;
        // The 12 is the pill's side padding, 6 on each side of the centred text.
        for (const Wanted& w : wanted) widths.push_back(bm.horizontalAdvance(full ? w.full : w.number) + 12);
        return placeLumaBadges(widths, foldRect().right() + kBadgeGap, width() - kSide, (headerHeight() - h) / 2, h);
    };
    // In a narrow column the words go first, then the badges that still do
    // not fit: nothing is drawn over "LUMA".
    auto at = place(true);
    // Shortening applies to all badges together: one that does not fit turns the others into bare
    // numbers too. With no badges this is true and nothing is placed.
    const bool full = std::all_of(at.begin(), at.end(), [](const auto& r) { return r.has_value(); });
    if (!full) at = place(false);
    std::vector<PlacedBadge> out;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (at[i]) out.push_back({full ? wanted[i].full : wanted[i].number, wanted[i].color, *at[i]});
    return out;
}

bool LumaScopeView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (foldRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               tr("Luma waveform: the picture's brightness from left to right, black at the bottom, "
                                  "white at the top. Red is blown-out highlights, blue is crushed shadows."),
                               this);
        } else {
            // Help belongs to the fold button alone, so a tooltip still showing is taken down
            // elsewhere.
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void LumaScopeView::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, so sliding off the button before letting go leaves the panel as it was.
    if (event->button() == Qt::LeftButton && foldRect().contains(event->position())) toggle();
}

void LumaScopeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double header = headerHeight();

    // The fold button: a chevron, turned down while open, and "LUMA".
    const QRectF fold = foldRect();
    const QColor faint = Theme::textFaint();
    p.save();
    // The origin moves to the chevron's centre so that the rotation turns it on the spot.
    p.translate(fold.x() + kChevron / 2, header / 2);
    if (isOpen()) p.rotate(90);
    Glyph::paint(p, QStringLiteral("chevron.right"), QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron), faint,
                 QFont::Bold);
    p.restore();
    p.setFont(foldFont());
    p.setPen(faint);
    p.drawText(QRectF(fold.x() + kChevron + kFoldGap, 0, fold.width(), header), Qt::AlignLeft | Qt::AlignVCenter,
               foldText());

    // The badges, right-aligned: clipped, then crushed.
    for (const PlacedBadge& badge : placedBadges()) {
        const QRectF& pill = badge.rect;
        QColor fill = badge.color;
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(badgeFont());
        p.setPen(badge.color);
        p.drawText(pill, Qt::AlignCenter, badge.text);
    }

    if (!isOpen()) return;
    const QRectF area = scopeRect();
    if (area.isEmpty()) return;
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    // Stays in force for the picture and the graticule, so neither shows outside the rounded
    // corners.
    p.setClipPath(clip);
    p.fillRect(area, kScopeBackground);
    if (!scope_.image().isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched to the area, so one column of the measurement may cover more or less than a
        // pixel.
        p.drawImage(area, scope_.image());
    }
    // The graticule: five level lines with their numbers.
    const double w = area.width();
    const double h = area.height();
    p.translate(area.topLeft());
    p.setFont(graticuleFont());
    for (int level : {0, 25, 50, 75, 100}) {
        // The span is h − 1 so the top line stays inside the area: at a height of 101, level 0 is
        // at 101, 50 at 51 and 100 at 1.
        const double y = h - (h - 1) * level / 100.0;
        const bool solid = level == 0 || level == 100;
        QPen line(QColor::fromRgbF(1, 1, 1, solid ? 0.28f : 0.12f), 1);
        line.setMiterLimit(10);
        if (!solid) line.setDashPattern({3, 3});
        p.setPen(line);
        p.drawLine(QPointF(0, y), QPointF(w, y));
        // Numbers sit 6 above their line and are pulled in at the top. The inner max keeps the
        // upper bound from falling below the lower one in a very low area, which std::clamp does
        // not permit.
        const double ly = std::clamp(y - 6, 6.0, std::max(6.0, h - 6));
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.45f));
        p.drawText(QRectF(11 - 15, ly - 8, 30, 16), Qt::AlignCenter, QString::number(level));
    }
    p.restore();
}

}  // namespace qf::viewer
