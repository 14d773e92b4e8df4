#pragma once

// The two small capsule menus under an agent's prompt: which of the agent's
// models runs the request, and how much effort it spends. Both read and
// write the agent's stored choice, kept per agent in the defaults, so the
// choice holds across runs, popovers and launches.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "prompt/agent/agent_choices.h"
#include "magic/magic_agent.h"
#include "ui/look/controls.h"

class QMenu;

namespace qf {

class Defaults;

namespace ModelChips {
inline constexpr double kHeight = 24;
inline constexpr double kPadding = 9;
inline constexpr double kGap = 4;
// "Extra high" for "xhigh", otherwise the name with a capital initial.
QString effortLabel(const QString& effort);
// "Quickest" for "low", "Slowest" for "max", none for the rest.
QString effortBadge(const QString& effort);
// The effort kept when model `id` is picked: the current one when the model
// offers it (or is not among the options), else the model's default.
QString effortAfterPicking(const std::vector<AgentChoices::ModelOption>& options, const QString& id,
                           const QString& currentEffort);
QString modelHelp(MagicAgent::Kind kind);
QString effortHelp(MagicAgent::Kind kind);
}  // namespace ModelChips

// The capsule both chips draw: an optional symbol, the title and a chevron.
class ChipLabel : public HoverArea {
    Q_OBJECT
public:
    ChipLabel(std::optional<QString> symbol, QString title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    // The menu a click opens; built afresh each time.
    std::function<QMenu*()> makeMenu;
    // The menu while it is open, for tests.
    QMenu* openMenu() const { return menu_; }
    void popUp();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fit();
    std::optional<QString> symbol_;
    QString title_;
    QMenu* menu_ = nullptr;
};

// The model chip and the effort chip for one agent, side by side.
class ModelChipsRow : public QWidget {
    Q_OBJECT
public:
    // `home` stands for the user's home folder (Codex's model cache is under it).
    ModelChipsRow(MagicAgent::Kind kind, Defaults& defaults, QString home, QWidget* parent = nullptr);
    ChipLabel* modelChip() const { return model_; }
    ChipLabel* effortChip() const { return effort_; }
    // What the menus hold: model names with their blurbs, effort labels with
    // their badges; each with whether it carries the tick.
    struct Item {
        QString title;
        QString badge;
        bool checked = false;
    };
    std::vector<Item> modelItems() const;
    std::vector<Item> effortItems() const;
    void pickModel(const QString& id);
    void pickEffort(const QString& effort);
    // Rereads the stored choice.
    void refresh();

private:
    QMenu* buildMenu(const QString& title, const std::vector<Item>& items, const QStringList& values,
                     std::function<void(const QString&)> pick) const;

    MagicAgent::Kind kind_;
    Defaults& defaults_;
    QString home_;
    ChipLabel* model_;
    ChipLabel* effort_;
};

}  // namespace qf
