#pragma once

// The colour page's grading panel along the bottom of the window: a column
// of actions (what is graded, before/after, copy, paste, reset), the three
// tonal wheels, and the sliders for exposure, contrast, saturation and white
// balance. It grades the selected video and photo clips and, while it is on
// screen, keeps the selection on the clip under the playhead.
//
// What the panel shows and the rules of its edits are the pure functions at
// the top; the widgets are built once and fed the shown values after every
// change the editor model publishes, so a drag is never rebuilt under the
// pointer.

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/project.h"
#include "ui/inspector/small_buttons.h"

class QLabel;

namespace qf {
class EditorModel;
}

namespace qf::inspector {

class ColorWheel;
class ParamRow;

// ---- pure: what the panel grades and shows ----------------------------------------------------------

// The selected clips in project order that are video or photo clips, locked or not.
std::vector<Clip> deckClips(const Project& project, const std::set<Uuid>& selection);
// The grade the controls show: the first clip's, else the default.
ColorGrade shownGrade(const std::vector<Clip>& clips);
// The title over the actions: empty, a clip's name, or "3 clips".
QString deckTitle(const Project& project, const std::vector<Clip>& clips);

struct DeckState {
    bool beforeAfterOn = false;       // some grade is switched off
    bool beforeAfterEnabled = false;  // some clip has a grade
    bool resetEnabled = false;        // some grade is not neutral
    bool oldWhiteBalance = false;     // the shown grade still uses temperature or tint
};
DeckState deckState(const std::vector<Clip>& clips);

// The "Before / After" click: every grade switched to the opposite of the
// button's state when clicked.
void flipGrades(Clip& clip, bool buttonOn);

// The sliders' stores: exposure to hundredths, contrast and saturation whole,
// and the white-balance pair kept neutral as absent values.
void setExposure(ColorGrade& grade, double v);
void setContrast(ColorGrade& grade, double v);
void setSaturation(ColorGrade& grade, double v);
void setKelvin(ColorGrade& grade, double v);
void setLightTint(ColorGrade& grade, double v);
// The slider texts.
QString exposureSliderText(double v);  // "+0.00"
QString kelvinText(double v);          // "6500K"

// ---- small buttons -----------------------------------------------------------------------------------

// An action of the panel's column: icon, label, on colours, hover wash.
class DeckButton : public HoverArea {
    Q_OBJECT
public:
    DeckButton(const QString& title, const QString& symbol, std::function<void()> action, QWidget* parent = nullptr);
    void setOn(bool on);
    void setSymbol(const QString& symbol);
    bool isOn() const { return on_; }
    const QString& symbol() const { return symbol_; }
    const QString& title() const { return title_; }
    // A click, as the pointer gives it.
    void click();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString symbol_;
    bool on_ = false;
    std::function<void()> action_;
};

// ---- the panel -------------------------------------------------------------------------------------------

class ColorDeck : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 218;
    static constexpr int kActionsWidth = 176;
    static constexpr int kSlidersWidth = 356;
    static constexpr double kWheelSize = 132;

    explicit ColorDeck(QWidget* parent = nullptr);
    // The tab graded; none leaves the panel empty.
    void setModel(EditorModel* model);
    EditorModel* model() const { return model_; }

    // What is on screen, for tests.
    std::vector<Clip> clips() const;
    QString titleText() const;
    bool messageShown() const;
    DeckButton* button(const QString& title) const;
    ColorWheel* wheel(const QString& title) const;
    ParamRow* row(const QString& label) const;
    EyedropperButton* eyedropper() const { return eyedropper_; }
    QWidget* noticeRow() const { return notice_; }
    QWidget* noticeRemoveButton() const { return noticeRemove_; }
    // Shows the values the model holds now.
    void refresh();

    // One undo step editing each clip of `ids`.
    void once(const std::set<Uuid>& ids, const std::function<void(Clip&)>& edit);
    // A live grade edit of each clip of `ids`, switching its grade on.
    void live(const std::set<Uuid>& ids, const std::function<void(ColorGrade&)>& edit);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildActions(QWidget* column);
    void styleRemove();
    void buildWheels(QWidget* row);
    void buildSliders(QWidget* column);
    void pick();
    void selectionMoved();
    std::set<Uuid> ids() const;
    // A wheel's or slider's edit: live on the graded clips.
    void grade(const std::function<void(ColorGrade&)>& edit);
    void commit();

    QPointer<EditorModel> model_;
    std::vector<QMetaObject::Connection> watch_;
    QWidget* row_ = nullptr;
    OneLineLabel* title_ = nullptr;
    DeckButton* beforeAfter_ = nullptr;
    DeckButton* copy_ = nullptr;
    DeckButton* paste_ = nullptr;
    DeckButton* reset_ = nullptr;
    std::vector<ColorWheel*> wheels_;
    std::vector<ParamRow*> rows_;
    EyedropperButton* eyedropper_ = nullptr;
    QWidget* notice_ = nullptr;
    QWidget* noticeRemove_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace qf::inspector
