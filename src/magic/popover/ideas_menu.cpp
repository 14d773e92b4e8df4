/*
 * Holds the idea sections and the use callback behind a lightbulb icon whose press function calls
 * open(); buildMenu returns a new QMenu owned by the parent it is given.
 */
#include "magic/popover/ideas_menu.h"

#include <QMenu>

namespace qf {

namespace LocalIdeas {
std::vector<IdeaSection> sections(bool) { return {}; }
}  // namespace LocalIdeas

// The lambda captures this before sections_ and use_ exist, which works because the MenuIcon
// constructor stores it without calling it.
IdeasMenu::IdeasMenu(std::vector<IdeaSection> sections, Use use, QWidget* parent)
    : MenuIcon(QStringLiteral("lightbulb"), tr("Ideas"), [this] { open(); }, parent), sections_(std::move(sections)),
      use_(std::move(use)) {}

void IdeasMenu::setSections(std::vector<IdeaSection> sections) { sections_ = std::move(sections); }

void IdeasMenu::open() {}

QMenu* IdeasMenu::buildMenu(const std::vector<IdeaSection>&, const Use&, QWidget* parent) { return new QMenu(parent); }

}  // namespace qf
