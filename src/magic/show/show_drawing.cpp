// What the show draws for a show time: the agent cursors with their tags,
// ghosts and transition menu; the colour cards and their backdrop; the
// timeline marks and the viewer flash; and the painting of it all.

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "magic/magic_canvas.h"
#include "magic/show/show_math.h"
#include "magic/show/show_player.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "render/looks.h"

namespace qf::show {

namespace {

// Sizes are in points of the window, which are the widgets' pixels.
QFont systemFont(double size, QFont::Weight weight) {
    QFont f;
    // Pixel sizes are whole numbers, so halves round up: 10.5 becomes 11 and 9.5 becomes 10.
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

const QFont& tagFont() {
    // The tag is measured in drawAgents and painted in paint with this one font, so the measured
    // width fits the painted text.
    static const QFont f = systemFont(10, QFont::DemiBold);
    return f;
}

double gradeValue(const std::optional<Clip>& clip, MagicGradeKey key) {
    // A clip that is missing or has no grade counts as neutral, 0 for each knob.
    if (!clip || !clip->grade) return 0;
    switch (key) {
    case MagicGradeKey::exposure: return clip->grade->exposure;
    case MagicGradeKey::contrast: return clip->grade->contrast;
    case MagicGradeKey::saturation: return clip->grade->saturation;
    }
    return 0;
}

QColor blendedToBlack(QColor c, double f) {
    // Each channel loses the share f and the result is opaque: with f at 0.18, a channel of 0.5
    // becomes 0.41.
    return QColor::fromRgbF(float(c.redF() * (1 - f)), float(c.greenF() * (1 - f)), float(c.blueF() * (1 - f)), 1.0f);
}

const char* keyLabel(MagicGradeKey key) {
    switch (key) {
    case MagicGradeKey::exposure: return "Exposure";
    case MagicGradeKey::contrast: return "Contrast";
    case MagicGradeKey::saturation: return "Saturation";
    }
    return "";
}

// Qt's raster engine hands a shape of 96 spans or more to its thread pool
// and waits for it; on a busy machine waking the pool costs more than the
// shape. An antialiased shape has a few spans a pixel row (its outline
// more), so a shape taller than a band is drawn band by band, each clipped
// to a few rows of the device and small enough to stay on this thread. The
// pixels are the same; only the work is cut up.
constexpr double kBandRows = 12;

template <class Draw>
void inBands(QPainter& p, const QRectF& bounds, Draw draw) {
    // Calls draw once for each band, so draw must paint the same thing each time. Bounds 70 high
    // at scale 1, with their top at 10, grow to the rows 8 to 82 and take seven bands.
    const QTransform& t = p.transform();
    const QRectF device = t.mapRect(bounds).adjusted(-2, -2, 2, 2);
    // Under a rotation a band mapped back becomes a larger upright box, so neighbouring bands
    // would overlap and blend a translucent shape twice. A transform without an inverse cannot be
    // mapped back at all. Both are drawn in one go, like shapes of at most 16 rows, margin
    // included.
    if (device.height() <= kBandRows + 4 || t.isRotating() || !t.isInvertible()) {
        draw();
        return;
    }
    const QTransform back = t.inverted();
    for (double y = std::floor(device.top()); y < device.bottom(); y += kBandRows) {
        p.save();
        // Bands start on a whole row and follow one another without overlap. Intersecting keeps a
        // clip the caller has already set, and the restore below drops the band's clip before the
        // next one.
        p.setClipRect(back.mapRect(QRectF(device.left(), y, device.width(), kBandRows)), Qt::IntersectClip);
        draw();
        p.restore();
    }
}

void roundedInBands(QPainter& p, const QRectF& r, double rx, double ry) {
    // An outline reaches outside the rectangle, so the bounds grow by the pen's width or its outer
    // edge would be cut off. A pen without a style still reports a width, hence the test.
    const double pen = p.pen().style() == Qt::NoPen ? 0 : p.pen().widthF();
    inBands(p, r.adjusted(-pen, -pen, pen, pen), [&] { p.drawRoundedRect(r, rx, ry); });
}

}  // namespace

// ---- the cursor image -----------------------------------------------------------------------

QImage ShowPlayer::cursorImage(const QColor& color, double scale) {
    // The arrow is laid out in a box of 18 by 24 points and the image holds that box in device
    // pixels: a scale of 1.5 gives 27 by 36. A scale too small for one pixel gives a null image,
    // which paint skips.
    const int w = int(18 * scale), h = int(24 * scale);
    if (w <= 0 || h <= 0) return {};
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterPath arrow;
    // The tip sits at (2, 2) rather than in the corner, which leaves room for the widest shadow
    // stroke: 3.6 points, so 1.8 to each side of the outline.
    arrow.moveTo(2, 2);
    for (QPointF p : {QPointF(2, 18.5), QPointF(6.2, 14.6), QPointF(9.1, 21), QPointF(11.6, 19.9),
                      QPointF(8.8, 13.6), QPointF(14.4, 13.6)})
        arrow.lineTo(p);
    arrow.closeSubpath();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // A soft shadow one point below, then the arrow and its white edge.
    for (int i = 3; i >= 1; --i) {
        p.save();
        p.translate(0, 1);
        // The strokes run from wide and faint to narrow and dark: 3.6, 2.4 and 1.2 points at alpha
        // 23, 35 and 70. Laid over each other they darken towards the outline, which gives the
        // soft edge.
        p.setPen(QPen(QColor(0, 0, 0, int(0.55 * 255 / (i * 2))), i * 1.2, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        p.restore();
    }
    p.fillPath(arrow, color);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    p.end();
    // Set after painting: a painter opened on an image that already has a pixel ratio applies it
    // by itself, and the scaling above would then count twice.
    image.setDevicePixelRatio(scale);
    return image;
}

QString ShowPlayer::lookName(const std::optional<std::string>& look) {
    if (!look || look->empty()) return QStringLiteral("None");
    if (BuiltInLook::named(*look)) return QString::fromStdString(*look);
    // A look that is not built in is taken as a file path and shown without its folder and last
    // suffix: "Looks/Warm.v2.cube" reads "Warm.v2".
    return QFileInfo(QString::fromStdString(*look)).completeBaseName();
}

// ---- the overlay ----------------------------------------------------------------------------------

void ShowPlayer::buildOverlay() {
    // Prepares what the later drawing relies on: one cursor image for each agent colour, the names
    // and starting values of the cards, and the overlay widget. Without a window the images and
    // cards are still made, at scale 1, but there is no widget to paint them.
    const double scale = window_ ? window_->devicePixelRatioF() : 1.0;
    for (const Agent& a : agents_)
        if (!cursorImages_.contains(a.color.rgba())) cursorImages_[a.color.rgba()] = cursorImage(a.color, scale);
    for (auto& [id, card] : cards_) {
        CardRecord& r = card.record;
        r.opacity = 0;
        // The name comes from the finished project, while the starting look and knob values come
        // from the base project, before the edits. A clip that the base lacks starts with the look
        // "None" and its knobs at 0.
        const auto c = finalProject_.clip(id);
        if (!c) r.name = "Clip";
        else if (c->kind == ClipKind::solid) r.name = "Solid";
        else if (c->kind == ClipKind::text) {
            // Line breaks become spaces, because the card has a single line for the name.
            QString s = QString::fromStdString(c->text.string).replace('\n', ' ');
            r.name = s.isEmpty() ? QStringLiteral("Text") : s;
        } else {
            const auto asset = finalProject_.asset(c->assetID);
            r.name = asset ? QString::fromStdString(asset->name) : QStringLiteral("Missing");
        }
        const auto base = plan_.base.clip(id);
        r.chipText = lookName(base && base->grade ? base->grade->look : std::nullopt);
        for (MagicGradeKey key : kMagicGradeKeys) drawValue(card, key, gradeValue(base, key), false);
    }
    if (window_) {
        class View final : public QWidget {
        public:
            View(QWidget* host, const ShowPlayer& player) : QWidget(host), player_(player) {
                // The overlay covers the whole window, so it must let the mouse through to the
                // widgets beneath it.
                setAttribute(Qt::WA_TransparentForMouseEvents);
                setAttribute(Qt::WA_NoSystemBackground);
                setFocusPolicy(Qt::NoFocus);
                setObjectName("magicShowOverlay");
            }

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                player_.paint(p);
            }

        private:
            const ShowPlayer& player_;
        };
        // The window owns the view as its Qt parent, but the view reads the player through a plain
        // reference, so the player has to live for as long as the view can paint.
        overlay_ = new View(window_, *this);
        overlay_->setGeometry(window_->rect());
        overlayFrame_ = window_->rect();
        overlay_->raise();
        overlay_->show();
    }
}

// ---- agents ----------------------------------------------------------------------------------------

QPointF ShowPlayer::hoverPoint(int index, const Agent& agent) {
    // The spot is worked out once and kept in the slot, so the cursor's resting place does not
    // shift while it waits. It lies on a flat ellipse above the grab point, placed by the agent's
    // angle: for a grab at (100, 200) and angle 0 it is (128, 178).
    Slot& slot = slots_.at(std::size_t(index));
    if (slot.hover) return *slot.hover;
    const QPointF g = points(index, false).first;
    slot.hover = QPointF(g.x() + 28 * std::cos(agent.angle), g.y() - 22 + 12 * std::sin(agent.angle));
    return *slot.hover;
}

void ShowPlayer::drawAgents(double T) {
    // Turns the show time into records of the cursor, tag, menu and ghost for each agent; paint
    // reads them later. For each agent it finds the current job, works out the cursor's point P
    // and the label for the phase of that job, then derives the other records from P.
    const QSizeF win = windowSize();
    for (Agent& agent : agents_) {
        if (agent.jobs.empty() || T < agent.birth || T >= agent.gone) {
            agent.cursor.hidden = agent.tag.hidden = agent.ghost.hidden = agent.menu.hidden = true;
            continue;
        }
        // Growth on arrival, over 0.12 seconds. A performer with a start is drawn at full size
        // from the beginning.
        const double g = (!performer_ || !performer_->start) ? outCubic((T - agent.birth) / 0.12) : 1.0;
        const double h = T <= agent.home ? 0 : inOutCubic((T - agent.home) / 0.42);
        // Job time stands still once the agent turns home, so the flight back starts from where
        // the work left the cursor while h alone moves on.
        const double t = std::min(T, agent.home);

        // Picks the first job that has not ended, which needs the jobs in time order. With ends at
        // 2, 5 and 9, t = 5 already gives the third job, and from t = 9 on the last one is kept.
        std::size_t i = 0;
        while (i < agent.jobs.size() && !(slots_[std::size_t(agent.jobs[i])].end > t)) ++i;
        if (i == agent.jobs.size()) i = agent.jobs.size() - 1;
        const int a = agent.jobs[i];
        // This is a copy: hoverPoint stores its spot in slots_, not here, so code below has to
        // call hoverPoint for it rather than read slot.hover.
        const Slot slot = slots_[std::size_t(a)];
        QPointF p0;
        double departure;
        if (i == 0) {
            p0 = spawn_;
            departure = slot.travelStart;
        } else {
            const int prev = agent.jobs[i - 1];
            p0 = points(prev, true).second;
            // The cursor leaves 0.03 seconds after the previous edit ends, from the point where
            // that edit let go.
            departure = slots_[std::size_t(prev)].end + 0.03;
        }

        QPointF P;
        QString label;
        double k = 1;
        bool menuShown = false, ghostShown = false;
        double menuOpacity = 0, highlight = 0, l = 0;
        QPointF menuAt;
        // It stops over on the way only when there is time for the 0.3-second flight there.
        // Leaving at 4.03, it hovers if travel is due at 5, but goes straight to the grab point if
        // it is due at 4.2.
        const bool waitsAtHover = departure + 0.3 < slot.travelStart;
        // Only the last job can be over here, since the search above skips ended jobs while others
        // remain. Its finished label stays up for 0.12 seconds.
        if (slot.end <= t) {
            P = points(a, true).second;
            if (t - slot.end < 0.12) label = QString::fromStdString(slot.edit.label(1));
        } else if (t < departure) {
            P = p0;
        } else if (t < slot.start - 0.14 && waitsAtHover) {
            const QPointF H = hoverPoint(a, agent);
            if (t < departure + 0.3) {
                const double u = inOutCubic((t - departure) / 0.3);
                P = bezier(p0, controlPoint(p0, H, i == 0, agent.angle, win), H, u);
            } else {
                // A small drift of up to 3 points keeps a waiting cursor alive. The angle shifts
                // the phase, so agents with different angles do not sway in step, and the factor
                // 0.8 keeps the path from being a plain circle.
                const double w = 6 * t + 3 * agent.angle;
                P = QPointF(H.x() + 3 * std::sin(w), H.y() + 3 * std::cos(0.8 * w));
            }
            label = QString::fromStdString(slot.edit.label(1));
        } else if (t < slot.start) {
            const QPointF G = points(a, false).first;
            QPointF F, C;
            double legStart;
            if (waitsAtHover) {
                F = hoverPoint(a, agent);
                // A control point halfway between both ends makes this last leg of 0.14 seconds a
                // straight line.
                C = (F + G) / 2;
                legStart = slot.start - 0.14;
            } else {
                F = p0;
                C = controlPoint(p0, G, i == 0, agent.angle, win);
                legStart = std::max(departure, slot.travelStart);
            }
            // The cursor rests at F until its leg starts. The floor of 0.01 prevents a division by
            // zero when the leg has no length.
            const double u = t < legStart ? 0 : inOutCubic((t - legStart) / std::max(slot.start - legStart, 0.01));
            P = bezier(F, C, G, u);
            label = QString::fromStdString(slot.edit.label(1));
        } else {
            const auto [G, R] = points(a, true);
            // Here start <= t < end holds, so the span is above zero and p stays below 1.
            const double p = (t - slot.start) / (slot.end - slot.start);
            const bool transition = slot.edit.kind() == MagicEdit::Kind::transition;
            // A transition first opens its menu, so the cursor stands still until p = 0.3 and has
            // arrived at 0.75; p = 0.525 is halfway through that ramp. Other edits move during
            // their whole span.
            l = transition ? inOutCubic(std::clamp((p - 0.3) / 0.45, 0.0, 1.0)) : inOutCubic(p);
            P = G + l * (R - G);
            label = QString::fromStdString(slot.edit.label(p));
            k = 0.88;
            if (transition) {
                // In a slot of 2 seconds the menu is opaque after 0.3 seconds, its item lights up
                // after 1.2, and it closes at 1.8.
                menuOpacity = std::min(p / 0.15, 1.0);
                menuShown = p < 0.9;
                highlight = p > 0.6 ? 1 : 0;
                menuAt = QPointF(G.x() + 4, G.y() + 6);
            }
            ghostShown = slot.edit.kind() == MagicEdit::Kind::place;
        }

        QString text = label;
        if (performer_) text = label.isEmpty() ? performer_->name : performer_->name + " \u00B7 " + label;
        if (h > 0) {
            const QPointF q = (P + spawn_) / 2;
            // The way home bends 120 points to the side the agent's angle points to, held within
            // the window.
            const QPointF c = clampToWindow(QPointF(q.x() + 120 * std::cos(agent.angle), q.y() + 120 * std::sin(agent.angle)), win);
            P = bezier(P, c, spawn_, h);
            text.clear();
        }

        // The cursor is opaque once half grown, and fades only in the last part of the flight
        // home: at h = 0.6 it is still full, at 0.8 half, at 1 gone.
        const double opacity = h > 0.6 ? std::min(2 * g, 1.0) * (1 - h) / 0.4 : std::min(2 * g, 1.0);
        agent.cursor = {false, P, opacity, (1 - 0.5 * h) * (0.55 * g + 0.45) * k};

        if (text.isEmpty()) {
            agent.tag.hidden = true;
        } else {
            // Measuring text is done again only when the text changes. The 12 added points leave 6
            // on each side.
            if (text != agent.label) {
                agent.label = text;
                agent.tag.text = text;
                agent.tag.width = std::ceil(QFontMetricsF(tagFont()).horizontalAdvance(text)) + 12;
            }
            agent.tag.hidden = false;
            agent.tag.position = QPointF(P.x() + 10 + agent.tag.width / 2, P.y() + 26);
            agent.tag.opacity = opacity;
        }

        if (menuShown) {
            agent.menu = {false, menuAt, menuOpacity, 0.85 + 0.15 * menuOpacity, highlight};
        } else {
            agent.menu.hidden = true;
        }

        if (ghostShown) {
            const auto* place = slot.edit.as<MagicEdit::Place>();
            const QRectF S = tileRect(place->asset);
            // The tile's own rectangle stands in when the clip has none on screen, so the ghost
            // then keeps its size.
            QRectF D = S;
            if (!place->clips.empty())
                if (auto r = clipRect(place->clips.front())) D = *r;
            // The ghost grows from the tile to the clip, but its width aims at no more than 260
            // points. From a tile of 100 by 60 to a clip of 400 by 40, l = 0.5 gives 180 by 50.
            const double w = S.width() + l * (std::min(D.width(), 260.0) - S.width());
            const double ht = S.height() + l * (D.height() - S.height());
            agent.ghost.hidden = false;
            agent.ghost.frame = QRectF(P.x() - 0.3 * w, P.y() - 0.5 * ht, w, ht);
            agent.ghost.opacity = 0.9;
            // The picture is chosen once for each ghost. When no poster is loaded at that moment
            // the agent's colour is taken, and a poster arriving during the drag does not replace
            // it.
            if (agent.ghost.image.isNull() && !agent.ghost.background) {
                const auto& posters = model_.library().media().posters();
                const auto poster = place->asset ? posters.find(*place->asset) : posters.end();
                if (poster != posters.end() && !poster->second.isNull()) agent.ghost.image = poster->second;
                else {
                    QColor c = agent.color;
                    c.setAlphaF(0.3f);
                    agent.ghost.background = c;
                }
            }
        } else if (!agent.ghost.hidden || !agent.ghost.image.isNull() || agent.ghost.background) {
            // Clearing the record, not just hiding it, makes the next placed clip choose its own
            // picture.
            agent.ghost = GhostRecord{};
        }
    }
}

// ---- cards and backdrop -----------------------------------------------------------------------

void ShowPlayer::drawValue(Card& card, MagicGradeKey key, double v, bool lit) {
    KnobRecord& k = card.record.knobs[key];
    k.value = v;
    k.text = gradeValueText(key, v);
    k.lit = lit;
}

void ShowPlayer::drawBackdrop(double t) {
    backdrop_.opacity = backdropOpacity(t, backdropSpan_.first, backdropSpan_.second);
    if (backdrop_.opacity > 0) {
        backdrop_.frame = inspectorRect();
        int n = 0;
        // A card already flying away (after its vanish time) is still painted for a moment but no
        // longer counted.
        for (const auto& [id, card] : cards_)
            if (card.appear <= t && t < card.vanish) ++n;
        backdrop_.count = clipCount(n);
    }
}

void ShowPlayer::drawCardContents(Card& card, double t) {
    for (int index : card.jobs) {
        const Slot& slot = slots_[std::size_t(index)];
        // The end is tested before the division, so a slot without length goes from 0 straight to
        // 1. Values follow from the time and the base clip rather than from the previous frame, so
        // skipped frames leave no error behind.
        const double m = t < slot.start ? 0 : t >= slot.end ? 1 : inOutCubic((t - slot.start) / (slot.end - slot.start));
        if (const auto* g = slot.edit.as<MagicEdit::Grade>()) {
            if (!card.record.knobs.contains(g->key)) continue;
            const auto base = plan_.base.clip(card.clip);
            double v;
            if (t >= slot.end) {
                // Once the edit's time is over the knob holds its target.
                v = g->to;
            } else {
                const double from = gradeValue(base, g->key);
                // From a base exposure of 0.2 to a target of 0.6, m = 0.5 gives 0.4. A clip
                // without a grade starts from 0, which gives 0.3.
                v = base && base->grade ? from + m * (g->to - from) : m * g->to;
            }
            // A knob is lit while it is away from neutral, so one brought back to 0 goes dim
            // again.
            drawValue(card, g->key, v, std::abs(v) > 0.001);
        } else if (const auto* look = slot.edit.as<MagicEdit::Look>()) {
            // A look has no values in between: the chip names the old one until the edit ends,
            // then the new one. Its brighter border lasts 0.1 seconds longer, so the change is
            // seen.
            if (t < slot.end) {
                const auto base = plan_.base.clip(card.clip);
                card.record.chipText = lookName(base && base->grade ? base->grade->look : std::nullopt);
                card.record.chipLit = false;
            } else {
                card.record.chipText = lookName(look->name);
                card.record.chipLit = true;
            }
            card.record.chipBorder = slot.start <= t && t < slot.end + 0.1 ? 0.5 : 0.08;
        }
    }
}

void ShowPlayer::drawCards(double t) {
    drawBackdrop(t);
    for (const Uuid& id : cardOrder_) {
        Card& card = cards_.at(id);
        CardRecord& r = card.record;
        // The card outlives its vanish time by the 0.16 seconds of its flight to the clip. Hidden
        // cards skip the work below and keep their last contents.
        if (t < card.appear || t >= card.vanish + 0.16) {
            r.opacity = 0;
            continue;
        }
        const QRectF frame = cardFrame(card);
        const QPointF c = frame.center();
        if (t < card.appear + 0.16) {
            const double e = outCubic((t - card.appear) / 0.16);
            // It slides in from 40 points to the right: with e at 0.5 it is 20 points away and
            // half opaque.
            r.position = QPointF(c.x() + 40 * (1 - e), c.y());
            r.scale = 1;
            r.opacity = e;
        } else if (t > card.vanish) {
            const double q = inOutCubic((t - card.vanish) / 0.16);
            // If the clip or its rectangle is not to be found, the target stays the card's own
            // centre and it shrinks on the spot, down to 0.3 of its size.
            QPointF target = c;
            if (auto cl = clip(card.clip))
                if (auto rect = clipRect(*cl)) target = rect->center();
            r.position = c + q * (target - c);
            r.scale = 1 - 0.7 * q;
            r.opacity = 1 - q;
        } else {
            r.position = c;
            r.scale = 1;
            r.opacity = 1;
        }
        drawCardContents(card, t);
    }
}

// ---- marks and the viewer flash ---------------------------------------------------------------

MagicMarks ShowPlayer::marks(double T) const {
    // Built from the slots and the time alone, without changing the player, so it can be asked for
    // any T.
    MagicMarks m;
    using K = MagicEdit::Kind;
    for (int index : order_) {
        const Slot& s = slots_[std::size_t(index)];
        // An edit from 2 to 3 keeps its selection until 3.12, while its handles, snaps and cuts
        // end at 3, when running turns false. An edit without length never runs; it only leaves
        // its selection.
        if (!(s.start <= T && T < s.end + 0.12)) continue;
        const double span = s.end - s.start;
        const double p = span > 0 ? std::min((T - s.start) / span, 1.0) : 1.0;
        const bool running = T < s.end && span > 0;
        auto select = [&m](const std::vector<Uuid>& ids) { m.selected.insert(ids.begin(), ids.end()); };
        switch (s.edit.kind()) {
        case K::place:
            // A placed clip is selected once it has landed; until then the ghost stands for it.
            if (!running)
                for (const Clip& c : s.edit.as<MagicEdit::Place>()->clips) m.selected.insert(c.id);
            break;
        case K::trimHead: {
            const auto* e = s.edit.as<MagicEdit::TrimHead>();
            select(e->ids);
            if (running) {
                m.left.insert(e->ids.begin(), e->ids.end());
                // The snap line shows in the last 30 percent of a trim, when the edge nears its
                // target, and is tied to the first clip alone even when several are trimmed. A
                // move shows it from 60 percent on.
                if (p > 0.7 && !e->ids.empty()) m.snaps.push_back({e->to, e->ids.front()});
            }
            break;
        }
        case K::trimTail: {
            const auto* e = s.edit.as<MagicEdit::TrimTail>();
            select(e->ids);
            if (running) {
                m.right.insert(e->ids.begin(), e->ids.end());
                if (p > 0.7 && !e->ids.empty()) m.snaps.push_back({e->to, e->ids.front()});
            }
            break;
        }
        case K::move: {
            const auto* e = s.edit.as<MagicEdit::Move>();
            select(e->ids);
            if (running && p > 0.6 && !e->ids.empty()) m.snaps.push_back({e->to, e->ids.front()});
            break;
        }
        case K::blade:
            if (running)
                for (const Uuid& id : s.edit.as<MagicEdit::Blade>()->ids) m.cuts.push_back({s.edit.as<MagicEdit::Blade>()->at, id});
            break;
        case K::remove: select(s.edit.as<MagicEdit::Remove>()->ids); break;
        case K::change:
            if (const auto& c = s.edit.as<MagicEdit::Change>()->clip) m.selected.insert(*c);
            break;
        case K::type: m.selected.insert(s.edit.as<MagicEdit::Type>()->clip); break;
        case K::gain:
            m.selected.insert(s.edit.as<MagicEdit::Gain>()->clip);
            if (running) m.gain.insert(s.edit.as<MagicEdit::Gain>()->clip);
            break;
        case K::fadeIn:
            m.selected.insert(s.edit.as<MagicEdit::FadeIn>()->clip);
            if (running) m.fadeIn.insert(s.edit.as<MagicEdit::FadeIn>()->clip);
            break;
        case K::fadeOut:
            m.selected.insert(s.edit.as<MagicEdit::FadeOut>()->clip);
            if (running) m.fadeOut.insert(s.edit.as<MagicEdit::FadeOut>()->clip);
            break;
        case K::transition: m.selected.insert(s.edit.as<MagicEdit::SetTransition>()->clip); break;
        case K::look:
        // These two mark nothing on the timeline; their progress shows on the cards.
        case K::grade: break;
        }
    }
    return m;
}

void ShowPlayer::flashViewer(double T) {
    // Shows a frame of the next video clip, at most once in 0.3 seconds and not after the work has
    // ended.
    if (!(T < workEnd_ && T - lastFlash_ > 0.3)) return;
    const Project& project = model_.project();
    std::vector<const Clip*> video;
    // The tracks' names as text, made once per track rather than per comparison.
    std::unordered_map<Uuid, std::string> trackText;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::video) {
            video.push_back(&c);
            if (!trackText.contains(c.trackID)) trackText.emplace(c.trackID, c.trackID.toString());
        }
    if (video.empty()) return;
    // Clips that start together are ordered by their track's text, so the round through them does
    // not depend on the order the project stores them in.
    std::stable_sort(video.begin(), video.end(), [&trackText](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return trackText.at(a->trackID) < trackText.at(b->trackID);
    });
    // The list is rebuilt at each flash, so the remainder is taken with its present size: after
    // index 4 of 5 comes 0, and an index left over from a longer list falls back into range.
    flashIndex_ = (flashIndex_ + 1) % int(video.size());
    const Clip& c = *video[std::size_t(flashIndex_)];
    const auto asset = project.asset(c.assetID);
    // The index has moved on but the flash time has not, so the next call tries the following clip
    // without waiting 0.3 seconds.
    if (!asset) return;
    lastFlash_ = T;
    // Takes the frame 60 percent into the clip: a source start of 10 and a duration of 5 give 13.
    const double time = c.sourceStart + 0.6 * c.duration;
    std::weak_ptr<int> alive = alive_;
    QPointer<QObject> guard(this);
    model_.library().media().viewerFrame(asset->id, time, true, [this, alive, guard, asset = *asset, time](av::FramePtr frame) {
        // The frame may arrive after the player is gone or the show is over. The guards come first
        // because done_ is a member and may only be read while the player lives.
        if (!guard || !alive.lock() || done_) return;
        model_.library().sourcePreview().setCurrent(SourcePreviewState::Current{asset, time, std::move(frame), std::nullopt});
    });
}

// ---- painting ----------------------------------------------------------------------------------------

void ShowPlayer::paint(QPainter& p) const {
    // Paints from back to front: backdrop, cards, ghosts, menus, then tags and cursors. It only
    // reads the records that the drawing methods filled in, so they have to run first for a new
    // time to show.
    const Palette palette = Palette::current();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (backdrop_.opacity > 0) {
        p.save();
        p.setOpacity(backdrop_.opacity);
        inBands(p, backdrop_.frame, [&] { p.fillRect(backdrop_.frame, palette.panel); });
        p.setPen(palette.text);
        p.setFont(systemFont(13, QFont::DemiBold));
        p.drawText(QRectF(backdrop_.frame.left() + 16, backdrop_.frame.top() + 15, 120, 17),
                   Qt::AlignLeft | Qt::AlignVCenter, "Color");
        p.setPen(palette.textDim);
        p.setFont(systemFont(11, QFont::Medium));
        p.drawText(QRectF(backdrop_.frame.right() - 136, backdrop_.frame.top() + 17, 120, 15),
                   Qt::AlignRight | Qt::AlignVCenter, backdrop_.count);
        p.restore();
    }

    const double W = cardSize_.width();
    for (const Uuid& id : cardOrder_) {
        const CardRecord& r = cards_.at(id).record;
        if (r.opacity <= 0) continue;
        p.save();
        p.setOpacity(r.opacity);
        // The order matters: the record's position is the card's centre, so the card is scaled
        // around it and then shifted by half its size. From there on, coordinates count from the
        // card's top-left corner.
        p.translate(r.position);
        p.scale(r.scale, r.scale);
        p.translate(-W / 2, -cardSize_.height() / 2);
        p.setPen(QPen(QColor(255, 255, 255, int(0.09 * 255)), 1));
        p.setBrush(QColor(24, 24, 24));
        roundedInBands(p, QRectF(0, 0, W, cardSize_.height()), 8, 8);
        p.setPen(palette.textFaint);
        p.setFont(systemFont(9, QFont::Bold));
        p.drawText(QRectF(10, 8, 44, 12), Qt::AlignLeft | Qt::AlignVCenter, "GRADE");
        p.setPen(palette.text);
        p.setFont(systemFont(10.5, QFont::DemiBold));
        p.drawText(QRectF(52, 7, W - 62, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(r.name, Qt::ElideMiddle, W - 62));
        p.setPen(palette.textDim);
        p.setFont(systemFont(10, QFont::Medium));
        p.drawText(QRectF(10, 27, 56, 13), Qt::AlignLeft | Qt::AlignVCenter, "Look");
        p.setPen(QPen(QColor(255, 255, 255, int(r.chipBorder * 255)), 1));
        p.setBrush(QColor(35, 35, 35));
        roundedInBands(p, QRectF(78, 24, W - 88, 18), 5, 5);
        p.setPen(r.chipLit ? palette.text : palette.textDim);
        p.drawText(QRectF(86, 26.5, W - 104, 13), Qt::AlignLeft | Qt::AlignVCenter, r.chipText);
        for (MagicGradeKey key : kMagicGradeKeys) {
            // The key's number picks the row, 15 points apart, so the order of the enumerators is
            // the order on the card.
            const double y = 54 + 15 * int(key);
            const auto k = r.knobs.find(key);
            const double v = k == r.knobs.end() ? 0 : k->second.value;
            p.setPen(palette.textDim);
            p.setFont(systemFont(10, QFont::Medium));
            p.drawText(QRectF(10, y - 7, 70, 13), Qt::AlignLeft | Qt::AlignVCenter, keyLabel(key));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, int(0.13 * 255)));
            p.drawRoundedRect(QRectF(84, y - 1, W - 130, 2), 1, 1);
            p.setBrush(palette.text);
            p.drawRoundedRect(knobFill(key, v, W, y), 1, 1);
            p.setPen(QPen(QColor(22, 22, 22), 2));
            // The brush set for the filled bar is still active and fills the handle too.
            p.drawEllipse(QPointF(knobX(key, v, W), y), 5.5, 5.5);
            p.setPen(k != r.knobs.end() && k->second.lit ? palette.text : palette.textFaint);
            p.setFont(systemFont(9.5, QFont::Medium));
            p.drawText(QRectF(W - 40, y - 7, 30, 13), Qt::AlignRight | Qt::AlignVCenter,
                       k == r.knobs.end() ? gradeValueText(key, 0) : k->second.text);
        }
        p.restore();
    }

    for (const Agent& a : agents_) {
        if (a.ghost.hidden) continue;
        p.save();
        p.setOpacity(a.ghost.opacity);
        QPainterPath clipPath;
        clipPath.addRoundedRect(a.ghost.frame, 4, 4);
        p.setClipPath(clipPath);
        if (!a.ghost.image.isNull()) {
            // Aspect fill: the poster covers the ghost, cut to its frame.
            const QSizeF s = QSizeF(a.ghost.image.size()).scaled(a.ghost.frame.size(), Qt::KeepAspectRatioByExpanding);
            // A poster of 160 by 90 in a frame of 100 by 100 is drawn about 178 by 100, and the
            // clip cuts some 39 points from each side.
            p.drawImage(QRectF(a.ghost.frame.center() - QPointF(s.width() / 2, s.height() / 2), s), a.ghost.image);
        } else if (a.ghost.background) {
            p.fillRect(a.ghost.frame, *a.ghost.background);
        }
        // The clip is lifted before the outline is drawn, or the outer half of its stroke would be
        // lost.
        p.setClipping(false);
        p.setPen(QPen(a.color, 1.5));
        p.setBrush(Qt::NoBrush);
        roundedInBands(p, a.ghost.frame, 4, 4);
        p.restore();
    }

    for (const Agent& a : agents_) {
        if (a.menu.hidden) continue;
        p.save();
        p.setOpacity(a.menu.opacity);
        p.translate(a.menu.position);
        // Unlike a card, the menu grows from its top-left corner, which stays beside the grab
        // point.
        p.scale(a.menu.scale, a.menu.scale);
        p.setPen(QPen(QColor(255, 255, 255, int(0.14 * 255)), 1));
        p.setBrush(QColor(38, 38, 38));
        roundedInBands(p, QRectF(0, 0, 116, 70), 7, 7);
        QColor hl = a.color;
        // The highlight is drawn even at strength 0, where it is fully transparent, and lies under
        // the text that follows.
        hl.setAlphaF(float(0.85 * a.menu.highlight));
        p.setPen(Qt::NoPen);
        p.setBrush(hl);
        roundedInBands(p, QRectF(4, 4, 108, 20), 4, 4);
        p.setPen(palette.text);
        p.setFont(systemFont(11, QFont::Medium));
        for (int i = 0; i < kMenuItems.size(); ++i)
            p.drawText(QRectF(12, 7 + 21 * i, 96, 15), Qt::AlignLeft | Qt::AlignVCenter, kMenuItems[i]);
        p.restore();
    }

    for (const Agent& a : agents_) {
        if (!a.tag.hidden) {
            p.save();
            p.setOpacity(a.tag.opacity);
            // The tag's position is its centre, so half its width and height are taken off.
            const QRectF r(a.tag.position.x() - a.tag.width / 2, a.tag.position.y() - 8, a.tag.width, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(blendedToBlack(a.color, 0.18));
            roundedInBands(p, r, 4, 4);
            p.setPen(Qt::white);
            p.setFont(tagFont());
            p.drawText(r.adjusted(0, 1.5, 0, 0), Qt::AlignCenter, a.tag.text);
            p.restore();
        }
        if (!a.cursor.hidden) {
            const auto image = cursorImages_.find(a.color.rgba());
            if (image == cursorImages_.end() || image->second.isNull()) continue;
            p.save();
            p.setOpacity(a.cursor.opacity);
            p.translate(a.cursor.position);
            p.scale(a.cursor.scale, a.cursor.scale);
            // The target is given in points, so an image made for a denser screen keeps its size.
            // Scaling works from the image's corner, next to the arrow's tip, so the tip barely
            // moves when the cursor shrinks.
            p.drawImage(QRectF(0, 0, 18, 24), image->second);
            p.restore();
        }
    }
}

}  // namespace qf::show
