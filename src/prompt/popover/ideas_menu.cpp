/*
 * Supplies the built-in request sections and turns a list of sections into a popup menu. The
 * button keeps its sections, open builds a menu from them on each call, and every item carries its
 * own copy of its request and of the callback. Changing the sections therefore affects the next
 * menu built, not one already on screen. Building a menu touches no state of the button, so it
 * also works without one.
 */
#include "prompt/popover/ideas_menu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "ui/look/theme.h"

namespace qf {

namespace LocalIdeas {

std::vector<IdeaSection> sections(bool hasEdit) {
    std::vector<IdeaSection> out;
    // Without an edit the list starts at "Create" and has two sections instead of three.
    if (hasEdit)
        out.push_back({QStringLiteral("Improve"),
                       {{QStringLiteral("Tighten it"), QStringLiteral("scissors"),
                         QStringLiteral("Make it shorter and faster.")},
                        {QStringLiteral("Cut to the beat"), QStringLiteral("metronome"),
                         QStringLiteral("Cut it to the beat of the music.")},
                        {QStringLiteral("One look"), QStringLiteral("camera.filters"),
                         QStringLiteral("Give every shot the Film print look.")},
                        {QStringLiteral("Clean it up"), QStringLiteral("sparkles"),
                         QStringLiteral("Take out repeats and weak shots, and trim long shots.")}}});
    out.push_back({QStringLiteral("Create"),
                   {{QStringLiteral("Quick cut"), QStringLiteral("wand.and.stars"),
                     QStringLiteral("Make a new quick cut of the best moments, to the beat.")},
                    {QStringLiteral("30-second highlight"), QStringLiteral("star"),
                     QStringLiteral("Make a fast 30 second highlight cut to the beat.")},
                    {QStringLiteral("Vertical reel"), QStringLiteral("iphone"),
                     QStringLiteral("Make a 20 second vertical video, fast.")},
                    {QStringLiteral("Timelapse"), QStringLiteral("timer"),
                     QStringLiteral("Speed every shot up 8x, over the music.")},
                    {QStringLiteral("Slow and calm"), QStringLiteral("tortoise"),
                     QStringLiteral("Make a calm 60 second cut.")}}});
    out.push_back({QStringLiteral("Sound"),
                   {{QStringLiteral("Even out levels"), QStringLiteral("slider.horizontal.3"),
                     QStringLiteral("Make all audio clips the same output level.")}}});
    return out;
}

}  // namespace LocalIdeas

namespace {

// The item's image, drawn in the menu's text colour; symbols we have no
// drawing of leave the item without one.
QIcon ideaIcon(const QString& symbol, const QColor& color) {
    const std::string name = symbol.toStdString();
    if (!SymbolIcon::names().count(name) && !LineIcon::names().count(name)) return {};
    constexpr int kSide = 16;
    // The pixmap is 32 by 32 device pixels, but with the ratio set to 2 the painter works in 16 by
    // 16 units, so the glyph's 14 by 14 rectangle leaves a margin of one unit on each side.
    const qreal scale = 2;
    QPixmap pixmap(QSize(kSide, kSide) * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Glyph::paint(p, symbol, QRectF(1, 1, kSide - 2, kSide - 2), color);
    // Painting ends before the icon copies the pixmap, which must not happen under an active
    // painter.
    p.end();
    return QIcon(pixmap);
}

}  // namespace

// The base receives the callback before sections_ and use_ are initialised, so it must not be
// invoked during the base's construction.
IdeasMenu::IdeasMenu(std::vector<IdeaSection> sections, Use use, QWidget* parent)
    : MenuIcon(QStringLiteral("lightbulb"), tr("Ideas"), [this] { open(); }, parent), sections_(std::move(sections)),
      use_(std::move(use)) {}

void IdeasMenu::setSections(std::vector<IdeaSection> sections) { sections_ = std::move(sections); }

void IdeasMenu::open() {
    // The QPointer reads as null once the old menu is destroyed, so close is called only on a menu
    // that still exists.
    if (menu_) menu_->close();
    menu_ = buildMenu(sections_, use_, this);
    MenuAnchor::popUp(menu_, this);
}

QMenu* IdeasMenu::buildMenu(const std::vector<IdeaSection>& sections, const Use& use, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Section headers are separators too. With collapsing on, Qt would merge the plain separator
    // with the header that follows it.
    menu->setSeparatorsCollapsible(false);
    const QColor iconColor = menu->palette().color(QPalette::Active, QPalette::WindowText);
    bool first = true;
    for (const auto& section : sections) {
        if (!first) menu->addSeparator();
        first = false;
        // Section titles are shown as given.
        menu->addSection(section.title);
        for (const auto& idea : section.ideas) {
            QAction* item = menu->addAction(tr(idea.name.toUtf8().constData()));
            item->setIcon(ideaIcon(idea.symbol, iconColor));
            item->setCheckable(false);
            // Copied because idea refers into the caller's list, which may be gone or replaced
            // when the item is triggered.
            const QString prompt = idea.prompt;
            QObject::connect(item, &QAction::triggered, menu, [use, prompt] {
                if (use) use(prompt);
            });
        }
    }
    return menu;
}

}  // namespace qf
