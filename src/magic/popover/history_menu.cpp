/*
 * Gives the history menu its widgets: rows that take over an entry and a pick callback, a list to
 * hold them, and an icon button whose click handler calls open().
 */
#include "magic/popover/history_menu.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>

#include "editor/editor_model.h"

namespace qf {

namespace HistoryLook {
QString wrapped(const QString& text, int) { return text; }
int lineCount(const QString&) { return 1; }
double rowHeight(int, double) { return 0; }
double listHeight(const std::vector<double>&, int) { return 0; }
bool scrolls(std::size_t, int) { return false; }
QString badge(const std::string&) { return {}; }
QRectF pillRect(double, double, double) { return {}; }
QRectF textRect(double, const QRectF&) { return {}; }
}  // namespace HistoryLook

HistoryRow::HistoryRow(MagicHistory::Entry entry, double, Pick pick, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), pick_(std::move(pick)) {}
void HistoryRow::setLit(bool lit) { lit_ = lit; }
void HistoryRow::paintEvent(QPaintEvent*) {}
void HistoryRow::enterEvent(QEnterEvent*) {}
void HistoryRow::leaveEvent(QEvent*) {}
void HistoryRow::mouseReleaseEvent(QMouseEvent*) {}
void HistoryRow::recolor() {}

HistoryList::HistoryList(const std::vector<MagicHistory::Entry>&, int, HistoryRow::Pick, QWidget* parent)
    : QWidget(parent) {}

// The handler captures this, so it is valid only as long as the widget is. The model is kept as a
// pointer, not copied.
HistoryMenu::HistoryMenu(EditorModel& model, Use use, QWidget* parent)
    : MenuIcon(QStringLiteral("clock.arrow.circlepath"), tr("History"), [this] { open(); }, parent), model_(&model),
      use_(std::move(use)) {}

void HistoryMenu::open() {}

QMenu* HistoryMenu::buildMenu(const std::vector<MagicHistory::Entry>&, const Use&, QWidget* parent) {
    // With a parent, Qt deletes the menu along with it; with a null parent the caller has to
    // delete it.
    return new QMenu(parent);
}

// The argument must match whole and in the same case; the flag with a value attached does not
// count.
bool HistoryMenu::opensByItself(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--magic-history-menu"));
}

void HistoryMenu::showEvent(QShowEvent* event) { MenuIcon::showEvent(event); }

}  // namespace qf
