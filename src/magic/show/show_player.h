#pragma once

// The Magic show: a plan played into the editor window. Agent cursors fly in
// from the Magic button, perform each edit on the timeline while the clips
// visibly move, trim, split and change colour, colour cards slide over the
// inspector, the viewer flicks through the cut, and the cursors fly home;
// then the whole change is committed as one undo step (or discarded when the
// user stops it).
//
// Every frame rebuilds the project from the plan's base with each started
// edit applied, in the plan's task order, and hands it to the editor as the
// one live edit of the show. The clock, the frames and every delay run on
// the editor's Scheduler, so a manual clock steps a show exactly.
//
// What it draws is a retained scene: records of positions, opacities,
// scales, strings and images made once before the first frame, changed by
// each frame and painted by one click-through widget over the window.

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "editor/scheduler.h"
#include "magic/core/magic_plan.h"
#include "magic/magic_marks.h"
#include "magic/magic_show.h"

namespace qf {

class EditorModel;
class MagicCanvas;

namespace show {

// The records one agent's cursor is drawn from.
struct CursorRecord {
    bool hidden = true;
    QPointF position;  // the arrow image's top-left corner
    double opacity = 0;
    double scale = 1;
};
struct TagRecord {
    bool hidden = true;
    QPointF position;  // the tag's centre
    double width = 0;
    QString text;
    double opacity = 0;
};
struct GhostRecord {
    bool hidden = true;
    QRectF frame;
    double opacity = 0;
    QImage image;                 // the placed asset's poster, or none
    std::optional<QColor> background;
};
struct MenuRecord {
    bool hidden = true;
    QPointF position;  // its top-left corner
    double opacity = 0;
    double scale = 1;
    double highlight = 0;
};

// A slider row of a colour card.
struct KnobRecord {
    double value = 0;
    QString text;
    bool lit = false;  // the value text in the main text colour
};
struct CardRecord {
    QPointF position;  // the card's centre
    double scale = 1;
    double opacity = 0;
    QString name;
    QString chipText;
    bool chipLit = false;        // chip text in the main text colour
    double chipBorder = 0.08;    // white alpha of the chip's border
    std::map<MagicGradeKey, KnobRecord> knobs;
};
struct BackdropRecord {
    double opacity = 0;
    QRectF frame;
    QString count;
};

// The theme colours the show paints with; the application installs the
// current theme's (the show sits below the interface's own look).
struct Palette {
    QColor panel{0x1c, 0x1c, 0x1e}, text{0xf2, 0xf2, 0xf2}, textDim{0xa0, 0xa0, 0xa5},
        textFaint{0x6e, 0x6e, 0x73};
    static Palette current();
    static void setSource(std::function<Palette()> source);
};

// Where the show draws. Points and rectangles are in the editor window's
// coordinates, top-left and y downwards.
class ShowPlayer final : public QObject, public MagicShow {
    Q_OBJECT
public:
    struct Slot {
        MagicEdit edit;
        int task = 0;   // index of the task in the plan
        int agent = 0;
        double travelStart = 0, start = 0, end = 0;
        std::optional<QPointF> grab, release, hover;
    };
    struct Agent {
        QColor color;
        std::vector<int> jobs;
        QString label;
        double birth = 0, angle = 0, speed = 1, home = 0, gone = 0;
        CursorRecord cursor;
        TagRecord tag;
        GhostRecord ghost;
        MenuRecord menu;
    };
    struct Card {
        Uuid clip;
        int row = 0;
        std::vector<int> jobs;
        std::optional<QRectF> frame;
        double appear = 0, vanish = 0;
        CardRecord record;
    };

    // How long a slowed show lasts at least, in seconds of real time.
    static constexpr double kSlowedLength = 7;
    // The longest a show's work plays, in seconds of real time: what is not
    // done by then lands at once and the cursors go, as after a click, so
    // whatever waits behind a show (a very long title, a long plan) waits a
    // few seconds at most.
    static constexpr double kLongestPerformance = 2.5;  // an outside app's edits
    static constexpr double kLongestShow = 12;          // a plan of a Magic run
    static inline const QStringList kMenuItems{"Dissolve", "Dip to Black", "Wipe"};

    ShowPlayer(EditorModel& model, const MagicPlan& plan, MagicCanvas& canvas, std::optional<QPointF> click,
               std::optional<Performer> performer);
    ~ShowPlayer() override;

    // Starts the show: opens its live edit, lays out the timetable and the
    // scene, and draws the first frame.
    void begin();
    void setOnFinish(std::function<void()> onFinish) { onFinish_ = std::move(onFinish); }

    bool hasPerformer() const override { return performer_.has_value(); }
    void abort() override;
    void complete() override;
    void holdStill() override;

    // The show's clock: real seconds since the start (four times as fast for
    // a performer), slowed after the quick part, plus what was skipped.
    double now() const;
    // One frame at the show time now.
    void step();

    // ---- the timetable (read by tests and the bench) ----
    const MagicPlan& plan() const { return plan_; }
    const std::vector<Slot>& showSlots() const { return slots_; }
    const std::vector<int>& order() const { return order_; }
    const std::vector<Agent>& agents() const { return agents_; }
    const std::map<Uuid, Card>& cards() const { return cards_; }
    const std::vector<Uuid>& cardOrder() const { return cardOrder_; }
    double workEnd() const { return workEnd_; }
    double showEnd() const { return showEnd_; }
    double quickEnd() const { return quickEnd_; }
    double pace() const { return pace_; }
    bool few() const { return few_; }
    std::pair<double, double> backdropSpan() const { return backdropSpan_; }
    const BackdropRecord& backdrop() const { return backdrop_; }
    QSizeF cardSize() const { return cardSize_; }
    int cardSlots() const { return cardSlots_; }
    QPointF spawn() const { return spawn_; }
    bool done() const { return done_; }
    int frames() const { return frames_; }
    const Project& finalProject() const { return finalProject_; }
    QWidget* overlay() const { return overlay_; }
    // Tasks the timetable could not place; applied at the commit.
    const std::vector<int>& unplaced() const { return unplaced_; }

    // ---- the frame's parts, each for a show time ----
    Project frameProject(double t) const;
    MagicMarks marks(double t) const;
    void flashViewer(double t);
    void drawAgents(double t);
    void drawCards(double t);
    void drawBackdrop(double t);

    // ---- geometry, in window coordinates ----
    std::optional<Clip> clip(const Uuid& id) const;
    std::optional<QRectF> clipRect(const Clip& clip) const;
    std::optional<QRectF> finalRect(const Uuid& id) const;
    QRectF tileRect(const std::optional<Uuid>& asset) const;
    QRectF inspectorRect() const;
    QPointF spawnPoint() const;
    std::pair<QPointF, QPointF> computePoints(const MagicEdit& edit);
    std::pair<QPointF, QPointF> points(int slot, bool cache);
    QPointF hoverPoint(int slot, const Agent& agent);

    // The cursor arrow in a colour at a pixel scale.
    static QImage cursorImage(const QColor& color, double scale);
    // The look's name as a card shows it: a built-in look's own, a .cube
    // file's name without its extension, "None" for no look.
    static QString lookName(const std::optional<std::string>& look);

    // Paints the scene (the overlay's paint event, and pictures in tests).
    void paint(QPainter& p) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    // Jumps the clock to the end of the work; the cursors leave at once.
    void jumpToWorkEnd();
    void buildOverlay();
    void startShow();
    void finish();
    void closeOverlay();
    void tearDown();
    QRectF canvasRect() const;
    double windowX(double time) const;
    QSizeF windowSize() const;
    QRectF cardFrame(Card& card);
    void drawValue(Card& card, MagicGradeKey key, double v, bool lit);
    void drawCardContents(Card& card, double t);

    EditorModel& model_;
    QPointer<QObject> modelGuard_;
    MagicPlan plan_;
    QPointer<QWidget> window_;
    MagicCanvas& canvas_;
    std::optional<QPointF> click_;
    std::optional<Performer> performer_;
    std::function<void()> onFinish_;

    std::vector<Slot> slots_;
    std::vector<int> order_;
    std::vector<int> taskSlot_;   // slot of each task, −1 when unplaced
    std::vector<int> unplaced_;
    std::vector<Agent> agents_;
    std::map<Uuid, Card> cards_;
    std::vector<Uuid> cardOrder_;  // card rows, then clip order
    Project finalProject_;
    // Each clip as it first exists during the plan. A clip of the base that the
    // first task leaves as it is isn't copied here: it is read from the plan's
    // base, unless it is among `goneAfterFirst_` (sorted: base clips the first
    // task took away).
    std::map<Uuid, Clip> staged_;
    std::vector<Uuid> goneAfterFirst_;
    bool stagedFromBase_ = false;
    QSizeF cardSize_{290, 106};
    int cardSlots_ = 4;
    BackdropRecord backdrop_;
    std::pair<double, double> backdropSpan_{0, 0};
    double pace_ = 1, quickEnd_ = 0, workEnd_ = 0, showEnd_ = 0;
    double startPPS_ = 1;
    std::optional<double> heldSince_;  // on the model's clock, while a quit question holds the show
    bool few_ = false;
    QPointF spawn_;

    double t0_ = 0, skip_ = 0;
    bool done_ = false;
    bool cut_ = false;  // the work ran past its longest and was cut short
    bool started_ = false;
    double lastFlash_ = 0.7;
    int flashIndex_ = -1;
    int frames_ = 0;
    double longestFrame_ = 0, lastFrame_ = 0;
    QRectF overlayFrame_;
    QPointer<QWidget> overlay_;
    Scheduler::TimerHandle link_, unseen_;
    std::map<QRgb, QImage> cursorImages_;
    // What frameProject built on: each task's standing at the last frame,
    // and the project after the first so many tasks, for those that still
    // stand the same.
    struct Built {
        std::vector<signed char> state;
        std::vector<std::pair<std::size_t, Project>> kept;
    };
    mutable Built built_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes the show of a plan (without a performer) the current one and begins
// it; none when the plan is refused or another show plays. `onFinish` runs
// 0.35 s after it ended.
ShowPlayer* startShow(EditorModel& model, const MagicPlan& plan, MagicCanvas& canvas, std::optional<QPointF> click,
                      std::function<void()> onFinish);

// The developer switches: "--magic" writes the show's and the local run's
// lines on standard error, "--magic-undo" undoes a finished show once and
// reports the counts, "--magic-local" writes the local run's shot counts,
// "--magic-stop SECONDS" stops a local run that long after its start and
// reports what was left, "--magic-lock-test" judges ten typical events
// shortly after a local run put up its overlay.
namespace Flags {
bool magic();
bool magicUndo();
bool magicLocal();
bool magicLockTest();
// The seconds after "--magic-stop" (its first occurrence); none without the
// flag or when the next argument is not a decimal number.
std::optional<double> magicStop();
// Replaces the process arguments the switches are read from (tests).
void setArgumentsForTesting(std::optional<QStringList> arguments);
}  // namespace Flags

}  // namespace show
}  // namespace qf
