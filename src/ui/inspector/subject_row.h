#pragma once

// The compact controls of one mask: pick a subject (again), invert, back to a
// plain shape, cut out or colour only, and how far the subject is followed.

#include <functional>
#include <optional>

#include <QPointer>
#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "model/clip.h"

namespace qf {
class EditorModel;
}

namespace qf::inspector {

// "Following 46%" for a progress of 0.456.
QString followingText(double progress);

class SubjectRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> shape{};  // absent: no "Shape" pill
        std::function<void()> flip{};
        std::function<void()> mode{};
        bool picks = true;
    };
    SubjectRow(EditorModel& model, const Clip& clip, const ClipMask& mask, Actions actions, QWidget* parent = nullptr);
    // What is shown under the pills: the progress, the note, or nothing.
    QString status() const;
};

// One of the two wide choices of the colour section's mask block ("Smart
// Mask", "Shape Mask"), drawn in the masks' own orange.
class MaskChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    MaskChoiceButton(const QString& symbol, const QString& label, bool on, bool ticked, const QString& help,
                     std::function<void()> action, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    bool isTicked() const { return ticked_; }
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    bool on_;
    bool ticked_;
};

// The default shape mask the "Shape Mask" choice makes: colour only, soft, round.
ClipMask defaultShapeMask();

}  // namespace qf::inspector
