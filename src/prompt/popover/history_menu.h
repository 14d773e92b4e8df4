#pragma once

// The history button of the Magic prompt area: a clock that pops up the
// project's sent requests, newest first, as two-line rows with a badge naming
// the tab each was sent from. Clicking a row closes the menu and hands the
// request's full text to the host, which replaces the typed text with it.

#include <functional>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "editor/scheduler.h"
#include "prompt/popover/menu_icon.h"
#include "model/magic_history.h"

class QLabel;
class QMenu;
class QScrollArea;
class QScrollBar;

namespace qf {

class EditorModel;

// The arithmetic of the list, apart from the widgets.
namespace HistoryLook {
inline constexpr double kListWidth = 330;
inline constexpr int kVisibleRows = 8;
inline constexpr int kWrapWidth = 34;
inline constexpr double kRowPadding = 8;  // 4 above and below the text
inline constexpr double kSideInset = 14;
inline constexpr double kPillHeight = 18;
inline constexpr double kPillPadding = 14;
inline constexpr double kTextGap = 22;  // from the text's right edge past the pill's left edge
inline constexpr double kOpenDelay = 1.2;

// The text wrapped to at most two lines of `width` characters (grapheme
// clusters); a second line that leaves words out ends in "…" within the width.
// A first word longer than the width is cut, without "…".
QString wrapped(const QString& text, int width);
// The number of non-empty lines.
int lineCount(const QString& wrappedText);
// ceil(line height × lines) + 8.
double rowHeight(int lines, double lineHeight);
// The height of the first `rows` rows (all, when there are fewer).
double listHeight(const std::vector<double>& rowHeights, int rows);
// A vertical scroller shows only when there are more rows than fit.
bool scrolls(std::size_t entries, int rows);
// "Claude", "ChatGPT" or "Local" for a tab's raw name, empty for any other.
QString badge(const std::string& tab);
// The pill behind the badge in a row `width` wide and `height` high, for a
// badge text `badgeWidth` wide.
QRectF pillRect(double width, double height, double badgeWidth);
// The text's frame beside that pill.
QRectF textRect(double height, const QRectF& pill);
}  // namespace HistoryLook

// One request: its wrapped text and its tab's badge; lit under the pointer.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<void(const QString& text)>;
    HistoryRow(MagicHistory::Entry entry, double width, Pick pick, QWidget* parent = nullptr);

    const MagicHistory::Entry& entry() const { return entry_; }
    bool lit() const { return lit_; }
    void setLit(bool lit);
    QLabel* textLabel() const { return text_; }
    QLabel* badgeLabel() const { return badge_; }
    QWidget* pill() const { return pill_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void recolor();
    MagicHistory::Entry entry_;
    Pick pick_;
    QLabel* text_ = nullptr;
    QLabel* badge_ = nullptr;
    QWidget* pill_ = nullptr;
    bool lit_ = false;
};

// The rows stacked from the top in a scroll area as tall as the first
// `rows` rows.
class HistoryList : public QWidget {
    Q_OBJECT
public:
    HistoryList(const std::vector<MagicHistory::Entry>& entries, int rows, HistoryRow::Pick pick,
                QWidget* parent = nullptr);
    QScrollArea* scroll() const { return scroll_; }
    // The overlay scroller, only when there are more rows than show.
    QScrollBar* scroller() const;
    const std::vector<HistoryRow*>& rows() const { return rows_; }

private:
    QScrollArea* scroll_ = nullptr;
    std::vector<HistoryRow*> rows_;
};

class HistoryMenu : public MenuIcon {
    Q_OBJECT
public:
    using Use = std::function<void(const QString& text)>;

    HistoryMenu(EditorModel& model, Use use, QWidget* parent = nullptr);

    // Builds a fresh menu from the history now and pops it up under the button.
    void open();
    // The menu while it is shown.
    QMenu* menu() const { return menu_; }

    // The menu for `entries`: the "History" header, then the list, or the
    // greyed line "Prompts you send show up here." when there are none.
    static QMenu* buildMenu(const std::vector<MagicHistory::Entry>& entries, const Use& use,
                            QWidget* parent = nullptr);

    // Whether the process was started with "--magic-history-menu".
    static bool opensByItself(const QStringList& arguments);
    // Tests switch the developer flag on without the command line.
    void setOpensByItself(bool on) { opensByItself_ = on; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<EditorModel> model_;
    Use use_;
    QPointer<QMenu> menu_;
    bool opensByItself_ = false;
    Scheduler::TimerHandle delayedOpen_;
};

}  // namespace qf
