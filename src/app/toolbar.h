#pragma once

// The main toolbar row's width rule. A live resize reports widths many times
// a second: the row follows narrowing (to its floor) and small growth at once,
// and takes its exact width once the resize has rested for a moment.

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"

class QHBoxLayout;
class QTimer;

namespace qf {

class EditorModel;
class ExportProgressPill;
class MagicButton;
class ShortcutStore;
class TabStrip;
class Workspace;

namespace Toolbar {

inline constexpr double kInitialWidth = 1376;  // the default window width less the margin
inline constexpr double kMargin = 104;
inline constexpr double kFloor = 560;
inline constexpr double kSmallGrowth = 40;
inline constexpr int kSettleMs = 120;

// What a new editor-area width does to the row: its width now, and the width
// a settle step sets after the pause (it then re-lays out the toolbar).
// None when nothing changes and nothing is pending.
struct Fit {
    double now;
    double settled;
};
std::optional<Fit> fit(double areaWidth, double barWidth, bool settlePending);
// The row's own width in an editor area `areaWidth` wide: the area less the
// margin, never below the floor.
double exactWidth(double areaWidth);

// "Export (Ctrl+E)": the Export button's tooltip with its current key.
QString exportTooltip(const ShortcutStore& keys);

}  // namespace Toolbar

// The toolbar row: the project tabs, the export progress, the Magic button
// and the Export button, exactly `barWidth` wide.
class MainToolbar : public QWidget {
    Q_OBJECT
public:
    MainToolbar(Workspace& workspace, ShortcutStore& keys, MagicButton* magic, QWidget* parent = nullptr);

    double barWidth() const { return barWidth_; }
    bool settlePending() const;
    // The editor area's width changed: the row follows (see Toolbar::fit).
    void fitBar(double areaWidth);
    // The width before anything is on screen: the row takes it at once, as
    // there is no row drawn yet to squeeze and no resize to wait out.
    void takeWidth(double areaWidth);
    // Times the row has been laid out again after settling.
    int relayouts() const { return relayouts_; }

    // Shows or hides the Magic button.
    void setMagicEnabled(bool enabled);
    bool magicEnabled() const { return magicEnabled_; }
    // The shown tab's export progress.
    ExportProgressPill& exportPill() const { return *pill_; }
    // Follows the shown tab.
    void setModel(EditorModel* model);

    TabStrip& tabs() const { return *tabs_; }
    QWidget* exportButton() const { return export_; }
    MagicButton* magicButton() const { return magic_; }
    // The widgets of the row, left to right.
    QHBoxLayout* row() const { return row_; }

signals:
    void barWidthChanged();

private:
    void setBarWidth(double width);
    void layOutToolbar();

    ShortcutStore& keys_;
    QPointer<EditorModel> model_;
    TabStrip* tabs_;
    MagicButton* magic_;
    QWidget* magicGap_;
    ExportProgressPill* pill_;
    PillButton* export_;
    QHBoxLayout* row_;
    QTimer* settle_;
    double barWidth_ = Toolbar::kInitialWidth;
    double settleTo_ = Toolbar::kInitialWidth;
    bool magicEnabled_ = true;
    int relayouts_ = 0;
};

}  // namespace qf
