#pragma once

// One track's header at the left of its timeline row: the short name (with a
// mark when the track ducks under another), the switches (hide and lock for
// video; mute, solo and lock for audio), and for audio the level pill and a
// thin meter. Its context menu sets ducking, adds tracks and deletes the
// track. Every switch and menu item is one undo step; the pill edits live
// and commits once when its gesture ends.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/track.h"

class QMenu;

namespace qf {

class EditorModel;
class GainPill;
class LevelMeter;
struct Project;

// ---- pure logic --------------------------------------------------------------------------------

namespace TrackHeaderLogic {
// Drawn faint: locked, or (audio) not heard, or (video) hidden.
bool dimmed(const Project& project, const Track& track);

// One entry of the "Duck Under" submenu, in menu order.
struct DuckItem {
    enum class Kind { none, target, amount, divider };
    Kind kind = Kind::divider;
    QString label;  // English; looked up when shown
    bool on = false;
    std::optional<Uuid> target;   // for `target`
    std::optional<double> amount; // for `amount`
};
inline constexpr double kDuckAmounts[] = {-6, -12, -18, -24};
std::vector<DuckItem> duckItems(const Project& project, const Track& track);
}  // namespace TrackHeaderLogic

// ---- keys ---------------------------------------------------------------------------------------

// The 20-point square symbol switch of track and caption headers.
class MiniKey : public HoverArea {
    Q_OBJECT
public:
    static constexpr int kSide = 20;
    MiniKey(QString symbol, bool on, QString help, std::function<void()> action, QWidget* parent = nullptr);
    void set(QString symbol, bool on, QString help);
    const QString& symbol() const { return symbol_; }
    bool isOn() const { return on_; }
    QColor fillColor() const;
    QColor contentColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString symbol_;
    bool on_;
    std::function<void()> action_;
};

// The 20-point square letter switch (mute "M", solo "S"). An invalid
// `color` fills it with the text colour of the look in force, the letter
// then drawn in the colour made to read on it.
class LetterToggle : public HoverArea {
    Q_OBJECT
public:
    static constexpr int kSide = 20;
    LetterToggle(QString letter, bool on, QColor color, QString help, std::function<void()> action,
                 QWidget* parent = nullptr);
    void setOn(bool on);
    const QString& letter() const { return letter_; }
    bool isOn() const { return on_; }
    QColor fillColor() const;
    QColor contentColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString letter_;
    bool on_;
    QColor color_;
    std::function<void()> action_;
};

// ---- the header -------------------------------------------------------------------------------

class TrackHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 176;

    TrackHeader(EditorModel& model, const Track& track, QString label, bool canDelete, QWidget* parent = nullptr);

    // Shows the track as it now stands in the project.
    void setTrack(const Track& track, QString label, bool canDelete);

    const Track& track() const { return track_; }
    const QString& label() const { return label_; }
    bool canDelete() const { return canDelete_; }
    bool isDimmed() const;
    // The keys in row order (hide or mute, solo, lock).
    MiniKey* hideKey() const { return hide_; }
    LetterToggle* muteKey() const { return mute_; }
    LetterToggle* soloKey() const { return solo_; }
    MiniKey* lockKey() const { return lock_; }
    GainPill* gainPill() const { return pill_; }
    LevelMeter* meter() const { return meter_; }
    // The context menu, made fresh from the project (the caller owns it).
    QMenu* makeMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class NameBlock;
    // One undo step changing this header's track.
    void change(const std::function<void(Track&)>& edit);
    void refresh();

    EditorModel& model_;
    Track track_;
    QString label_;
    bool canDelete_;
    // Whether the name was last drawn faint (another track soloed, say).
    bool shownDimmed_ = false;
    NameBlock* name_ = nullptr;
    MiniKey* hide_ = nullptr;
    LetterToggle* mute_ = nullptr;
    LetterToggle* solo_ = nullptr;
    MiniKey* lock_ = nullptr;
    GainPill* pill_ = nullptr;
    LevelMeter* meter_ = nullptr;
};

}  // namespace qf
