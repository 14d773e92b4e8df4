#pragma once

// The Magic button of the main toolbar: the one way into Magic. Idle it opens
// the Magic popover; while a run works it shows who works (a spinner and the
// agent's name), a short status line to its left follows the run, and under
// the pointer it offers to stop; after a run the popover shows the run's note.
// Everything it shows comes from the shared Magic state and agent runtime.

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "magic/magic_agent.h"
#include "model/media_asset.h"
#include "platform/core/cow_vector.h"

class QTimer;
class QVariantAnimation;

namespace qf {

class AgentConnect;
class EditorModel;
class MagicState;
struct Project;

namespace MagicButtonLook {
inline constexpr double kHeight = 26;
inline constexpr double kPadding = 11;
inline constexpr double kFaceGap = 5;
inline constexpr double kRowGap = 8;
inline constexpr int kStatusLimit = 40;

// A library item that is not sound alone, or any clip.
bool hasMedia(const Project& project);
// hasMedia for one project as it changes: the library items this version
// shares with the one asked about before are not looked at again, so a
// library of thousands of sound files costs a few steps per change.
class MediaCheck {
public:
    bool operator()(const Project& project);

private:
    CowVector<MediaAsset> seen_;
    std::size_t sound_ = 0;  // the leading items of seen_ that are sound alone
};
bool working(const MagicAgent& ai, const MagicState& state);
// "Claude" or "ChatGPT" while an agent runs, "Local" while Magic works on
// its own, none otherwise.
std::optional<QString> worker(const MagicAgent& ai, const MagicState& state);
// The status line's text.
std::optional<QString> status(const MagicAgent& ai, const MagicState& state);
// The status as shown: cut to 39 characters and "…" beyond 40.
QString shownStatus(const std::optional<QString>& status);
QString tooltip(bool working, bool hasMedia);
bool enabled(bool working, bool hasMedia, bool showPlaying);
double opacity(bool working, bool hasMedia);
// The idle face's icon.
QString idleIcon(const MagicAgent& ai);

inline constexpr int kPopoverGap = 6;     // between the button and the popover
inline constexpr int kPopoverMargin = 8;  // kept free at the window's edges
// Where the popover's top left corner goes, all in screen coordinates: centred
// under the button, then moved sideways so it stays inside `bounds` (the
// window, within the screen); one taller than the room below the button rises
// as far as it must, never above the top of `bounds`.
QPoint popoverOrigin(const QRect& button, const QSize& popover, const QRect& bounds);
// Where the popover may go: the part of the window's inside on its screen
// when the button shows there, else the whole inside; screen coordinates.
QRect popoverBounds(const QRect& window, const QRect& screen, const QRect& button);
}  // namespace MagicButtonLook

// The status line beside the button: a new text fades in as the old one fades
// out, with an ease-out.
class MagicStatusLine : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFadeSeconds = 0.2;
    explicit MagicStatusLine(QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    // How far the newest text has faded in, 0 to 1; the one before it shows
    // at the rest.
    double fade() const { return fade_; }
    const QString& fadingText() const { return old_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QString old_;
    double fade_ = 1;
    QVariantAnimation* ease_;
};

class MagicButton : public QWidget {
    Q_OBJECT
public:
    MagicButton(MagicState& state, MagicAgent& ai, AgentConnect& connections, QWidget* parent = nullptr);
    ~MagicButton() override;

    // Follows the shown tab's model.
    void setModel(EditorModel* model);

    // What the popover shows: the request form, or a run's note. The Magic
    // popover provides them; `close` ends the popover from inside.
    std::function<QWidget*(EditorModel&, MagicAgent&, std::function<void()> close)> makeRequestForm;
    std::function<QWidget*(const MagicAgent::Note&, EditorModel&, std::function<void()> close)> makeNoteView;

    // The capsule that takes clicks (the status line beside it does not).
    QWidget* capsule() const;
    MagicStatusLine* statusLine() const { return status_; }
    // The popover while it is open.
    QWidget* popover() const;
    bool hovering() const;
    // How far the hover look has eased in (0 to 1).
    double hoverLevel() const;

    // Rereads every observed value.
    void refresh();

    // The capsule's opacity: dimmed while there is nothing to work on.
    double capsuleOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MagicCapsule;
    enum class Shown { none, form, note };
    void clicked();
    void syncPopover();
    void placePopover();
    void closePopover();
    void popoverDismissed();

    MagicState& state_;
    MagicAgent& ai_;
    AgentConnect& connections_;
    QPointer<EditorModel> model_;
    QMetaObject::Connection modelWatch_;
    MagicButtonLook::MediaCheck mediaCheck_;
    MagicStatusLine* status_ = nullptr;
    class MagicCapsule* capsule_ = nullptr;
    QPointer<QWidget> popover_;
    // The capsule and its parents up to the window, watched while the popover is open.
    QList<QPointer<QWidget>> placeWatch_;
    Shown shown_ = Shown::none;
    Uuid shownNote_;
};

}  // namespace qf
