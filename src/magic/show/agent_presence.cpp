/*
 * Keeps one parked cursor per agent name and draws them all in a single child widget over the
 * window. park() stores or renews an entry, attaches the view and starts a timer of 30 steps a
 * second; each tick() drops old entries, works out positions and opacity and asks for a repaint,
 * and PresenceView paints just what the last step stored. take() removes an entry and returns its
 * resting point. Host and view are QPointers, so when the window is destroyed they turn null and
 * tick() does nothing.
 */
#include "magic/show/agent_presence.h"

#include <cmath>
#include <functional>

#include <QFontMetricsF>
#include <QPainter>

#include "magic/show/show_math.h"
#include "magic/show/show_player.h"

namespace qf {

namespace {

// Used both to measure the tag in park() and to draw it, so the text fits the width worked out
// there.
QFont tagFont() {
    QFont f;
    f.setPixelSize(10);
    f.setWeight(QFont::DemiBold);
    return f;
}

class PresenceView final : public QWidget {
public:
    PresenceView(QWidget* host, const AgentPresence& presence) : QWidget(host), presence_(presence) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName("agentPresence");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (const auto& [name, parked] : presence_.parked()) {
            p.setOpacity(parked.opacity);
            // tagPosition is the tag's centre. With the offsets in tick(), its left edge sits 10
            // points right of the cursor's corner and its top 18 below, however long the name is.
            const QRectF tag(parked.tagPosition.x() - parked.tagWidth / 2, parked.tagPosition.y() - 8, parked.tagWidth,
                             16);
            p.setPen(Qt::NoPen);
            p.setBrush(parked.tag);
            p.drawRoundedRect(tag, 4, 4);
            p.setPen(Qt::white);
            p.setFont(tagFont());
            p.drawText(tag.adjusted(0, 1.5, 0, 0), Qt::AlignCenter, name);
            if (!parked.cursor.isNull()) p.drawImage(QRectF(parked.cursorPosition, QSizeF(18, 24)), parked.cursor);
        }
    }

private:
    const AgentPresence& presence_;
};

}  // namespace

AgentPresence& AgentPresence::shared() {
    static AgentPresence presence;
    return presence;
}

void AgentPresence::attach(QWidget* window) {
    // Destroying the old window also destroys the view, its child, so view_ is null then and a new
    // one is made.
    if (view_ && host_ == window) return;
    if (view_) view_->deleteLater();
    host_ = window;
    view_ = new PresenceView(window, *this);
    view_->setGeometry(window->rect());
    view_->raise();
    view_->show();
}

void AgentPresence::park(const QString& name, const QColor& color, QPointF at, QWidget* window, Scheduler& scheduler) {
    if (!window) return;
    // The running timer belongs to the other scheduler; dropping it lets the end of this method
    // start one on the new clock.
    if (scheduler_ != &scheduler) timer_.reset();
    scheduler_ = &scheduler;
    attach(window);
    Parked entry;
    // A re-park reuses the whole entry, so the colour passed in matters only for a name that isn't
    // parked.
    if (auto it = parked_.find(name); it != parked_.end()) {
        entry = it->second;
        parked_.erase(it);
    } else {
        const double scale = window->devicePixelRatioF();
        entry.cursor = show::ShowPlayer::cursorImage(color, scale);
        entry.tag = QColor::fromRgbF(float(color.redF() * 0.82), float(color.greenF() * 0.82),
                                     float(color.blueF() * 0.82), 1.0f);
        entry.name = name;
        // Rounded up, with 6 points of margin at each side: a name 40.3 wide gives a tag of 53.
        entry.tagWidth = std::ceil(QFontMetricsF(tagFont()).horizontalAdvance(name)) + 12;
        entry.made = ++makings_;
    }
    entry.at = at;
    entry.since = scheduler.mediaTime();
    parked_[name] = entry;
    // Fills in the positions and opacity before the first paint; otherwise a new tag would start
    // at the window's corner.
    tick();
    if (!timer_) timer_ = scheduler.every(1.0 / 30, [this] { tick(); });
}

std::optional<QPointF> AgentPresence::take(const QString& name) {
    auto it = parked_.find(name);
    if (it == parked_.end()) return std::nullopt;
    const QPointF at = it->second.at;
    parked_.erase(it);
    // Clears the cursor from the screen now; the timer stops at its next step if no entries are
    // left.
    if (view_) view_->update();
    return at;
}

void AgentPresence::tick() {
    if (!host_ || !view_ || !scheduler_) return;
    // The view is in no layout, so each step makes it follow the window's size.
    if (view_->geometry() != host_->rect()) view_->setGeometry(host_->rect());
    const double now = scheduler_->mediaTime();
    for (auto it = parked_.begin(); it != parked_.end();) {
        Parked& p = it->second;
        const double age = now - p.since;
        if (age > 12.5) {
            it = parked_.erase(it);
            continue;
        }
        // Different names bob out of step.
        const double r = double(int(qHash(it->first) % 13) - 6);
        // r is a whole number from -6 to 6, used as a phase in radians. The cursor moves 2 points
        // up and down, about once every 2.9 seconds.
        const double bob = 2 * std::sin(2.2 * now + r);
        p.cursorPosition = QPointF(p.at.x(), p.at.y() + bob);
        p.tagPosition = QPointF(p.at.x() + 10 + p.tagWidth / 2, p.at.y() + 26 + bob);
        p.opacity = show::parkedOpacity(age);
        ++it;
    }
    view_->update();
    if (parked_.empty() && timer_) {
        // This step may be the timer's own: it goes on the next turn.
        auto old = std::make_shared<Scheduler::TimerHandle>(std::move(timer_));
        // The lambda keeps the handle alive until the scheduler runs it, so the timer isn't
        // destroyed inside its own callback. timer_ is empty by then, and the next park starts a
        // new one.
        scheduler_->post(0, [old] {});
    }
}

void AgentPresence::reset() {
    parked_.clear();
    timer_.reset();
    if (view_) view_->deleteLater();
    view_ = nullptr;
    host_ = nullptr;
    scheduler_ = nullptr;
}

}  // namespace qf
