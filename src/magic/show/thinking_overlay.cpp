/*
 * Lays a mouse-transparent picture over the host window: a dim, scans over media and clips, a dot
 * field on the viewer and dashed outlines of planned clips. A 60-a-second clock calls step(),
 * which stores the time, fade, rectangles, scans and ghosts of the frame and marks what to
 * repaint; paint() draws from that stored state. Callers move it on through analyze(), focus() and
 * plan(), and a stage never goes back. It leaves through end(), which fades and then calls back,
 * or handOver(), which also waits for the ghosts to land; both finish in cancel(), which can be
 * called directly too.
 */
#include "magic/show/thinking_overlay.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "editor/editor_model.h"
#include "magic/magic_anchors.h"
#include "magic/magic_canvas.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/show/thinking_math.h"

namespace qf {
namespace show {

namespace {

QString stageText(MagicThinking::Stage stage) {
    switch (stage) {
    case MagicThinking::Stage::looking: return QStringLiteral("Looking");
    case MagicThinking::Stage::analyzing: return QStringLiteral("Analyzing");
    case MagicThinking::Stage::thinking: return QStringLiteral("Thinking");
    }
    return {};
}

// Looked up afresh at each call, as layout may have moved. Without such an anchor the result is
// empty and the caller picks the fallback: viewerRect() a fixed place, buttonRect() and
// mediaRect() nothing.
std::optional<QRectF> anchor(const QString& key) {
    if (const auto r = MagicAnchors::rect(key)) return QRectF(*r);
    return std::nullopt;
}

// The widget is a child of the host but paints from the overlay it refers to, so it must not
// outlive that overlay; the overlay's destructor deletes it.
class OverlayView final : public QWidget {
public:
    OverlayView(QWidget* host, const ThinkingOverlay& overlay) : QWidget(host), overlay_(overlay) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The window beneath has to show through the half-clear paint, so Qt must not fill a
        // background first.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName("magicThinkingOverlay");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        overlay_.paint(p);
    }

private:
    const ThinkingOverlay& overlay_;
};

// A sound tied to another clip by a link. plan() takes these last, when the birth time of their
// partner is already known.
bool linkedSound(const Clip& c) { return c.kind == ClipKind::audio && c.linkID.has_value(); }

// Rectangles are filled with antialiasing off, snapped to pixels: an
// antialiased one goes the slow way, through the rasteriser. Big fills go in
// bands of fewer than 96 pixel rows: Qt's raster engine hands
// taller ones to its thread pool row by row, and on a busy machine waking the
// pool costs more than the fill.
constexpr double kBandPixels = 80;

// A scale of 0 means the painter's device is asked. Bands are counted in points: at scale 2 each
// is 40 points, so a rectangle 100 high goes in 40, 40 and 20. They meet without overlapping,
// since an overlap would show as a stripe in a translucent colour.
void fillInBands(QPainter& p, const QRectF& r, const QColor& color, double scale = 0) {
    if (scale <= 0) scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double band = kBandPixels / scale;
    for (double y = r.top(); y < r.bottom(); y += band)
        p.fillRect(QRectF(r.left(), y, r.width(), std::min(band, r.bottom() - y)), color);
}

// Corner brackets are straight lines across and down: thin rectangles, where
// a stroked path would be rasterised over the whole rectangle they frame.
void strokeBrackets(QPainter& p, const QPainterPath& path) {
    const QColor color = QColor::fromRgbF(1, 1, 1, 0.75f);
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A move begins the next corner; the way to it from the element before is a gap, not a
        // line.
        if (e.isMoveTo()) continue;
        const QPainterPath::Element from = path.elementAt(i - 1);
        if (const auto bar = thinking::straightBar(QPolygonF{QPointF(from), QPointF(e)}, 1)) fillInBands(p, *bar, color);
    }
}

// The source is cut in image pixels, the target in points. A picture 720 pixels high at ratio 2 on
// a target 360 points high goes in nine bands, and row 80 lands 40 points down. The last factor
// stretches the bands when the target's height differs from the picture's own.
void drawInBands(QPainter& p, const QRectF& target, const QImage& image) {
    const double scale = image.devicePixelRatio();
    const int rows = int(kBandPixels);
    for (int y = 0; y < image.height(); y += rows) {
        const int h = std::min(rows, image.height() - y);
        const QRectF source(0, y, image.width(), h);
        const QRectF to(target.left(), target.top() + y / scale * (target.height() / (image.height() / scale)),
                        target.width(), h / scale * (target.height() / (image.height() / scale)));
        p.drawImage(to, image, source);
    }
}

}  // namespace

// ---- making and removing ------------------------------------------------------------------

ThinkingOverlay::ThinkingOverlay(QWidget* host, EditorModel& model, QString label, QColor color)
    : host_(host),
      model_(&model),
      scheduler_(model.scheduler()),
      label_(std::move(label)),
      color_(std::move(color)),
      random_(0x7417) {
    // last_ and lastEvent_ stay on the scheduler's clock, while births, scans, nudges and the
    // fade's start are seconds since t0_, as now() gives them. The two kinds must not be mixed.
    t0_ = last_ = lastEvent_ = scheduler_.mediaTime();
    auto* view = new OverlayView(host, *this);
    view->setGeometry(host->rect());
    view->show();
    view->raise();
    view_ = view;
    MagicState::shared().setStage(stageText(stage_));
    // The first callback stops everything through MagicShow, the second makes the hint pulse. The
    // second holds this object, so the filter is disarmed before the overlay goes.
    lock_ = std::make_unique<MagicLock::Filter>(
        host, true, [] { MagicShow::stopAll(); }, [this] { nudge(); });
    link_ = scheduler_.every(1.0 / 60, [this] { step(); });
    look();
    // The first frame is worked out at once, so a paint before the first tick already finds its
    // rectangles.
    step();
}

ThinkingOverlay::~ThinkingOverlay() {
    if (!removed_) {
        // Gone without a removal (the program ends): the statics forget it all the same.
        removed_ = true;
        if (MagicThinking::current() == this) MagicState::shared().setStage(std::nullopt);
    }
    if (lock_) lock_->disarm();
    // The view refers to this object, so it goes now, even when cancel() has already put its
    // deletion off to a later turn.
    delete view_.data();
}

// Null when nothing is current, and also when the current one is another kind of MagicThinking.
ThinkingOverlay* ThinkingOverlay::currentOverlay() { return dynamic_cast<ThinkingOverlay*>(MagicThinking::current()); }
ThinkingOverlay* ThinkingOverlay::leavingOverlay() { return dynamic_cast<ThinkingOverlay*>(MagicThinking::leaving()); }

// Takes the overlay away at once, without a fade and without calling leaveDone_; step() takes that
// callback out beforehand when it is due. Setting removed_ first makes a second or nested call do
// nothing.
void ThinkingOverlay::cancel() {
    if (removed_) return;
    removed_ = true;
    // The field's worker ends with the overlay's work, not with the object,
    // which goes on a later turn of the loop (or never, when the loop ends first).
    field_.reset();
    if (lock_) {
        lock_->disarm();
        // Disarmed now but deleted on a later turn, so a filter still inside one of its own
        // callbacks is not destroyed under it. release() comes first, or the pointer would delete
        // it as well.
        lock_.release()->deleteLater();
    }
    if (view_) {
        view_->hide();
        view_->deleteLater();
    }
    MagicState& state = MagicState::shared();
    // A slot is cleared only while it still points here, so another overlay that has taken it
    // keeps its place and its stage text.
    if (MagicThinking::current() == this) {
        MagicThinking::setCurrent(nullptr);
        state.setStage(std::nullopt);
    } else if (MagicThinking::leaving() == this) {
        MagicThinking::setLeaving(nullptr);
        // A show playing now owns the stage text.
        if (!MagicThinking::current() && !MagicShow::current()) state.setStage(std::nullopt);
    }
    // The frame clock may be the caller: the overlay goes on a later turn.
    deleteLater();
}

// Only starts the fade; step() removes the overlay 0.6 s later and then calls `then`. With a
// callback the lock stays armed until that moment, without one input is freed at once. While
// ending() holds, a further call is ignored and its callback dropped.
void ThinkingOverlay::end(std::function<void()> then) {
    if (ending()) return;
    fadeFrom_ = now();
    leaveDone_ = std::move(then);
    if (!leaveDone_ && lock_) {
        lock_->disarm();
        lock_.release()->deleteLater();
    }
}

// Fades as end() does, but frees the input at once and moves to the leaving slot, so the current
// one is empty for what follows. step() then keeps the overlay until each ghost has landed and had
// 0.3 s more.
void ThinkingOverlay::handOver() {
    if (ending()) return;
    fadeFrom_ = now();
    handedOver_ = true;
    if (lock_) {
        lock_->disarm();
        lock_.release()->deleteLater();
    }
    if (MagicThinking::current() == this) {
        MagicThinking::setLeaving(this);
        MagicThinking::setCurrent(nullptr);
    }
}

void ThinkingOverlay::nudge() { nudged_ = now(); }

double ThinkingOverlay::now() const { return scheduler_.mediaTime() - t0_; }

// ---- stages ---------------------------------------------------------------------------------

void ThinkingOverlay::advance(Stage to) {
    // Renewed even when the stage is refused below: the call still counts as a sign of life and
    // puts off the 2.5 s timeout in step().
    lastEvent_ = scheduler_.mediaTime();
    // The comparison relies on the enumerators being declared in the order the stages run.
    if (fadeFrom_ || removed_ || to <= stage_) return;
    stage_ = to;
    MagicState::shared().setStage(stageText(stage_));
}

void ThinkingOverlay::look() {
    lastEvent_ = scheduler_.mediaTime();
    // Only the first stage refreshes its targets here; later the list made by analyze() stays.
    if (model_ && stage_ == Stage::looking) targets_ = mediaRects(std::nullopt);
}

// ---- the frame ------------------------------------------------------------------------------

void ThinkingOverlay::step() {
    // The clock may tick again between cancel() and the deletion it put off.
    if (removed_) return;
    if (!host_) {
        cancel();
        return;
    }
    if (view_ && view_->geometry() != host_->rect()) view_->setGeometry(host_->rect());
    const double m = scheduler_.mediaTime();
    // Only the easing and the field's worker use the clamped step; t comes from the real clock.
    // After a stall of 0.2 s, dt is 1/30 while t and the fade go on by the full 0.2.
    const double dt = thinking::clampedStep(m - last_);
    ahead_ = dt;
    last_ = m;
    const double t = m - t0_;
    // After 2.5 s without news the analysis passes into thinking by itself. A queued focus is
    // waited for, because updateScans() starts queued scans only before the thinking stage.
    if (!fadeFrom_ && stage_ == Stage::analyzing && m - lastEvent_ > 2.5 && focusQueue_.empty())
        advance(Stage::thinking);
    const double f = thinking::fade(t, fadeFrom_);
    // Kept for markDirty() and paint(), so the region marked and the picture drawn in it belong to
    // the same moment, even when layout moves in between.
    t_ = t;
    f_ = f;
    root_ = rootSize();
    button_ = buttonRect();
    viewer_ = viewerRect();
    pageTabs_ = anchor(QStringLiteral("pageBar"));
    updateScans(t, f);
    fieldAlpha_ = thinking::easedField(fieldAlpha_, stage_ == Stage::thinking, dt);
    if (fieldAlpha_ > 0.01) renderField();
    updateGhosts(t, f);
    // Comes after updateGhosts(), whose frames it reads, and after renderField(), which compares
    // the dim with the previous frame's lastDim_ before it is replaced here.
    markDirty();
    if (view_) view_->update(dirty_);

    if (!fadeFrom_ || t - *fadeFrom_ < 0.6) return;
    if (handedOver_) {
        // A ghost not landed yet holds the overlay.
        const bool settled = std::all_of(ghosts_.begin(), ghosts_.end(),
                                         [t](const Ghost& g) { return g.landed && t >= *g.landed + 0.3; });
        if (settled) cancel();
        return;
    }
    // Taken out first and called last, when the slot, the view and the lock have been given up, so
    // the callback finds the way free for a new overlay.
    auto then = std::exchange(leaveDone_, {});
    cancel();
    if (then) then();
}

void ThinkingOverlay::markDirty() {
    // The dim covers the window: while it changes everything repaints; once
    // it holds still only what moves does.
    const double dim = thinking::dimOpacity(t_, f_);
    const QRect all(QPoint(0, 0), root_.toSize());
    if (dim != lastDim_ || !view_ || view_->rect() != all) {
        lastDim_ = dim;
        dirty_ = QRegion(all);
        return;
    }
    QRegion region;
    const auto add = [&region](const QRectF& r, double grow) {
        region += r.adjusted(-grow, -grow, grow, grow).toAlignedRect();
    };
    add(viewer_, 3);
    for (const Scan& s : scans_) add(s.rect, 3);
    for (const Ghost& g : ghosts_)
        if (g.placed) add(g.frame, 2);
    add(hintFrame(), 4);
    // Layout moved under the ghosts: their old places need painting too.
    dirty_ = region + lastRegion_;
    lastRegion_ = region;
}

// Must pass the same arguments as the hint in paint(), or the pill would be drawn outside the
// region marked for it.
QRectF ThinkingOverlay::hintFrame() const {
    return thinking::hint(root_, t_, nudged_, f_, pageTabs_, ghostFrames()).frame;
}

std::vector<QRectF> ThinkingOverlay::ghostFrames() const {
    std::vector<QRectF> frames;
    for (const Ghost& g : ghosts_)
        if (g.placed) frames.push_back(g.frame);
    return frames;
}

QSizeF ThinkingOverlay::rootSize() const { return host_ ? QSizeF(host_->size()) : QSizeF(); }

void ThinkingOverlay::renderField() {
    const QSizeF size = viewer_.size();
    const double scale = host_ ? host_->devicePixelRatioF() : 1.0;
    const QSize pixels = (size * scale).toSize();
    // A viewer that rounds to no pixels asks for no picture.
    if (pixels.isEmpty()) return;
    if (!field_) field_ = std::make_unique<thinking::FieldPainter>();
    // Once the dim holds still under an opaque field, the worker lays the
    // field over it, and the frame leaves the dim out under the viewer.
    const double dim = thinking::dimOpacity(t_, f_);
    // lastDim_ is still the previous frame's here, so a dim that is changing gives 0 and is
    // painted under the field in the usual way.
    const int shade = dim == lastDim_ ? thinking::dimUnderField(viewer_, scale, f_ * fieldAlpha_, dim, button_) : 0;
    // The shade travels with the request, so paint() can tell which dim the picture it is shown
    // already holds.
    field_->advance({pixels, scale, color_.rgba(), t_, shade}, ahead_);
}

// ---- scans --------------------------------------------------------------------------------------

void ThinkingOverlay::analyze(const std::optional<std::set<Uuid>>& assets) {
    advance(Stage::analyzing);
    // Once thinking has begun the call changes nothing but lastEvent_, and the earlier targets
    // stay.
    if (!model_ || stage_ != Stage::analyzing || fadeFrom_) return;
    std::vector<QRectF> rects;
    if (MagicCanvas* canvas = MagicCanvas::current()) {
        const QRectF area = canvas->magicBounds();
        const Project& project = model_->project();
        for (const Clip& c : project.clips) {
            const bool picture = c.kind == ClipKind::video || c.kind == ClipKind::image;
            // Only pictures with an asset outside the set are passed over; sounds, and clips
            // without an asset, remain targets.
            if (assets && c.assetID && picture && !assets->contains(*c.assetID)) continue;
            const auto r = canvas->magicWindowRect(c, project);
            // Cut to the visible part of the canvas, so a sweep does not run over what lies beside
            // it.
            if (r && r->intersects(area)) rects.push_back(r->intersected(area));
        }
    }
    for (const QRectF& r : mediaRects(assets)) rects.push_back(r);
    rects.push_back(viewerRect());
    targets_.clear();
    for (const QRectF& r : rects)
        if (r.width() > 6 && r.height() > 6) targets_.push_back(r);
}

void ThinkingOverlay::focus(const Uuid& asset) {
    // A focus that comes before any analysis first moves the stage on and gathers the targets for
    // everything.
    if (stage_ == Stage::looking) analyze(std::nullopt);
    lastEvent_ = scheduler_.mediaTime();
    if (fadeFrom_ || removed_) return;
    std::optional<QRectF> target;
    bool onTimeline = false;
    if (MagicCanvas* canvas = MagicCanvas::current(); model_ && canvas) {
        const Project& project = model_->project();
        const auto clip = std::find_if(project.clips.begin(), project.clips.end(),
                                       [&](const Clip& c) { return c.assetID == asset; });
        if (clip != project.clips.end()) {
            if (const auto r = canvas->magicWindowRect(*clip, project)) {
                // The first clip using the asset counts only with at least 60 % of it in view. A
                // clip 100 wide with 50 showing gives 0.5, so the media tile is scanned instead.
                target = thinking::mostlyIn(*r, canvas->magicBounds(), 0.6);
                onTimeline = target.has_value();
            }
        }
    }
    if (!onTimeline) target = mediaRect(asset);
    if (!target) return;
    // In the thinking stage updateScans() starts nothing, so the scan begins here. Earlier it
    // queues, to keep the spacing between scans.
    if (stage_ == Stage::thinking) addScan(*target);
    else focusQueue_.push_back(*target);
}

void ThinkingOverlay::addScan(const QRectF& rect) {
    Scan s;
    s.rect = rect;
    s.start = now();
    // The random factor varies the sweep's pace, so rectangles of equal width need not finish
    // together.
    s.sweep = thinking::sweepSeconds(rect.width(), 1 + 0.5 * random_.next());
    scans_.push_back(s);
    lastScan_ = s.start;
}

void ThinkingOverlay::updateScans(double t, double /*f*/) {
    const int live = int(std::count_if(scans_.begin(), scans_.end(),
                                       [t](const Scan& s) { return t < s.start + s.sweep; }));
    const bool early = stage_ == Stage::looking || stage_ == Stage::analyzing;
    // With <= one more than the limit may sweep: a single target has limit 0 and still gets its
    // scan, and with 12 targets the limit is 5 and a sixth may start. Scans begin after 0.25 s and
    // more than 0.18 s apart.
    if (!fadeFrom_ && early && live <= thinking::scanLimit(int(targets_.size())) && t > 0.25 &&
        t - lastScan_ > 0.18) {
        if (!focusQueue_.empty()) {
            const QRectF r = focusQueue_.front();
            focusQueue_.erase(focusQueue_.begin());
            addScan(r);
        } else if (!targets_.empty()) {
            const auto onScreen = [this](const QRectF& r) {
                return std::any_of(scans_.begin(), scans_.end(), [&](const Scan& s) { return s.rect == r; });
            };
            // First choice are targets neither on screen nor scanned lately; if none is left, any
            // that is not on screen will do.
            std::vector<QRectF> pick;
            for (const QRectF& r : targets_)
                if (!onScreen(r) && std::find(recent_.begin(), recent_.end(), r) == recent_.end()) pick.push_back(r);
            if (pick.empty())
                for (const QRectF& r : targets_)
                    if (!onScreen(r)) pick.push_back(r);
            if (!pick.empty()) {
                // The upper bound keeps the index valid even if the random number comes out as 1.
                const auto i = std::min(std::size_t(random_.next() * double(pick.size())), pick.size() - 1);
                const QRectF r = pick[i];
                addScan(r);
                recent_.push_back(r);
                // Two thirds of the targets are remembered, at least one: with 9 targets the last
                // 6 are avoided, which leaves 3 or more to pick from.
                const std::size_t keep = std::max<std::size_t>(1, 2 * targets_.size() / 3);
                if (recent_.size() > keep) recent_.erase(recent_.begin());
            }
        }
    }
    std::erase_if(scans_, [t](const Scan& s) { return thinking::scanOver(s.start, s.sweep, t); });
}

// ---- ghosts -------------------------------------------------------------------------------------

void ThinkingOverlay::plan(const Project& project) {
    advance(Stage::thinking);
    MagicCanvas* canvas = MagicCanvas::current();
    if (fadeFrom_ || removed_ || !canvas) return;
    // One copy shared by its ghosts: updateGhosts() asks each frame where a clip of this project
    // lies, long after the caller's own may have gone.
    auto planned = std::make_shared<const Project>(project);
    std::vector<const Clip*> order;
    for (const Clip& c : planned->clips)
        if (!linkedSound(c)) order.push_back(&c);
    for (const Clip& c : planned->clips)
        if (linkedSound(c)) order.push_back(&c);
    const double t = now();
    for (const Clip* c : order) {
        const QString key = thinking::ghostKey(*c);
        // A plan may come repeatedly as it grows; a placing that already has its ghost is skipped,
        // so its drawing does not start again.
        if (std::find(ghostKeys_.begin(), ghostKeys_.end(), key) != ghostKeys_.end()) continue;
        const auto r = canvas->magicWindowRect(*c, *planned);
        // The key is noted only below this line, so a clip without a place or too narrow now can
        // still get its ghost from a later plan.
        if (!r || r->width() <= 3) continue;
        ghostKeys_.push_back(key);
        double born = 0;
        const auto partner = linkedSound(*c) ? linkBorn_.find(*c->linkID) : linkBorn_.end();
        // A linked sound is born with its partner, so both draw together; one whose partner has no
        // ghost takes its turn like the others.
        if (partner != linkBorn_.end()) {
            born = partner->second;
        } else if (ghosts_.empty()) {
            born = std::max(t, 0.12);
        } else {
            double latest = ghosts_.front().born;
            for (const Ghost& g : ghosts_) latest = std::max(latest, g.born);
            // Ghosts start at least 0.12 s apart: with the latest at 1.24 and t at 1.0 the next is
            // born at 1.36, but at t = 5 it is born at once.
            born = std::max(t, latest + 0.12);
        }
        Ghost g;
        g.clip = *c;
        g.project = planned;
        g.born = born;
        ghosts_.push_back(std::move(g));
        if (!linkedSound(*c) && c->linkID) linkBorn_[*c->linkID] = born;
    }
}

double ThinkingOverlay::secondsUntilDrawn() const {
    std::optional<double> latest;
    // The last ghost in the list need not be the latest born, as a linked sound takes its
    // partner's earlier time.
    for (const Ghost& g : ghosts_) latest = std::max(latest.value_or(g.born), g.born);
    return thinking::secondsUntilDrawn(latest, now());
}

void ThinkingOverlay::updateGhosts(double t, double f) {
    const Project* live = handedOver_ && model_ ? &model_->project() : nullptr;
    MagicCanvas* canvas = MagicCanvas::current();
    for (Ghost& g : ghosts_) {
        if (handedOver_ && !g.landed) {
            const bool matched = live && std::any_of(live->clips.begin(), live->clips.end(),
                                                     [&](const Clip& c) { return thinking::landsOn(g.clip, c); });
            // A ghost lands when the live project holds its clip. With no show playing nothing
            // more will arrive, so the rest land now and cannot hold the overlay for ever.
            if (matched || !MagicShow::current()) g.landed = t;
        }
        if (canvas) {
            // Asked each frame, so ghosts follow scrolling and zooming. Without an answer a ghost
            // keeps its last frame.
            if (const auto r = canvas->magicWindowRect(g.clip, *g.project)) {
                const QRectF frame = thinking::ghostFrame(*r);
                // The outline is built at the origin and moved into place by paint(), so a ghost
                // that only changes position needs no new path or length.
                if (frame.size() != g.size || !g.placed) {
                    g.size = frame.size();
                    const double w = g.size.width(), h = g.size.height();
                    g.shape = QPainterPath();
                    g.shape.addRoundedRect(QRectF(0, 0, w, h), std::min(w / 2, 6.0), std::min(h / 2, 6.0));
                    g.outline = g.shape.toSubpathPolygons();
                    g.length = 0;
                    for (const QPolygonF& poly : g.outline)
                        for (int i = 1; i < poly.size(); ++i) g.length += QLineF(poly[i - 1], poly[i]).length();
                }
                g.frame = frame;
                g.placed = true;
            }
        }
        g.progress = thinking::ghostLook(g.born, g.landed, handedOver_, t, f).progress;
    }
}

// ---- rectangles ---------------------------------------------------------------------------------

QRectF ThinkingOverlay::viewerRect() const {
    if (const auto r = anchor(QStringLiteral("viewer"))) return *r;
    if (!host_) return QRectF(300, 80, 560, 360);
    // Without an anchor the width is the host's less 640 but at least 200: a host 1400 wide gives
    // 760, one 700 wide gives 200.
    return QRectF(300, 80, std::max(host_->width() - 640.0, 200.0), 360);
}

std::optional<QRectF> ThinkingOverlay::buttonRect() const { return anchor(QStringLiteral("magicButton")); }

std::optional<QRectF> ThinkingOverlay::libraryArea() const {
    if (const auto r = anchor(QStringLiteral("libraryList"))) return r;
    return anchor(QStringLiteral("library"));
}

std::vector<QRectF> ThinkingOverlay::mediaRects(const std::optional<std::set<Uuid>>& assets) const {
    std::vector<QRectF> rects;
    if (!model_) return rects;
    for (const MediaAsset& a : model_->project().assets) {
        if (assets && !assets->contains(a.id)) continue;
        if (const auto r = mediaRect(a.id)) rects.push_back(*r);
    }
    return rects;
}

std::optional<QRectF> ThinkingOverlay::mediaRect(const Uuid& asset) const {
    const auto tile = anchor(QString::fromStdString(asset.toString()));
    if (!tile) return std::nullopt;
    // With no known library area the whole tile is used. Otherwise it is cut to the part showing,
    // and a share of 0 accepts any part wider and taller than 6 points.
    const auto area = libraryArea();
    if (!area) return tile;
    return thinking::mostlyIn(*tile, *area, 0);
}

// ---- painting -----------------------------------------------------------------------------------

void ThinkingOverlay::paint(QPainter& p) const {
    if (removed_) return;
    const double t = t_, f = f_;
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto smooth = [&p](bool on) { p.setRenderHint(QPainter::Antialiasing, on); };
    smooth(false);
    const double dim = thinking::dimOpacity(t, f);
    p.setOpacity(dim);
    const QColor shade = QColor::fromRgbF(0, 0, 0, 0.45f);
    const QRectF all(QPointF(0, 0), root_);
    const QImage* field =
        field_ && !field_->shown().isNull() && f * fieldAlpha_ > 0 ? &field_->shown() : nullptr;
    // A field painted over the dim already: the dim leaves the viewer out.
    const int baked = field ? field_->shownRequest().shade : 0;
    // The worker's picture may belong to an earlier frame, so its size and shade must match the
    // present ones before the dim is left out beneath it.
    const bool dimInField = baked > 0 && field->size() == (viewer_.size() * scale).toSize() &&
                            baked == thinking::dimUnderField(viewer_, scale, f * fieldAlpha_, dim, button_);
    // The dim is filled only where the paint may reach, piece by piece with
    // clipping off: Qt's clipped fills over a region of many rectangles are slow.
    QRegion reach = p.hasClipping() ? p.clipRegion() : QRegion(all.toAlignedRect());
    if (dimInField) reach -= viewer_.toRect();
    const auto dimmed = [&](const QRectF& piece) {
        // The rectangles of a QRegion never overlap, so no spot is dimmed twice.
        for (const QRect& r : reach) {
            const QRectF part = piece.intersected(QRectF(r));
            if (!part.isEmpty()) fillInBands(p, part, shade, scale);
        }
    };
    p.save();
    p.setClipping(false);
    if (button_) {
        // Plain rectangles round the hole, the rounded path only near it:
        // the window is large and the path's rasterising is slow over it.
        const QRectF near = button_->adjusted(-4, -4, 4, 4).intersected(all);
        dimmed(QRectF(0, 0, all.width(), near.top()));
        dimmed(QRectF(0, near.bottom(), all.width(), all.height() - near.bottom()));
        dimmed(QRectF(0, near.top(), near.left(), near.height()));
        dimmed(QRectF(near.right(), near.top(), all.width() - near.right(), near.height()));
        const QRegion hole = reach.intersected(near.toAlignedRect());
        if (!hole.isEmpty()) {
            smooth(true);
            // dimPath() covers the whole window, so without this clip the strips just filled would
            // be dimmed a second time.
            p.setClipRegion(hole);
            p.fillPath(thinking::dimPath(root_, button_), shade);
            smooth(false);
        }
    } else {
        dimmed(all);
    }
    p.restore();
    smooth(false);

    if (field) {
        p.setOpacity(f * fieldAlpha_);
        drawInBands(p, viewer_, *field);
    }

    const QColor fill = QColor::fromRgbF(1, 1, 1, 0.06f), line = QColor::fromRgbF(1, 1, 1, 0.65f);
    const QPen linePen(line, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    std::vector<QPolygonF> curved;
    for (const Ghost& g : ghosts_) {
        if (!g.placed) continue;
        const auto look = thinking::ghostLook(g.born, g.landed, handedOver_, t, f);
        const QPointF at = g.frame.topLeft();
        if (look.fillOpacity > 0) {
            // The rounded fill as rectangles and four quarter discs.
            p.setOpacity(look.fillOpacity);
            const double w = g.size.width(), h = g.size.height();
            // The same radii as the shape in updateGhosts(), so fill and outline agree. A ghost of
            // 100 × 40 splits into a middle of 88 × 40, two sides of 6 × 28 and the corners; the
            // pieces must not overlap, as the fill is translucent.
            const double rx = std::min(w / 2, 6.0), ry = std::min(h / 2, 6.0);
            fillInBands(p, QRectF(rx, 0, w - 2 * rx, h).translated(at), fill, scale);
            fillInBands(p, QRectF(0, ry, rx, h - 2 * ry).translated(at), fill, scale);
            fillInBands(p, QRectF(w - rx, ry, rx, h - 2 * ry).translated(at), fill, scale);
            smooth(true);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // 90 to 180 degrees is the top left quarter.
            p.drawPie(QRectF(0, 0, 2 * rx, 2 * ry).translated(at), 90 * 16, 90 * 16);
            p.drawPie(QRectF(w - 2 * rx, 0, 2 * rx, 2 * ry).translated(at), 0, 90 * 16);
            p.drawPie(QRectF(w - 2 * rx, h - 2 * ry, 2 * rx, 2 * ry).translated(at), 270 * 16, 90 * 16);
            p.drawPie(QRectF(0, h - 2 * ry, 2 * rx, 2 * ry).translated(at), 180 * 16, 90 * 16);
            smooth(false);
        }
        if (look.shapeOpacity > 0 && look.progress > 0) {
            // Dash by dash: straight ones as thin rectangles, the corners as
            // short strokes, each small enough to stay on this thread.
            p.setOpacity(look.shapeOpacity);
            curved.clear();
            for (const QPolygonF& outline : g.outline) {
                for (QPolygonF& dash : thinking::dashes(outline, g.length, look.progress, -look.dashPhase)) {
                    dash.translate(at);
                    // As wide as linePen, so straight and curved dashes look like one outline.
                    if (const auto bar = thinking::straightBar(dash, 1.5)) fillInBands(p, *bar, line, scale);
                    else curved.push_back(std::move(dash));
                }
            }
            if (!curved.empty()) {
                smooth(true);
                p.setPen(linePen);
                p.setBrush(Qt::NoBrush);
                for (const QPolygonF& dash : curved) p.drawPolyline(dash);
                smooth(false);
            }
        }
    }

    for (const Scan& s : scans_) {
        const auto look = thinking::scanLook(s.rect, s.start, s.sweep, t, f);
        if (look.boxOpacity > 0) {
            p.setOpacity(look.boxOpacity);
            fillInBands(p, look.box, QColor::fromRgbF(1, 1, 1, 0.07f), scale);
            fillInBands(p, look.bar, QColor::fromRgbF(1, 1, 1, 0.8f), scale);
        }
        if (look.bracketsOpacity > 0) {
            p.setOpacity(look.bracketsOpacity);
            // Longer arms for a scan that covers the viewer, to match the viewer's own brackets
            // below.
            strokeBrackets(p, thinking::brackets(s.rect, s.rect == viewer_ ? 6 : 3));
        }
    }

    p.setOpacity(dim);
    strokeBrackets(p, thinking::brackets(viewer_, 6));
    smooth(true);

    const auto h = thinking::hint(root_, t, nudged_, f, pageTabs_, ghostFrames());
    if (h.opacity > 0) {
        p.save();
        p.setOpacity(h.opacity);
        // Moved to the centre, scaled, then moved back by half the size, so the pulse grows the
        // pill about its middle and the drawing below can use plain coordinates from 0.
        p.translate(h.frame.center());
        p.scale(h.scale, h.scale);
        p.translate(-h.frame.width() / 2, -h.frame.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.7f));
        p.drawRoundedRect(QRectF(0, 0, 140, 22), 11, 11);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(QColor::fromRgbF(1, 1, 1, float(h.textAlpha)));
        p.drawText(QRectF(0, 4, 140, 15), Qt::AlignCenter, QStringLiteral("Press esc to cancel"));
        p.restore();
    }
}

}  // namespace show

// Earlier overlays, current or leaving, go at once, even when no new one follows. Null comes back
// when animation is off or there is no visible host, so callers must allow for it. The overlay
// deletes itself through cancel(); the pointer is not the caller's to delete.
MagicThinking* MagicThinking::begin(EditorModel& model, const QString& name, const QColor& color) {
    if (show::ThinkingOverlay* overlay = show::ThinkingOverlay::currentOverlay()) overlay->cancel();
    if (show::ThinkingOverlay* overlay = show::ThinkingOverlay::leavingOverlay()) overlay->cancel();
    if (!MagicShow::animated(model.defaults())) return nullptr;
    MagicCanvas* canvas = MagicCanvas::current();
    QWidget* host = canvas ? canvas->magicHost() : nullptr;
    if (!host || !host->isVisible()) return nullptr;
    auto* overlay = new show::ThinkingOverlay(host, model, name, color);
    MagicThinking::setCurrent(overlay);
    return overlay;
}

}  // namespace qf
