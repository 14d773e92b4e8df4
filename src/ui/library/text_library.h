#pragma once

// The titles library: the left column on the text page. Four title cards add
// a title at the playhead; the captions buttons make or remove captions and
// open the caption style; the title clips on the timeline are listed by
// start, a click selecting one and moving the playhead into it.

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ui/look/controls.h"
#include "ui/library/library_cells.h"
#include "editor/editor_model.h"

class QScrollArea;
class QVBoxLayout;

namespace qf::library {

// The text page's tint in the look in force.
QColor textTint();

class TitleCard : public ClickArea {
    Q_OBJECT
public:
    TitleCard(EditorModel::TitlePreset preset, std::function<void()> action, QWidget* parent = nullptr);
    EditorModel::TitlePreset preset() const { return preset_; }
    QSize sizeHint() const override { return {220, 68}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorModel::TitlePreset preset_;
};

class TitleRow : public ClickArea {
    Q_OBJECT
public:
    TitleRow(const Clip& clip, bool on, std::function<void()> action, QWidget* parent = nullptr);
    const Clip& clip() const { return clip_; }
    bool on() const { return on_; }
    QSize sizeHint() const override { return {220, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Clip clip_;
    bool on_;
};

class PanelButton : public ClickArea {
    Q_OBJECT
public:
    PanelButton(QString title, QString symbol, std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QSize sizeHint() const override { return {220, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString symbol_;
};

class TextLibrary : public QWidget {
    Q_OBJECT
public:
    explicit TextLibrary(QWidget* parent = nullptr);
    void setModel(EditorModel* model);
    EditorModel* model() const { return model_; }

    // What is on screen, for tests.
    std::vector<TitleCard*> cards() const { return cards_; }
    std::vector<TitleRow*> rows() const { return rows_; }
    PanelButton* captionsButton() const { return captions_; }
    PanelButton* styleButton() const { return style_; }
    QWidget* timelineHeading() const { return timelineHeading_; }
    void rebuildNow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleRebuild();
    void rebuild();

    QPointer<EditorModel> model_;
    std::vector<QMetaObject::Connection> watch_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<TitleCard*> cards_;
    PanelButton* captions_ = nullptr;
    PanelButton* style_ = nullptr;
    QWidget* timelineHeading_ = nullptr;
    std::vector<TitleRow*> rows_;
    bool queued_ = false;
};

}  // namespace qf::library
