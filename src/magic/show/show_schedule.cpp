// The show's timetable (which cursor performs which task when, and where it
// grabs and releases) and the geometry it is laid out on.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <QWidget>

#include "editor/editor_model.h"
#include "magic/magic_anchors.h"
#include "magic/magic_canvas.h"
#include "magic/show/show_math.h"
#include "magic/show/show_player.h"

namespace qf::show {

namespace {

// Lays out the whole show in advance and turns edits into points on screen. The scheduler first
// runs the plan's edits to the end to learn the finished project and every clip that ever appears,
// then repeatedly takes the task that can start earliest and gives it to the cursor that can get
// there first. The point geometry serves both that choice, through travel distances, and later
// queries that read the live layout again. Colour edits also compete for a limited number of card
// rows over the inspector, which delays tasks when the rows are full. All times are show seconds,
// and the random draws are seeded, so their order is part of the result.
bool isColour(const MagicEdit& e) {
    const auto k = e.kind();
    return (k == MagicEdit::Kind::look || k == MagicEdit::Kind::grade) && !e.clipIDs().empty();
}

// Yields nothing when no rectangle is known for the key, so each caller brings its own fallback
// position.
std::optional<QRectF> anchor(const QString& key) {
    if (auto r = MagicAnchors::rect(key)) return toOverlay(QRectF(*r));
    return std::nullopt;
}

// A clip without a grade reads as 0, so a first grade edit drags its slider from the value 0.
double gradeValue(const std::optional<ColorGrade>& grade, MagicGradeKey key) {
    if (!grade) return 0;
    switch (key) {
    case MagicGradeKey::exposure: return grade->exposure;
    case MagicGradeKey::contrast: return grade->contrast;
    case MagicGradeKey::saturation: return grade->saturation;
    }
    return 0;
}

}  // namespace

// ---- geometry ---------------------------------------------------------------------------------

QSizeF ShowPlayer::windowSize() const { return window_ ? QSizeF(window_->size()) : QSizeF(); }

QRectF ShowPlayer::canvasRect() const { return toOverlay(canvas_.magicBounds()); }

double ShowPlayer::windowX(double time) const { return canvas_.magicBounds().left() + canvas_.x(time); }

// Cursors need clips that the live project doesn't hold at this moment: ones a later edit will
// create, or ones already removed. The live version wins, then the clip as it first appeared in
// the plan, then the base. The base is skipped for ids the first task took away; the binary search
// relies on that list being sorted.
std::optional<Clip> ShowPlayer::clip(const Uuid& id) const {
    if (auto c = model_.project().clip(id)) return c;
    if (auto it = staged_.find(id); it != staged_.end()) return it->second;
    if (stagedFromBase_ && !std::binary_search(goneAfterFirst_.begin(), goneAfterFirst_.end(), id))
        return plan_.base.clip(id);
    return std::nullopt;
}

std::optional<QRectF> ShowPlayer::clipRect(const Clip& clip) const {
    if (auto r = canvas_.magicWindowRect(clip, model_.project())) return toOverlay(*r);
    return std::nullopt;
}

// Measured against the finished project rather than the live one, so it tells where a clip ends
// up. None for a clip that doesn't survive the plan.
std::optional<QRectF> ShowPlayer::finalRect(const Uuid& id) const {
    const auto c = finalProject_.clip(id);
    if (!c) return std::nullopt;
    if (auto r = canvas_.magicWindowRect(*c, finalProject_)) return toOverlay(*r);
    return std::nullopt;
}

QRectF ShowPlayer::tileRect(const std::optional<Uuid>& asset) const {
    const QRectF library = anchor("library").value_or(QRectF(0, 80, 250, 400));
    if (!asset) return anchor("addText").value_or(QRectF(library.right() - 90, library.top() + 10, 26, 26));
    const QRectF list = anchor("libraryList")
                            .value_or(QRectF(library.left(), library.top() + 80, library.width(), library.height() - 80));
    const QRectF top(list.center().x() - 32, list.top() + 20, 64, 36);
    const QRectF bottom(list.center().x() - 32, list.bottom() - 30, 64, 36);
    if (auto a = anchor(QString::fromStdString(asset->toString()))) {
        if (list.contains(a->center())) return *a;
        return a->center().y() > list.center().y() ? bottom : top;
    }
    // Scrolled out of sight: above the tiles on screen or below them.
    const auto& assets = model_.project().assets;
    // n is the wanted asset's index and m the last index whose tile is visible. With tiles 4 to 9
    // on screen m is 9, so asset 2 gives the top spot and asset 15 the bottom one. With no tile
    // visible m stays −1, which gives the bottom.
    int n = 0, m = -1;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (assets[i].id == *asset) n = int(i);
        if (auto a = anchor(QString::fromStdString(assets[i].id.toString())); a && list.contains(a->center())) m = int(i);
    }
    return m >= n ? top : bottom;
}

QRectF ShowPlayer::inspectorRect() const {
    if (auto r = anchor("inspector")) return *r;
    const QSizeF w = windowSize();
    return {w.width() - 320, 52, 320, std::max(canvasRect().top() - 60, 300.0)};
}

// The click counts only when it falls inside the window; otherwise the cursors start at the
// button's centre, or at a fixed spot near the top right when the button has no known place.
QPointF ShowPlayer::spawnPoint() const {
    const auto button = anchor("magicButton");
    const QSizeF w = windowSize();
    if (click_) {
        const QPointF p = toOverlay(*click_);
        if (QRectF(QPointF(0, 0), w).contains(p)) return p;
    }
    if (!button) return {w.width() - 140, 26};
    return button->center();
}

// The frame is worked out on the first request and then kept, so the card stays put even if the
// inspector moves later. It depends on cardSize_, which must therefore be set before the first
// call. Rows are one card height plus 6 apart: with a height of 96, row 2 starts 204 below row 0.
QRectF ShowPlayer::cardFrame(Card& card) {
    if (!card.frame) {
        const QRectF i = inspectorRect();
        card.frame = QRectF(i.left() + 12, i.top() + 52 + (cardSize_.height() + 6) * card.row, cardSize_.width(),
                            cardSize_.height());
    }
    return *card.frame;
}

// Returns where the cursor takes hold and where it lets go, equal for edits that are a click
// rather than a drag. The result depends on the live project and layout at the time of the call,
// so the same edit can give other points later in the show. A clip that can't be found or has no
// rectangle falls back to the canvas centre for most kinds.
std::pair<QPointF, QPointF> ShowPlayer::computePoints(const MagicEdit& edit) {
    const QPointF centre = canvasRect().center();
    const auto ids = edit.clipIDs();
    std::optional<Clip> c;
    std::optional<QRectF> r;
    if (!ids.empty()) {
        c = clip(ids.front());
        if (c) r = clipRect(*c);
    }
    auto same = [](QPointF p) { return std::make_pair(p, p); };
    using K = MagicEdit::Kind;
    const K kind = edit.kind();

    if (kind == K::place) {
        const auto* e = edit.as<MagicEdit::Place>();
        const QPointF grab = tileRect(e->asset).center();
        QPointF release = centre;
        // Lets go 30 % into the clip, but measures at most 260 of its width: a clip 1000 wide is
        // dropped 78 from its left edge, so the point stays near the start of a long clip.
        if (!e->clips.empty())
            if (auto placed = clipRect(e->clips.front()))
                release = {placed->left() + std::min(placed->width(), 260.0) * 0.3, placed->center().y()};
        return {grab, release};
    }
    if (kind == K::change) {
        if (r) return same({r->left() + std::min(80.0, r->width() / 2), r->center().y()});
        const QRectF i = inspectorRect();
        return same({i.center().x(), i.top() + 60});
    }
    if (kind == K::look || kind == K::grade) {
        const Uuid id = ids.empty() ? Uuid() : ids.front();
        auto card = ids.empty() ? cards_.end() : cards_.find(id);
        // Without a card for the clip the cursor hovers 160 above the canvas, over the clip's
        // final place. This is why the scheduler creates the card before it asks for the points.
        if (card == cards_.end()) {
            const auto f = finalRect(id);
            if (!f) return same(centre);
            return same({f->center().x(), canvasRect().top() - 160});
        }
        const QRectF frame = cardFrame(card->second);
        if (kind == K::look) return same({frame.left() + 119, frame.top() + 35});
        const auto* g = edit.as<MagicEdit::Grade>();
        // The enum's numeric value picks the slider row, so the order of MagicGradeKey must match
        // the rows of the card.
        const double y = frame.top() + 54 + 15 * int(g->key);
        const auto now = model_.project().clip(id);
        // The drag starts at the value the clip has in the live project now, not at one stored in
        // the plan.
        const double from = gradeValue(now ? now->grade : std::nullopt, g->key);
        return {QPointF(frame.left() + knobX(g->key, from, frame.width()), y),
                QPointF(frame.left() + knobX(g->key, g->to, frame.width()), y)};
    }
    if (!c || !r) return same(centre);
    switch (kind) {
    case K::trimHead: {
        const auto* e = edit.as<MagicEdit::TrimHead>();
        return {QPointF(windowX(e->from), r->center().y()), QPointF(windowX(e->to), r->center().y())};
    }
    case K::trimTail: {
        const auto* e = edit.as<MagicEdit::TrimTail>();
        return {QPointF(windowX(e->from), r->center().y()), QPointF(windowX(e->to), r->center().y())};
    }
    case K::move: {
        const auto* e = edit.as<MagicEdit::Move>();
        const double half = c->duration / 2;
        // The clip may not stand at the edit's starting time when this is asked, so its centre is
        // shifted back by the distance between its present start and that time. With the clip at
        // 10 s and a move from 4 s, the grab lies six seconds' width left of the present centre.
        const QPointF grab(r->center().x() - (windowX(c->start + half) - windowX(e->from + half)), r->center().y());
        Clip moved = *c;
        moved.start = e->to;
        // A clip that also changes track is measured on the new one, so the release can lie in
        // another row.
        if (auto t = e->tracks.find(c->id); t != e->tracks.end()) moved.trackID = t->second;
        const auto to = clipRect(moved);
        return {grab, to ? to->center() : centre};
    }
    case K::blade: return same({windowX(edit.as<MagicEdit::Blade>()->at), r->center().y()});
    case K::remove: return same(r->center());
    case K::type: return same({r->left() + std::min(60.0, r->width() / 2), r->center().y()});
    case K::gain: {
        const auto* e = edit.as<MagicEdit::Gain>();
        const double x = r->left() + std::min(r->width() / 2, 70.0);
        return {QPointF(x, gainY(*r, e->from)), QPointF(x, gainY(*r, e->to))};
    }
    case K::fadeIn: {
        const auto* e = edit.as<MagicEdit::FadeIn>();
        // The release never goes left of the grab, so a very short fade becomes a click in place;
        // the fade-out below mirrors this at the right edge.
        return {QPointF(r->left() + 6, r->top() + 8),
                QPointF(std::max(r->left() + 6, windowX(c->start + e->to)), r->top() + 8)};
    }
    case K::fadeOut: {
        const auto* e = edit.as<MagicEdit::FadeOut>();
        return {QPointF(r->right() - 6, r->top() + 8),
                QPointF(std::min(r->right() - 6, windowX(c->start + c->duration - e->to)), r->top() + 8)};
    }
    case K::transition:
        return {QPointF(r->left(), r->center().y()), QPointF(r->left() + 62, r->center().y() + 20)};
    default: return same(centre);
    }
}

// Once both points are stored they are returned unchanged for good. Without the cache flag nothing
// is stored, and the next call measures the layout afresh. An index outside the slots throws.
std::pair<QPointF, QPointF> ShowPlayer::points(int index, bool cache) {
    Slot& slot = slots_.at(std::size_t(index));
    if (slot.grab && slot.release) return {*slot.grab, *slot.release};
    const auto p = computePoints(slot.edit);
    if (cache) {
        slot.grab = p.first;
        slot.release = p.second;
    }
    return p;
}

// ---- the timetable ----------------------------------------------------------------------------

void ShowPlayer::schedule() {
    const auto& tasks = plan_.tasks;
    const int n = int(tasks.size());
    // Seeded with the task count alone, so plans of equal length begin with the same random
    // sequence. Adding, dropping or reordering a draw below shifts all that follow.
    SeededRandom random{std::uint64_t(n)};

    // 1. The finished project, and each clip as it first exists.
    // The ids are indexed once; each task then only looks its clips up, and
    // only the clips that differ from the base are copied.
    finalProject_ = plan_.base;
    staged_.clear();
    goneAfterFirst_.clear();
    // With an empty plan there is no first task to compare with, so the base isn't consulted as a
    // fallback.
    stagedFromBase_ = n > 0;
    {
        const auto& baseClips = plan_.base.clips;
        std::unordered_map<Uuid, std::size_t> baseAt;
        baseAt.reserve(baseClips.size());
        // If an id occurs twice the first index wins, and the checks below follow the same rule.
        for (std::size_t i = 0; i < baseClips.size(); ++i) baseAt.try_emplace(baseClips[i].id, i);
        std::unordered_set<Uuid> seen;
        seen.reserve(baseClips.size() + 16);
        std::vector<Uuid> lastIDs;  // the clips' ids after the task before
        lastIDs.reserve(baseClips.size() + 16);
        for (int k = 0; k < n; ++k) {
            tasks[std::size_t(k)].edit.apply(finalProject_, 1);
            if (k == 0) {
                std::vector<bool> kept(baseClips.size(), false);
                for (const Clip& c : finalProject_.clips) {
                    if (!seen.insert(c.id).second) continue;
                    const auto at = baseAt.find(c.id);
                    if (at != baseAt.end()) {
                        kept[at->second] = true;
                        // A clip the first task left as it was is only marked as kept. Copying it
                        // would duplicate most of a large project for nothing, as lookups can read
                        // it from the base.
                        if (baseClips[at->second] == c) continue;
                    }
                    staged_.emplace(c.id, c);
                }
                for (std::size_t i = 0; i < baseClips.size(); ++i)
                    if (!kept[i] && baseAt.at(baseClips[i].id) == i) goneAfterFirst_.push_back(baseClips[i].id);
                std::sort(goneAfterFirst_.begin(), goneAfterFirst_.end());
            } else {
                // Most edits keep the same clips in the same order: nothing new to look up.
                const auto& clips = finalProject_.clips;
                // Skipping also leaves lastIDs alone, which is right because the ids are
                // identical. Only ids matter here: a changed clip keeps its first staged form.
                if (clips.size() == lastIDs.size() &&
                    std::equal(clips.begin(), clips.end(), lastIDs.begin(),
                               [](const Clip& c, const Uuid& id) { return c.id == id; }))
                    continue;
                for (const Clip& c : clips)
                    if (seen.insert(c.id).second) staged_.emplace(c.id, c);
            }
            lastIDs.clear();
            for (const Clip& c : finalProject_.clips) lastIDs.push_back(c.id);
        }
    }

    // 2. Card geometry.
    const QRectF inspector = inspectorRect();
    cardSize_ = QSizeF(inspector.width() - 24, 96);
    // The divisor 102 is the card height of 96 plus the gap of 6. An inspector 500 high has 440
    // left for cards and gets 4 rows; a very low one still gets 2.
    cardSlots_ = std::max(int((inspector.height() - 60) / 102), 2);
    std::vector<double> rowFree(std::size_t(cardSlots_), 0.0);

    // 3. Colour edits left per clip.
    std::map<Uuid, int> colourLeft;
    for (const MagicTask& task : tasks)
        if (isColour(task.edit)) ++colourLeft[task.edit.clipIDs().front()];

    few_ = n < 7;
    // One cursor for a performer, otherwise about one per 2.4 tasks within 14 to 64: 10 tasks give
    // 14 cursors, 60 give 25 and 200 give 64.
    const int m = performer_ ? 1 : std::clamp(int(n / 2.4), 14, 64);

    // 6. Agents.
    agents_.clear();
    for (int i = 0; i < m; ++i) {
        Agent a;
        // Drawn for a performer too, though its birth and speed are then overridden.
        const double r1 = random.next(), r2 = random.next(), r3 = random.next();
        if (performer_) {
            a.color = performer_->color;
        } else {
            // Stepping by the golden ratio's fraction keeps neighbouring cursors apart in hue
            // without knowing their number: 0, 0.618, 0.236 and so on.
            double hue = std::fmod(i * 0.61803398875, 1.0);
            a.color = QColor::fromHsvF(float(hue), 0.68f, 0.97f, 1.0f);
        }
        // Spreads the entrances over about 2.4 s, denser towards the end, with a jitter of up to
        // 0.06 s. Cursor 7 of 14 is due near 1.48 s. This is the earliest time it can be given
        // work; cursors that get a job have it replaced further down.
        a.birth = std::max(0.0, (r1 - 0.5) * 0.12 + std::pow(double(i) / m, 0.7) * 2.4);
        a.angle = r2 * 2 * M_PI;
        a.speed = 0.65 + 0.7 * r3;
        if (performer_) {
            a.birth = 0;
            a.speed = 1;
        }
        agents_.push_back(std::move(a));
    }

    // 7. The first tasks.
    std::vector<bool> first(std::size_t(n), false);
    if (!performer_) {
        std::vector<int> roots;
        for (int i = 0; i < n; ++i)
            if (tasks[i].after.empty() && tasks[i].edit.kind() != MagicEdit::Kind::look &&
                tasks[i].edit.kind() != MagicEdit::Kind::grade)
                roots.push_back(i);
        std::stable_sort(roots.begin(), roots.end(), [&](int a, int b) { return tasks[a].delay < tasks[b].delay; });
        for (std::size_t k = 0; k < roots.size() && k < 2; ++k) first[std::size_t(roots[k])] = true;
        for (std::size_t k = 0; k < agents_.size() && k < 2; ++k) agents_[k].speed = std::max(agents_[k].speed, 1.0);
    }

    // 8. Offsets.
    std::vector<double> offset(std::size_t(n), 0.0);
    std::map<Uuid, double> clipOffset;
    for (int i = 0; i < n; ++i) {
        const MagicEdit& e = tasks[i].edit;
        // All colour edits of one clip share a single offset, so their delays relative to each
        // other stay intact on the card.
        if (isColour(e)) {
            const Uuid id = e.clipIDs().front();
            auto it = clipOffset.find(id);
            if (it == clipOffset.end()) it = clipOffset.emplace(id, random.next() * 0.35).first;
            offset[i] = it->second;
        } else if (performer_ || first[i]) {
            offset[i] = 0;
        } else {
            // The power skews the offsets towards zero: a draw of 0.25 gives about 0.06 s, while
            // the largest stay below 0.45 s.
            offset[i] = std::pow(random.next(), 1.5) * 0.45;
        }
    }

    // 9–10. Placing tasks one by one, the earliest ready first.
    std::vector<double> free(agents_.size()), taskEnd(std::size_t(n), -1.0);
    std::vector<QPointF> pos(agents_.size(), spawn_);
    std::vector<bool> worked(agents_.size(), false);
    for (std::size_t a = 0; a < agents_.size(); ++a) free[a] = agents_[a].birth;
    std::vector<int> remaining(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) remaining[std::size_t(i)] = i;
    std::map<Uuid, double> cardEnd;
    slots_.clear();
    taskSlot_.assign(std::size_t(n), -1);
    double firstEnd = 0;

    while (!remaining.empty()) {
        int chosen = -1;
        std::size_t chosenAt = 0;
        double chosenReady = 0;
        for (std::size_t k = 0; k < remaining.size(); ++k) {
            const int i = remaining[k];
            const MagicTask& task = tasks[std::size_t(i)];
            bool ready = true;
            double latest = 0;
            for (int d : task.after) {
                // An index outside the plan counts as never finished, so a task that depends on
                // one stays unplaced, as do tasks that wait for each other in a circle.
                if (d < 0 || d >= n || taskEnd[std::size_t(d)] < 0) {
                    ready = false;
                    break;
                }
                latest = std::max(latest, taskEnd[std::size_t(d)]);
            }
            if (!ready) continue;
            double at = latest + (first[i] ? 0 : task.delay) + offset[i];
            if (isColour(task.edit)) {
                const Uuid id = task.edit.clipIDs().front();
                double b;
                // A colour edit can't begin before its card has had 0.18 s to come in. A clip
                // without a card reckons with the row that frees up first. When all rows are taken
                // that time is infinite, so any task with a finite time goes ahead of it.
                if (auto c = cards_.find(id); c != cards_.end()) b = c->second.appear;
                else b = rowFree.empty() ? 0 : *std::min_element(rowFree.begin(), rowFree.end());
                b += 0.18;
                at = std::max(at, b + task.delay);
            }
            // Only a strictly earlier task replaces the choice: ties go to the lowest index.
            if (chosen < 0 || at < chosenReady) {
                chosen = i;
                chosenAt = k;
                chosenReady = at;
            }
        }
        // Nothing left can become ready; what remains is reported as unplaced.
        if (chosen < 0) break;
        const MagicTask& task = tasks[std::size_t(chosen)];
        const bool colour = isColour(task.edit);
        const double ready = chosenReady;

        if (colour) {
            const Uuid id = task.edit.clipIDs().front();
            if (!cards_.contains(id)) {
                int row = 0;
                for (int r = 1; r < int(rowFree.size()); ++r)
                    if (rowFree[std::size_t(r)] < rowFree[std::size_t(row)]) row = r;
                Card card;
                card.clip = id;
                card.row = row;
                // Counts back from the edit so the card arrives just in time: an edit ready at 1.3
                // s with a delay of 0.1 s makes it appear at 1.02 s, or later if the row is still
                // occupied.
                card.appear = std::max(rowFree[std::size_t(row)], ready - 0.18 - task.delay);
                cards_.emplace(id, std::move(card));
                // Holds the row until the clip's last colour edit is placed and the real time it
                // frees up is known.
                rowFree[std::size_t(row)] = std::numeric_limits<double>::infinity();
            }
        }
        // Measured before the show has changed anything, and used here only for distances. The
        // slot gets no stored points, so they are measured again when asked for.
        const auto [grab, release] = computePoints(task.edit);

        // A factor on durations, so larger is slower. In a long plan it falls from 1.82 at the
        // start through about 0.87 at 1.6 s towards 0.72, so the work gathers speed.
        auto paceFactor = [&](double at) {
            if (first[std::size_t(chosen)]) return 1.0;
            if (performer_ || few_) return 0.85;
            return 1.1 * std::exp(-at / 0.8) + 0.72;
        };
        int agent = -1;
        double start = 0, travel = 0;
        for (std::size_t a = 0; a < agents_.size(); ++a) {
            const QPointF d = grab - pos[a];
            const double dist = std::hypot(d.x(), d.y());
            // At speed 1 and factor 1 a way of 1100 takes 0.5 s. Very short and very long ways are
            // held within 0.14 to 0.65 s; a NaN needs its own test because clamp would pass it
            // through.
            double tr = dist * paceFactor(free[a]) / (2200 * agents_[a].speed);
            tr = std::isnan(tr) ? 0.14 : std::clamp(tr, 0.14, 0.65);
            const double s = std::max(ready, free[a] + tr);
            // The earliest start wins. On a tie, within a millionth of a second, a cursor that has
            // already worked is preferred to a fresh one, which keeps idle cursors out of the
            // show.
            if (agent < 0 || s < start - 1e-6 || (std::abs(s - start) <= 1e-6 && worked[a] && !worked[std::size_t(agent)])) {
                agent = int(a);
                start = s;
                travel = tr;
            }
        }
        const double d1 = paceFactor(start);
        double d2 = 1;
        if (!performer_) {
            const double r = random.next();
            // Colour edits vary by only 15 % either way, other edits from 0.7 to 1.5 times their
            // length.
            d2 = (task.edit.kind() == MagicEdit::Kind::look || task.edit.kind() == MagicEdit::Kind::grade)
                     ? 0.85 + 0.3 * r
                     : 0.7 + 0.8 * r;
        }
        const double end = start + task.edit.performTime() * d1 * d2;
        if (first[std::size_t(chosen)]) firstEnd = std::max(firstEnd, end);

        // Travel is counted back from the start, so a cursor with time to spare leaves as late as
        // it can.
        Slot slot{task.edit, chosen, agent, start - travel, start, end, std::nullopt, std::nullopt, std::nullopt};
        const int index = int(slots_.size());
        slots_.push_back(std::move(slot));
        taskSlot_[std::size_t(chosen)] = index;
        agents_[std::size_t(agent)].jobs.push_back(index);

        free[std::size_t(agent)] = end + 0.03;
        // The next way is measured from where this edit lets go, not from where it began.
        pos[std::size_t(agent)] = release;
        worked[std::size_t(agent)] = true;
        taskEnd[std::size_t(chosen)] = end;
        remaining.erase(remaining.begin() + std::ptrdiff_t(chosenAt));

        if (colour) {
            const Uuid id = task.edit.clipIDs().front();
            Card& card = cards_.at(id);
            card.jobs.push_back(index);
            cardEnd[id] = std::max(cardEnd[id], end);
            if (--colourLeft[id] == 0) {
                // With the last edit ending at 3.0 s the card vanishes at 3.12 s, and the row
                // takes its next card from 3.30 s, so two cards don't overlap in one row.
                card.vanish = cardEnd[id] + 0.12;
                rowFree[std::size_t(card.row)] = card.vanish + 0.18;
            }
        }
    }
    unplaced_.assign(remaining.begin(), remaining.end());
    std::sort(unplaced_.begin(), unplaced_.end());

    // 11. The order of starts, the end of the work.
    order_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) order_[i] = int(i);
    // Slots were made in the order of choice, which need not be the order of starts, because a
    // cursor may arrive late. Equal starts keep the order of choice.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return slots_[a].start < slots_[b].start; });
    workEnd_ = 0.06;
    for (const Slot& s : slots_) workEnd_ = std::max(workEnd_, s.end + 0.06);

    // 12–13. Homing, and the end of the show.
    double latestGone = 0;
    for (Agent& a : agents_) {
        if (a.jobs.empty()) continue;
        // Brings the entrance to the moment of the first departure. The first job in the list is
        // also the earliest, since a cursor's next start always follows its last end.
        a.birth = slots_[std::size_t(a.jobs.front())].travelStart;
        if (performer_) {
            // A performer's cursor never flies home within the timetable, so the show ends right
            // after the work.
            a.home = a.gone = std::numeric_limits<double>::infinity();
        } else {
            a.home = slots_[std::size_t(a.jobs.back())].end + 0.08 + 0.12 * random.next();
            a.gone = a.home + 0.42;
            latestGone = std::max(latestGone, a.gone);
        }
    }
    showEnd_ = performer_ ? workEnd_ + 0.05 : std::max(workEnd_, latestGone) + 0.05;

    // 14. The backdrop's span.
    if (!cards_.empty()) {
        // Covers the cards from 0.15 s before the first appears to 0.3 s after the last vanishes.
        // Without cards the span keeps its default of zero length.
        double appear = std::numeric_limits<double>::infinity(), vanish = -appear;
        for (const auto& [id, card] : cards_) {
            appear = std::min(appear, card.appear);
            vanish = std::max(vanish, card.vanish);
        }
        backdropSpan_ = {appear - 0.15, vanish + 0.3};
    }

    // 15–16. Pace: a short show's tail is slowed to last 7 s of real time.
    quickEnd_ = std::min(firstEnd, showEnd_);
    if (performer_ || few_ || showEnd_ <= quickEnd_) pace_ = 1;
    else pace_ = std::max((kSlowedLength - quickEnd_) / (showEnd_ - quickEnd_), 1.0);

    // Cards in a fixed order: rows, then the clips' order in the result.
    cardOrder_.clear();
    for (const auto& [id, card] : cards_) cardOrder_.push_back(id);
    std::unordered_map<Uuid, std::size_t> clipIndex;
    if (cardOrder_.size() > 1) {
        clipIndex.reserve(finalProject_.clips.size());
        for (std::size_t i = 0; i < finalProject_.clips.size(); ++i) clipIndex.try_emplace(finalProject_.clips[i].id, i);
    }
    auto indexOf = [&](const Uuid& id) {
        auto it = clipIndex.find(id);
        // A clip that is gone from the result sorts after the others in its row.
        return it == clipIndex.end() ? std::numeric_limits<std::size_t>::max() : it->second;
    };
    std::stable_sort(cardOrder_.begin(), cardOrder_.end(), [&](const Uuid& a, const Uuid& b) {
        const Card& x = cards_.at(a);
        const Card& y = cards_.at(b);
        if (x.row != y.row) return x.row < y.row;
        return indexOf(a) < indexOf(b);
    });
}

}  // namespace qf::show
