#pragma once

// The ideas button of the Magic prompt area: a light bulb that pops up a menu
// of ready-made requests in titled sections. Picking one hands its request to
// the host, which replaces the typed text with it; nothing is sent.

#include <functional>
#include <vector>

#include <QPointer>
#include <QString>

#include "prompt/popover/menu_icon.h"

class QMenu;

namespace qf {

struct Idea {
    QString name{};    // the menu item's title, English (looked up when shown)
    QString symbol{};  // the item's icon
    QString prompt{};  // the request handed over, never translated
};

struct IdeaSection {
    QString title{};
    std::vector<Idea> ideas{};
};

namespace LocalIdeas {
// The Local tab's sections: "Improve" only once the project has an edit,
// then "Create" and "Sound".
std::vector<IdeaSection> sections(bool hasEdit);
}  // namespace LocalIdeas

class IdeasMenu : public MenuIcon {
    Q_OBJECT
public:
    using Use = std::function<void(const QString& prompt)>;

    IdeasMenu(std::vector<IdeaSection> sections, Use use, QWidget* parent = nullptr);

    // The host may change the sections while the button stays (an edit
    // appeared); the next press builds from them.
    void setSections(std::vector<IdeaSection> sections);

    // Builds a fresh menu and pops it up under the button.
    void open();
    // The menu while it is shown.
    QMenu* menu() const { return menu_; }

    // The menu for `sections`: a header per section, a separator between
    // sections, one item per idea whose action hands over its prompt.
    static QMenu* buildMenu(const std::vector<IdeaSection>& sections, const Use& use, QWidget* parent = nullptr);

private:
    std::vector<IdeaSection> sections_;
    Use use_;
    QPointer<QMenu> menu_;
};

}  // namespace qf
