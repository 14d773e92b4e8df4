#pragma once

// Four small buttons the inspector's sections and the colour page place by
// their rows. None edits anything: each shows the state its owner hands in
// and calls the owner's action on a click.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>

namespace qf::inspector {

// The orange of "Color this clip": darker on the light look.
QColor goToColorOrange(bool lightLook);
// The ramp button's tooltip: the owner's own, else one that follows the state.
QString rampHelp(bool on, const std::optional<QString>& help);

// A plain button: no bezel, all of it clickable, a hover state.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(std::function<void()> action, QWidget* parent = nullptr);

protected:
    bool hovering() const { return underMouse(); }
};

// The wide "Color this clip" button.
class GoToColorButton : public PlainButton {
    Q_OBJECT
public:
    explicit GoToColorButton(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The white-balance eyedropper, on while picking for the shown clips.
class EyedropperButton : public PlainButton {
    Q_OBJECT
public:
    EyedropperButton(bool on, std::function<void()> action, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
};

// A quarter-turn button of the Rotation row.
class TurnButton : public PlainButton {
    Q_OBJECT
public:
    TurnButton(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
};

// The small diamond switch of an animated change (speed ramp, zoom, pan).
class RampButton : public PlainButton {
    Q_OBJECT
public:
    RampButton(bool on, std::optional<QString> help, std::function<void()> action, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
};

}  // namespace qf::inspector
