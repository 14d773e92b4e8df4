#pragma once

// The project tabs at the start of the toolbar row: capsules between a
// minimum and a maximum width, a "+" button after the last one and, when the
// tabs do not fit, an overflow button on the left listing the tabs left out.
// A click selects a tab, its "x" closes it, its context menu closes it or all
// the others. Every change goes through the workspace.
//
// The arithmetic (which tabs fit, how wide each is, the texts) lives in the
// static functions, tested without a display.

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "editor/editor_model.h"

class QMenu;

namespace qf {

class ShortcutStore;
class Workspace;
class TabItem;
class TabCircleButton;
class MoreTabsButton;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxTab = 190;
    static constexpr double kMinTab = 84;
    static constexpr double kSpacing = 2;
    static constexpr double kPlusWidth = 26;
    static constexpr double kHeight = 28;
    static constexpr double kStackSpacing = 4;

    // Indices of the tabs shown and of those left out, both in tab order. The
    // shown run ends with the active tab when the last ones would leave it out.
    struct Split {
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    static Split split(int tabCount, int activeIndex, double width);

    // One width per tab (their natural widths given, in order), then the "+"
    // button's: narrow tabs keep their width, the others share the rest evenly,
    // never narrower than the minimum nor wider than the maximum.
    static std::vector<double> widths(const std::vector<double>& naturalTabWidths, double plusWidth, double available);

    // "1 more tab" or "N more tabs".
    static QString moreTabsText(int hidden);
    // A left-out tab's entry in the overflow menu: its title, marked when unsaved.
    static QString overflowTitle(const QString& title, bool unsaved);
    // The tooltips of a tab's "x" and of the "+" button, naming their keys.
    static QString closeTooltip(const ShortcutStore& keys);
    static QString newTabTooltip(const ShortcutStore& keys);

    // A tab's "x": none on a lone blank tab; otherwise always shown on the
    // active tab among several, else only while the pointer is over the tab.
    struct CloseButton {
        bool present;
        bool alwaysShown;
    };
    static CloseButton closeButton(bool single, bool blank, bool active);

    TabStrip(Workspace& workspace, ShortcutStore& keys, QWidget* parent = nullptr);

    // The shown tabs in order, the "+" button, and the overflow button (none
    // while every tab fits).
    std::vector<TabItem*> items() const;
    QWidget* newTabButton() const;
    QWidget* moreButton() const;
    // The overflow menu as the overflow button pops it up.
    QMenu* makeOverflowMenu(QWidget* parent) const;

    // Rereads the tabs and lays them out again.
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutItems();

    Workspace& workspace_;
    ShortcutStore& keys_;
    std::map<EditorModel*, TabItem*> items_;
    std::vector<TabItem*> shown_;
    std::vector<QPointer<EditorModel>> hidden_;
    TabCircleButton* plus_ = nullptr;
    MoreTabsButton* more_ = nullptr;
    bool refreshQueued_ = false;
};

// One tab: its title, a dot while it holds unsaved work, and its "x".
class TabItem : public HoverArea {
    Q_OBJECT
public:
    TabItem(EditorModel& model, Workspace& workspace, ShortcutStore& keys, QWidget* parent);
    EditorModel* model() const { return model_; }
    void setState(bool active, bool single);
    bool isActive() const { return active_; }
    bool isSingle() const { return single_; }
    // The width the tab asks for: its title and marks, margins included.
    double naturalWidth() const;
    // The "x", when the tab has one (it may be hidden until hovered).
    QWidget* closeButton() const;
    void setCloseTooltip(const QString& text);
    // "Close Tab", and "Close Other Tabs" beside other tabs.
    QMenu* makeContextMenu(QWidget* parent);
    // The fill behind the tab, transparent when there is none.
    QColor fill() const;
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void hoverChanged() override;
    void hoverLevelChanged() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeClose();
    QPointer<EditorModel> model_;
    Workspace& workspace_;
    TabCircleButton* close_ = nullptr;
    bool active_ = false;
    bool single_ = false;
    // What the tab was last asked to paint: active, single, title, unsaved, with an "x".
    using Drawn = std::tuple<bool, bool, QString, bool, bool>;
    std::optional<Drawn> drawn_;
};

}  // namespace qf
