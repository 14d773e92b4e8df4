/*
 * Works out what the bar shows at a given width, places its controls by hand and passes their
 * clicks on to the editor's transport. Clicks call the transport and change nothing on the bar
 * itself; the transport, editor state, history and theme signals then come back through
 * `syncFromModel`, which rereads the model and ends in `relayout`. A resize also ends there, after
 * `width_` is stored, because `room()` is derived from that field and decides which controls
 * appear. The functions in `transport` hold the arithmetic and touch no widget. The zoom differs:
 * a pick is only emitted, and the label waits for `setZoom`.
 */
#include "editor/document_history.h"
#include "ui/viewer/transport_bar.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/editor_state.h"
#include "platform/core/defaults.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/timeline/level_meter.h"
#include "ui/viewer/timecode_field.h"

namespace qf::viewer {

// ---- pure layout and arithmetic ------------------------------------------------------------

namespace transport {

// The limits are inclusive and tested from the widest down, so 630 is regular and 629 is compact.
// The order of the tests matters, as a wide bar passes the later ones too.
Room roomFor(double width) {
    if (width >= 790) return Room::wide;
    if (width >= 630) return Room::regular;
    if (width >= 525) return Room::compact;
    return Room::tight;
}

double timeTextSize(Room room) {
    switch (room) {
        case Room::tight: return 13;
        case Room::compact: return 16;
        case Room::regular:
        case Room::wide: break;
    }
    return 20;
}

// The "Fit" entry must stay first, since `zoomTitle` falls back on index 0. The macro only marks
// the titles for translation; the lookup happens in `ZoomMenuButton` and has to use the same
// "TransportBar" context.
const std::array<ZoomPreset, 5>& zooms() {
    static const std::array<ZoomPreset, 5> presets{{
        {QT_TRANSLATE_NOOP("TransportBar", "Fit"), std::nullopt},
        {QT_TRANSLATE_NOOP("TransportBar", "25%"), 0.25},
        {QT_TRANSLATE_NOOP("TransportBar", "50%"), 0.5},
        {QT_TRANSLATE_NOOP("TransportBar", "100%"), 1.0},
        {QT_TRANSLATE_NOOP("TransportBar", "200%"), 2.0},
    }};
    return presets;
}

const char* zoomTitle(std::optional<double> zoom) {
    for (const ZoomPreset& z : zooms())
        if (z.value == zoom) return z.title;
    return zooms()[0].title;
}

// Searches from the back and takes the first hit, which is the nearest one only if `points`
// ascend. At 25 fps half a frame is 0.02 s: from a playhead of 2.0 a point at 1.99 is skipped and
// one at 1.9 is taken. The margin lets repeated jumps move on when the playhead sits a rounding
// error off a point.
std::optional<double> previousEdit(const std::vector<double>& points, double playhead, double fps) {
    const double half = fps > 0 ? 0.5 / fps : 0;
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if (*it < playhead - half) return *it;
    return std::nullopt;
}

// The mirror of `previousEdit`, with the same need for ascending points. With an unusable rate the
// margin is 0, and the strict comparison still skips a point exactly at the playhead.
std::optional<double> nextEdit(const std::vector<double>& points, double playhead, double fps) {
    const double half = fps > 0 ? 0.5 / fps : 0;
    for (double p : points)
        if (p > playhead + half) return p;
    return std::nullopt;
}

// Written as `!(fps > 0)` so that a NaN rate is caught along with zero and negative ones. The
// result is not held to the timeline here: at 25 fps a step back from 0 gives -0.04.
double stepTarget(double playhead, double fps, int direction) {
    if (!(fps > 0) || !std::isfinite(fps)) return playhead;
    return playhead + direction / fps;
}

QString durationText(double duration, double fps, TimeStyle style) {
    return QStringLiteral("/ ") + timeText(duration, fps, style);
}

}  // namespace transport

// ---- PlayButton --------------------------------------------------------------------------------

PlayButton::PlayButton(bool playing, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), playing_(playing), action_(std::move(action)) {
    // The side is 56 + 4 = 60, which holds the ring at its hovered size of 56 * 1.05 = 58.8. A
    // larger hover scale needs a larger `kMargin`, or the ring is cut off at the widget's edge.
    const int side = static_cast<int>(kFrame + 2 * kMargin);
    setFixedSize(side, side);
    setToolTip(tr("Play / Pause (Space)"));
}

// Changes the symbol without running `action_`, so a sync from the model cannot start or stop
// playback. An unchanged state costs no repaint.
void PlayButton::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    update();
}

QString PlayButton::symbol() const { return playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }

double PlayButton::scale() const { return 1.0 + 0.05 * hoverLevel(); }

// Compares squared distances, which needs no root. The radius follows the drawn scale, 28 at rest
// and 29.4 when fully hovered, so the corners of the square widget do not count as the button.
bool PlayButton::hitsCircle(QPointF at) const {
    const QPointF c = QRectF(rect()).center();
    const double r = kFrame / 2 * scale();
    const QPointF d = at - c;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void PlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // From here on the origin is the button's centre and lengths are unscaled; the hover
    // enlargement comes entirely from this transform.
    p.translate(c);
    p.scale(scale(), scale());
    // The ring: the transport colour, edged inside by a faint line.
    const double outer = kFrame / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::transport());
    p.drawEllipse(QPointF(0, 0), outer, outer);
    // A pen 1 wide is centred on its path, so a radius of `outer - 0.5` keeps the line between 27
    // and 28, inside the ring's edge.
    p.setPen(QPen(Theme::ink(0.05), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), outer - 0.5, outer - 0.5);
    // The disc.
    p.setPen(Qt::NoPen);
    p.setBrush(mixColor(Theme::text(), Theme::ink(), hoverLevel()));
    p.drawEllipse(QPointF(0, 0), kDisc / 2, kDisc / 2);
    // The symbol; play sits a little right so it looks centred.
    const double g = 17;
    const double shift = playing_ ? 0 : 1.5;
    Glyph::paint(p, symbol(), QRectF(-g / 2 + shift, -g / 2, g, g), Theme::onText(), QFont::Bold);
}

// Acts on release, so a press that is dragged off the circle does nothing. The symbol is not
// flipped here; it changes when the model's new state reaches `setPlaying`.
void PlayButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hitsCircle(event->position()) && action_) action_();
}

// ---- ZoomMenuButton ----------------------------------------------------------------------------

namespace {

constexpr double kZoomSide = 8;
constexpr double kZoomHeight = 24;
constexpr double kChevronGap = 4;
constexpr double kChevron = 7.5;

QFont zoomFont() { return pointFont(11.5, QFont::Medium); }

}  // namespace

// The actions are made once, in preset order. Picking one emits `picked` and leaves `zoom_` alone,
// so the label changes only when the owner answers with `setZoom`.
ZoomMenuButton::ZoomMenuButton(QWidget* parent) : QWidget(parent), menu_(new QMenu(this)) {
    setToolTip(tr("Viewer zoom"));
    for (const transport::ZoomPreset& z : transport::zooms()) {
        QAction* a = menu_->addAction(QCoreApplication::translate("TransportBar", z.title));
        const std::optional<double> value = z.value;
        connect(a, &QAction::triggered, this, [this, value] { emit picked(value); });
    }
    resize(sizeHint());
}

QString ZoomMenuButton::title() const {
    return QCoreApplication::translate("TransportBar", transport::zoomTitle(zoom_));
}

// Emits nothing, so an owner may call it in answer to `picked` without a loop. The title sets the
// button's width, hence the new size as well as the repaint.
void ZoomMenuButton::setZoom(std::optional<double> zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

// The fixed parts add up to 8 + 4 + 7.5 + 8 = 27.5, so a title 20.3 wide gives 47.8, rounded up to
// 48. `paintEvent` places the text and chevron with the same constants and font, and the two must
// change together.
QSize ZoomMenuButton::sizeHint() const {
    const double w = QFontMetricsF(zoomFont()).horizontalAdvance(title());
    return QSize(static_cast<int>(std::ceil(kZoomSide + w + kChevronGap + kChevron + kZoomSide)),
                 static_cast<int>(kZoomHeight));
}

void ZoomMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(bg, Theme::field());
    p.setFont(zoomFont());
    p.setPen(Theme::textDim());
    const double w = QFontMetricsF(zoomFont()).horizontalAdvance(title());
    p.drawText(QRectF(kZoomSide, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title());
    const QRectF chevron(kZoomSide + w + kChevronGap, (height() - kChevron) / 2, kChevron, kChevron);
    Glyph::paint(p, QStringLiteral("chevron.down"), chevron, Theme::textDim(), QFont::Bold);
}

// The menu opens at the button's lower left corner. `popup` returns at once, so the choice arrives
// later through the `triggered` connections made in the constructor.
void ZoomMenuButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickedInside(*this, *event)) return;
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

// ---- TransportBar ------------------------------------------------------------------------------

namespace {

constexpr double kSideGap = 10;
constexpr double kRowGap = 4;
// Added on both sides of the play button's frame in the row, on top of `kRowGap`.
constexpr double kPlaySpace = 10;
constexpr double kMeterWidth = 4;
constexpr double kMeterGap = 2;
constexpr double kMeterRowHeight = 24;
constexpr double kMeterSpace = 4;

}  // namespace

// Builds the children first and syncs last, because `syncFromModel` and `relayout` use the child
// pointers without checking them. At this point `width_` still has its initial 1000, so the time
// field starts at the wide room's text size, 20.
TransportBar::TransportBar(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(static_cast<int>(kHeight));
    setMinimumWidth(0);
    const double fps = model_.project().fps;
    time_ = new LiveTimecodeField(model_.transport().clock(), fps, transport::timeTextSize(room()),
                                  [this](double t) { model_.transport().seek(t); }, this);
    time_->setObjectName(QStringLiteral("time"));
    connect(time_, &TimecodeField::sizeChanged, this, &TransportBar::relayout);

    auto button = [this](const char* name, const char* symbol, double size, const char* help,
                         std::function<void()> action) {
        auto* b = new IconButton(QString::fromLatin1(symbol), false, size, QString::fromLatin1(help), 0,
                                 std::move(action), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    loop_ = button("loop", "repeat", 28, QT_TR_NOOP("Loop Playback (L)"), [this] { toggleLoop(); });
    fullScreen_ = button("fullScreen", "arrow.up.left.and.arrow.down.right", 28,
                         QT_TR_NOOP("Full Screen Viewer (F)"), [this] { toggleFullScreen(); });
    exitFullScreen_ = button("exitFullScreen", "arrow.down.right.and.arrow.up.left", 28,
                             QT_TR_NOOP("Exit Full Screen (F or Esc)"), [this] { toggleFullScreen(); });
    previousEdit_ = button("previousEdit", "backward.end.fill", 32, QT_TR_NOOP("Previous Edit (Up or Shift+Left)"),
                           [this] { jumpToPreviousEdit(); });
    backFrame_ = button("backFrame", "backward.frame.fill", 32, QT_TR_NOOP("Back One Frame (Left)"),
                        [this] { stepBack(); });
    forwardFrame_ = button("forwardFrame", "forward.frame.fill", 32, QT_TR_NOOP("Forward One Frame (Right)"),
                           [this] { stepForward(); });
    nextEdit_ = button("nextEdit", "forward.end.fill", 32, QT_TR_NOOP("Next Edit (Down or Shift+Right)"),
                       [this] { jumpToNextEdit(); });
    play_ = new PlayButton(model_.transport().isPlaying(), [this] { playPause(); }, this);
    play_->setObjectName(QStringLiteral("play"));

    meters_ = new QWidget(this);
    meters_->setObjectName(QStringLiteral("outputMeters"));
    meters_->setToolTip(tr("Output level, left and right"));
    // The width is 4 + 4 + 2 + 4 + 4 = 18: the left meter starts at x = 4 and the right one at x =
    // 10, which leaves 4 free at either end.
    meters_->setFixedSize(static_cast<int>(kMeterSpace * 2 + kMeterWidth * 2 + kMeterGap),
                          static_cast<int>(kMeterRowHeight));
    auto* left = new LevelMeter(model_.transport().meters(), std::nullopt, LevelMeter::Side::left, meters_);
    auto* right = new LevelMeter(model_.transport().meters(), std::nullopt, LevelMeter::Side::right, meters_);
    left->setGeometry(static_cast<int>(kMeterSpace), 0, static_cast<int>(kMeterWidth),
                      static_cast<int>(kMeterRowHeight));
    right->setGeometry(static_cast<int>(kMeterSpace + kMeterWidth + kMeterGap), 0, static_cast<int>(kMeterWidth),
                       static_cast<int>(kMeterRowHeight));

    zoomMenu_ = new ZoomMenuButton(this);
    zoomMenu_->setObjectName(QStringLiteral("viewerZoom"));
    connect(zoomMenu_, &ZoomMenuButton::picked, this, &TransportBar::zoomPicked);

    // These signals share one slot that rereads everything, so their order does not matter. The
    // playhead is not among them, as the time field follows the clock by itself.
    connect(&model_.transport(), &Transport::isPlayingChanged, this, &TransportBar::syncFromModel);
    connect(&model_.transport(), &Transport::loopChanged, this, &TransportBar::syncFromModel);
    connect(&model_.state(), &EditorState::viewerOnlyChanged, this, &TransportBar::syncFromModel);
    connect(&model_.history(), &DocumentHistory::projectChanged, this, &TransportBar::syncFromModel);
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, &TransportBar::syncFromModel);
    // New colours need just a repaint, since they are read from `Theme` while painting. A new time
    // style goes through the full sync instead, because it can change text widths. `qOverload`
    // picks the `update` without arguments.
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
    syncFromModel();
}

// The menu button takes the zoom first, so that `relayout` measures the new title and moves its
// neighbours to suit.
void TransportBar::setZoom(std::optional<double> zoom) {
    zoom_ = zoom;
    zoomMenu_->setZoom(zoom);
    relayout();
}

void TransportBar::playPause() {
    if (model_.transport().isPlaying()) {
        model_.transport().pause();
    } else {
        model_.transport().play();
    }
}

void TransportBar::stepBack() { model_.transport().seek(transport::stepTarget(model_.transport().playhead(), model_.project().fps, -1)); }

void TransportBar::stepForward() { model_.transport().seek(transport::stepTarget(model_.transport().playhead(), model_.project().fps, 1)); }

// When no edit point lies that way the playhead stays where it is, with no seek at all.
void TransportBar::jumpToPreviousEdit() {
    const Project& p = model_.project();
    if (auto to = transport::previousEdit(p.editPoints(), model_.transport().playhead(), p.fps)) model_.transport().seek(*to);
}

void TransportBar::jumpToNextEdit() {
    const Project& p = model_.project();
    if (auto to = transport::nextEdit(p.editPoints(), model_.transport().playhead(), p.fps)) model_.transport().seek(*to);
}

void TransportBar::toggleLoop() { model_.transport().setLoop(!model_.transport().loop()); }

void TransportBar::toggleFullScreen() { model_.transport().toggleViewerFullScreen(); }

// Empty below a width of 790, and read by both `relayout` and `paintEvent`, so the measured text
// and the drawn text come from one place.
QString TransportBar::durationShown() const {
    if (room() != transport::Room::wide) return {};
    const Project& p = model_.project();
    return transport::durationText(p.duration(), p.fps, currentTimeStyle(Defaults::shared()));
}

QFont TransportBar::durationFont() const { return monoFont(11.5); }

// Asks for the width the bar last had, or 1000 before the first resize.
QSize TransportBar::sizeHint() const { return QSize(static_cast<int>(width_), static_cast<int>(kHeight)); }

// The two full-screen buttons get opposite visibility from one flag, which lets `relayout` put
// them in the same spot. The rate is set before the layout, as the time text depends on it.
void TransportBar::syncFromModel() {
    play_->setPlaying(model_.transport().isPlaying());
    loop_->setActive(model_.transport().loop());
    fullScreen_->setVisible(!model_.state().viewerOnly());
    exitFullScreen_->setVisible(model_.state().viewerOnly());
    time_->setFps(model_.project().fps);
    relayout();
}

// `width_` has to be stored before the layout, or `room()` would answer for the previous size.
void TransportBar::resizeEvent(QResizeEvent*) {
    if (width() != width_) width_ = width();
    relayout();
}

// Places the time group from the left, the zoom, meters and loop from the right, and the transport
// row around the middle. A hidden control takes up no space. The room comes from `width_`, the
// positions from `width()`.
void TransportBar::relayout() {
    using transport::Room;
    const Room r = room();
    const bool compactUp = r != Room::tight;
    const bool regularUp = r == Room::regular || r == Room::wide;
    const double w = width();
    const double cy = kHeight / 2;
    // Centres a widget on the bar's middle line, y = 38, and rounds to whole pixels: one 24 high
    // goes to y = 26. Its height must be final by then.
    auto place = [cy](QWidget* widget, double x) {
        widget->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(cy - widget->height() / 2.0)));
    };

    // The time group: the field pulled left by its inner space, the
    // duration on the field's text baseline.
    time_->setTextSize(transport::timeTextSize(r));
    // 16 - 7 = 9, so the text itself begins at the bar's inset of 16.
    place(time_, kInset - TimecodeField::kInset);
    durationRect_ = {};
    if (r == Room::wide) {
        // The field's text is taken as centred in `kHeight`, so its baseline is half the spare
        // height plus the ascent below the field's top. Taking the duration font's own ascent off
        // that gives the rectangle's top, and the two sizes line up.
        const QFontMetricsF fieldMetrics(time_->textFont());
        const double baseline =
            time_->y() + (TimecodeField::kHeight - fieldMetrics.height()) / 2 + fieldMetrics.ascent();
        const QFontMetricsF fm(durationFont());
        const double x = time_->x() + time_->width() + kSideGap;
        durationRect_ = QRectF(x, baseline - fm.ascent(), fm.horizontalAdvance(durationShown()) + 1, fm.height());
    }

    // The right-hand group, from the right edge inwards.
    double x = w - kInset;
    // Both buttons share the right edge, and the width is taken off `x` once, since one of them is
    // hidden.
    for (IconButton* b : {fullScreen_, exitFullScreen_}) place(b, x - b->width());
    x -= fullScreen_->width();
    zoomMenu_->setVisible(compactUp);
    if (compactUp) {
        // The resize comes before `x` moves, because the step to the left uses the button's new
        // width.
        zoomMenu_->resize(zoomMenu_->sizeHint());
        x -= kSideGap + zoomMenu_->width();
        place(zoomMenu_, x);
    }
    meters_->setVisible(regularUp);
    loop_->setVisible(regularUp);
    if (regularUp) {
        x -= kSideGap + meters_->width();
        place(meters_, x);
        x -= kSideGap + loop_->width();
        place(loop_, x);
    }

    // The transport row, centred on the bar.
    previousEdit_->setVisible(compactUp);
    nextEdit_->setVisible(compactUp);
    std::vector<std::pair<QWidget*, double>> row;  // (widget, its laid-out width)
    if (compactUp) row.emplace_back(previousEdit_, previousEdit_->width());
    row.emplace_back(backFrame_, backFrame_->width());
    // The play button counts as 56 + 20 = 76 here, though its widget is 60 wide, so its hover
    // margin does not affect the spacing.
    row.emplace_back(play_, PlayButton::kFrame + 2 * kPlaySpace);
    row.emplace_back(forwardFrame_, forwardFrame_->width());
    if (compactUp) row.emplace_back(nextEdit_, nextEdit_->width());
    // Three widgets are present in every room, so the unsigned `size() - 1` cannot wrap. Five
    // widgets have four gaps, 16 in total.
    double total = kRowGap * static_cast<double>(row.size() - 1);
    for (const auto& item : row) total += item.second;
    double at = w / 2 - total / 2;
    for (const auto& [widget, span] : row) {
        // Centres the widget in its span: the play button is placed (76 - 60) / 2 = 8 in from the
        // start of its 76.
        place(widget, at + (span - widget->width()) / 2);
        at += span + kRowGap;
    }
    // The bar itself draws only the duration; its buttons paint themselves
    // and a move repaints what it uncovers. A change of the project that
    // leaves the duration as it is (a file imported, say) repaints nothing.
    QString duration = durationRect_.isEmpty() ? QString() : durationShown();
    // When the bar drops out of the wide room the rectangle turns empty and differs from the drawn
    // one, so the old duration is still wiped by a repaint.
    if (durationRect_ == drawnRect_ && duration == drawnDuration_) return;
    drawnRect_ = durationRect_;
    drawnDuration_ = std::move(duration);
    update();
}

void TransportBar::paintEvent(QPaintEvent*) {
    if (durationRect_.isEmpty()) return;
    QPainter p(this);
    p.setFont(durationFont());
    p.setPen(Theme::textFaint());
    // Top alignment puts the text's ascent at the rectangle's top, which the baseline sum in
    // `relayout` relies on.
    p.drawText(durationRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, durationShown());
}

}  // namespace qf::viewer
