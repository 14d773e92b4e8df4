/*
 * Draws one track's controls from a held copy of the track and sends edits to the project, never
 * to that copy. A click on a switch runs its stored action, which goes through `change` to the
 * model; the switch does not flip itself. The new state shows once `setTrack` brings the changed
 * track, and `refresh` then pushes it into the child widgets. The gain pill takes another path,
 * through the document history, with live edits followed by a commit. Dimming and the ducking
 * entries are worked out by plain functions that need no widget.
 */
#include "editor/document_history.h"
#include "ui/timeline/track_header.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/transport.h"
#include "model/project.h"
#include "ui/timeline/action_item.h"
#include "ui/timeline/gain_pill.h"
#include "ui/timeline/level_meter.h"

namespace qf {

namespace TrackHeaderLogic {

// A lock settles the answer for both kinds. For audio the project is asked, not just the track, so
// the result can change while the track itself stays the same; `setTrack` allows for this. The
// `hidden` flag counts only for tracks that are not audio.
bool dimmed(const Project& project, const Track& track) {
    if (track.locked) return true;
    if (track.kind == TrackKind::audio) return !project.isAudible(track);
    return track.hidden;
}

// Builds the entries in display order: None, a divider, the other audio tracks, a divider, the
// amounts. `makeMenu` walks the list as it stands, so reordering here reorders the submenu.
std::vector<DuckItem> duckItems(const Project& project, const Track& track) {
    std::vector<DuckItem> items;
    items.push_back({DuckItem::Kind::none, QStringLiteral("None"), !track.duckUnder, std::nullopt, std::nullopt});
    // A default-made item is a divider, because that is the initial value of `kind`.
    items.push_back({});
    for (std::size_t i = 0; i < project.audioTracks.size(); ++i) {
        const Track& other = project.audioTracks[i];
        // The track itself is left out, but numbering still follows the place in the whole list.
        // For the second of three audio tracks the entries are A1 and A3, not A1 and A2.
        if (other.id == track.id) continue;
        items.push_back({DuckItem::Kind::target, QStringLiteral("A%1").arg(i + 1), track.duckUnder == other.id,
                         other.id, std::nullopt});
    }
    items.push_back({});
    // Stored amounts are negative and the label shows their size: -6 becomes "Down 6 dB". The tick
    // allows a difference below 0.01, so -12.005 still marks the -12 entry, while -13 marks none.
    for (double amount : kDuckAmounts) {
        items.push_back({DuckItem::Kind::amount, QStringLiteral("Down %1 dB").arg(std::lround(std::abs(amount))),
                         std::abs(track.duckDB - amount) < 0.01, std::nullopt, amount});
    }
    return items;
}

}  // namespace TrackHeaderLogic

namespace {

QFont labelFont() {
    QFont f = pointFont(11.5, QFont::DemiBold);
    f.setFamilies({QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

QPainterPath keyShape(const QRectF& box) {
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    return path;
}

// Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.85 gives 0.425.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
    return c;
}

// Off: the field colour, easing to the hover fill under the pointer.
QColor offFill(double hoverLevel) {
    return mixColor(Theme::field(), Theme::ink(Theme::palette().hoverAlpha), hoverLevel);
}

// Looks the text up at run time in the "TrackHeader" context. Qt returns the English text itself
// when no translation is found, so a missing entry still shows something readable.
QString translated(const QString& english) { return QCoreApplication::translate("TrackHeader", english.toUtf8()); }

// The small downward arrow after a ducking track's name.
void paintDuckArrow(QPainter& p, const QRectF& box, const QColor& color) {
    // Saving and restoring keeps the pen and the antialiasing hint from leaking into the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = box.center().x();
    const double top = box.top() + 0.5;
    const double bottom = box.bottom() - 0.5;
    // Each arm of the head goes as far sideways as it goes up, giving a 45-degree tip. In the
    // 5.6-point box used by the name block, that is about 2.35 points.
    const double wing = box.width() * 0.42;
    QPainterPath path;
    path.moveTo(cx, top);
    path.lineTo(cx, bottom);
    path.moveTo(cx - wing, bottom - wing);
    path.lineTo(cx, bottom);
    path.lineTo(cx + wing, bottom - wing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

}  // namespace

// ---- MiniKey ----------------------------------------------------------------------------------

MiniKey::MiniKey(QString symbol, bool on, QString help, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), symbol_(std::move(symbol)), on_(on), action_(std::move(action)) {
    setFixedSize(kSide, kSide);
    setToolTip(translated(help));
}

// Repaints on each call, even with equal values, unlike `LetterToggle::setOn`.
void MiniKey::set(QString symbol, bool on, QString help) {
    symbol_ = std::move(symbol);
    on_ = on;
    setToolTip(translated(help));
    HoverArea::update();
}

// Hover changes the fill only while the key is off; an on key keeps its solid fill under the
// pointer.
QColor MiniKey::fillColor() const { return on_ ? Theme::text() : offFill(hoverLevel()); }

QColor MiniKey::contentColor() const {
    return on_ ? withAlpha(Theme::onText(), 0.85) : mixColor(Theme::textDim(), Theme::text(), hoverLevel());
}

void MiniKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The panel colour goes down first, so that a partly transparent fill blends with it and not
    // with whatever was behind the key.
    p.fillPath(keyShape(box), Theme::panel());
    p.fillPath(keyShape(box), fillColor());
    const double side = 9.5;
    const QRectF glyph(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    Glyph::paint(p, symbol_, glyph, contentColor(), QFont::DemiBold);
}

void MiniKey::mouseReleaseEvent(QMouseEvent* event) {
    // The test for an action matters: calling an empty `std::function` throws.
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- LetterToggle -------------------------------------------------------------------------

LetterToggle::LetterToggle(QString letter, bool on, QColor color, QString help, std::function<void()> action,
                           QWidget* parent)
    : HoverArea(parent), letter_(std::move(letter)), on_(on), color_(std::move(color)), action_(std::move(action)) {
    setFixedSize(kSide, kSide);
    setToolTip(translated(help));
}

void LetterToggle::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    HoverArea::update();
}

QColor LetterToggle::fillColor() const {
    if (!on_) return offFill(hoverLevel());
    return color_.isValid() ? color_ : Theme::text();
}

QColor LetterToggle::contentColor() const {
    if (!on_) return mixColor(Theme::textDim(), Theme::text(), hoverLevel());
    // Black reads on a given light fill; on the text colour's fill (dark in
    // the light look) the letter takes the colour made for it.
    return color_.isValid() ? QColor::fromRgbF(0, 0, 0, 0.85f) : withAlpha(Theme::onText(), 0.85);
}

void LetterToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.fillPath(keyShape(box), Theme::panel());
    p.fillPath(keyShape(box), fillColor());
    p.setFont(pointFont(10, QFont::Bold));
    p.setPen(contentColor());
    p.drawText(box, Qt::AlignCenter, letter_);
}

void LetterToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- the name block ------------------------------------------------------------------------

// 24 points wide: the short name and, for a ducking track, the arrow.
class TrackHeader::NameBlock : public QWidget {
public:
    explicit NameBlock(QWidget* parent) : QWidget(parent) {
        setFixedWidth(24);
        setMinimumHeight(14);
    }
    void set(QString label, bool faint, bool ducks) {
        label_ = std::move(label);
        faint_ = faint;
        ducks_ = ducks;
        // An empty string removes the tooltip left from a time when the track ducked.
        setToolTip(ducks_ ? translated(QStringLiteral("Ducks under another track")) : QString());
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont font = labelFont();
        p.setFont(font);
        p.setPen(faint_ ? Theme::textFaint() : Theme::text());
        // The label is kept in English and translated on each paint. The arrow's place is measured
        // from the translated text in the same font, so both must stay in step.
        const QString text = translated(label_);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(text);
        p.drawText(QRectF(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (ducks_) {
            // 7-point arrow, 1 point after the name.
            const double side = 7;
            // A name 14 points wide puts the arrow from 15 to 20.6. It fits the 24-point block as
            // long as the name is no wider than 17.4.
            paintDuckArrow(p, QRectF(textWidth + 1, (height() - side) / 2, side * 0.8, side), Theme::accent());
        }
    }

private:
    QString label_;
    bool faint_ = false;
    bool ducks_ = false;
};

// ---- TrackHeader ------------------------------------------------------------------------------

TrackHeader::TrackHeader(EditorModel& model, const Track& track, QString label, bool canDelete, QWidget* parent)
    : QWidget(parent), model_(model), track_(track), label_(std::move(label)), canDelete_(canDelete) {
    // The track's kind at this moment decides which children exist. `refresh` updates the ones
    // present and adds none, so a header serves one kind for its whole life.
    setFixedWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(3);
    name_ = new NameBlock(this);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    const Uuid id = track_.id;
    if (track_.kind == TrackKind::audio) {
        // The invalid colour selects the text colour as the fill when the toggle is on.
        mute_ = new LetterToggle(QStringLiteral("M"), track_.muted, QColor(), QStringLiteral("Mute"),
                                 [this] { change([](Track& t) { t.muted = !t.muted; }); }, this);
        solo_ = new LetterToggle(QStringLiteral("S"), track_.solo, QColor(), QStringLiteral("Solo"),
                                 [this] { change([](Track& t) { t.solo = !t.solo; }); }, this);
        row->addWidget(mute_, 0, Qt::AlignVCenter);
        row->addWidget(solo_, 0, Qt::AlignVCenter);
    } else {
        // The symbol, state and help given here are placeholders until the `refresh` at the end of
        // the constructor.
        hide_ = new MiniKey(QStringLiteral("eye"), false, QStringLiteral("Hide"),
                            [this] { change([](Track& t) { t.hidden = !t.hidden; }); }, this);
        row->addWidget(hide_, 0, Qt::AlignVCenter);
    }
    lock_ = new MiniKey(QStringLiteral("lock"), false, QStringLiteral("Lock"),
                        [this] { change([](Track& t) { t.locked = !t.locked; }); }, this);
    row->addWidget(lock_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (track_.kind == TrackKind::audio) {
        // The pill's callbacks hold the model and the track's id, not this header or its copy of
        // the track. Each live step sets the gain on the project's own track, found by id.
        EditorModel* m = &model_;
        pill_ = new GainPill(
            track_.gainDB,
            [m, id](double db) {
                m->history().live(false,
                                  [id, db](Project& p) { p.updateTrack(id, [db](Track& t) { t.gainDB = db; }); });
            },
            [m] { m->history().commitLive(); }, this);
        row->addWidget(pill_, 0, Qt::AlignVCenter);
        // The meter: 6 points wide, 8 in from top and bottom, 3 after the pill's gap.
        auto* meterBox = new QWidget(this);
        auto* meterLayout = new QHBoxLayout(meterBox);
        meterLayout->setContentsMargins(3, 8, 0, 8);
        meterLayout->setSpacing(0);
        meter_ = new LevelMeter(model_.transport().meters(), id, LevelMeter::Side::both, meterBox);
        meter_->setFixedWidth(6);
        meterLayout->addWidget(meter_);
        row->addWidget(meterBox);
    }
    refresh();
}

void TrackHeader::setTrack(const Track& track, QString label, bool canDelete) {
    // Most changes of the project (a file imported, a clip moved) leave the
    // track as it was: the header then stays as painted.
    const bool same = track == track_ && label == label_ && canDelete == canDelete_;
    // The comparison has to come before these assignments, since afterwards the old values are
    // gone and `label` has been moved from.
    track_ = track;
    label_ = std::move(label);
    canDelete_ = canDelete;
    // An equal track is not enough to skip the work. If soloing another track makes this one
    // inaudible, its own fields are unchanged but the name must turn faint. `isDimmed` reads the
    // model's project, so the project must already hold the new state when `setTrack` is called.
    if (same && isDimmed() == shownDimmed_) return;
    refresh();
}

bool TrackHeader::isDimmed() const { return TrackHeaderLogic::dimmed(model_.project(), track_); }

void TrackHeader::refresh() {
    // Remembered so that the next `setTrack` can tell whether the dimming on screen is out of
    // date.
    shownDimmed_ = isDimmed();
    name_->set(label_, shownDimmed_, track_.duckUnder.has_value());
    // Null for an audio track, just as the mute key, solo key and pill are null for the others.
    // The lock key exists for both kinds and needs no test.
    if (hide_) {
        hide_->set(track_.hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"), track_.hidden,
                   track_.hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
    }
    if (mute_) mute_->setOn(track_.muted);
    if (solo_) solo_->setOn(track_.solo);
    lock_->set(QStringLiteral("lock"), track_.locked, track_.locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    if (pill_) pill_->setDB(track_.gainDB);
    QWidget::update();
}

void TrackHeader::change(const std::function<void(Track&)>& edit) {
    // The edit runs on the project's track, so a toggle flips the value stored there. The id is
    // copied first, so the lookup does not depend on `track_` while the model changes.
    const Uuid id = track_.id;
    model_.mutate([&](Project& p) { p.updateTrack(id, edit); });
}

// The actions capture the model pointer and values fixed when the menu is built, not the header.
// Ticks and targets therefore show the state at that moment, and a new menu is needed after a
// change.
QMenu* TrackHeader::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    EditorModel* m = &model_;
    const Uuid id = track_.id;
    if (track_.kind == TrackKind::audio) {
        QMenu* duck = menu->addMenu(translated(QStringLiteral("Duck Under")));
        const std::optional<Uuid> under = track_.duckUnder;
        for (const TrackHeaderLogic::DuckItem& item : TrackHeaderLogic::duckItems(model_.project(), track_)) {
            using Kind = TrackHeaderLogic::DuckItem::Kind;
            if (item.kind == Kind::divider) {
                duck->addSeparator();
                continue;
            }
            std::function<void()> choose;
            switch (item.kind) {
                case Kind::none: choose = [m, id] { m->duck(id, std::nullopt, std::nullopt); }; break;
                case Kind::target: choose = [m, id, target = item.target] { m->duck(id, target, std::nullopt); }; break;
                // Choosing an amount passes the present target along with it, whereas choosing a
                // target passes no amount. With no ducking set, `under` is empty and the amount
                // goes out without a target.
                case Kind::amount: choose = [m, id, under, amount = item.amount] { m->duck(id, under, amount); }; break;
                // Never reached, as dividers were handled above; it only completes the list of
                // kinds.
                case Kind::divider: break;
            }
            duck->addAction(new ActionItem(item.label, true, item.on, std::move(choose), duck));
        }
        menu->addSeparator();
    }
    menu->addAction(new ActionItem("Add Video Track", true, false, [m] { m->addTrack(TrackKind::video); }, menu));
    menu->addAction(new ActionItem("Add Audio Track", true, false, [m] { m->addTrack(TrackKind::audio); }, menu));
    if (canDelete_) {
        menu->addSeparator();
        menu->addAction(new ActionItem("Delete Track", true, false, [m, id] { m->removeTrack(id); }, menu));
    }
    return menu;
}

void TrackHeader::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // `popup` returns at once, so the menu must live on the heap and outlast this call. Deleting
    // it on close keeps used menus from piling up as children of the header.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TrackHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    // A one-point line along the bottom edge, inside the widget: at height 40 it covers 39 to 40.
    p.fillRect(QRectF(0, height() - 1, width(), 1), Theme::ink(Theme::palette().strokeAlpha));
}

}  // namespace qf
