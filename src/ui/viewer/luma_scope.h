#pragma once

// The luma waveform: for every column of the picture the viewer shows, how
// many pixels sit at each brightness (black at the bottom, white at the top),
// blown-out highlights in red along the top and crushed shadows in blue
// along the bottom, with the share of clipped and crushed samples.
//
// `LumaScope` polls the frame the viewer last received 60 times a second and
// measures it on its own serial queue, one frame at a time; `LumaScopeView`
// is the panel that shows the result.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/av/video_frame.h"

class QTimer;

namespace qf {
class EditorModel;
class SerialQueue;
}  // namespace qf

namespace qf::viewer {

// ---- pure measurement ----------------------------------------------------------------------

struct LumaMeasure {
    static constexpr int kColumns = 360;
    static constexpr int kLevels = 160;

    QImage image;        // 360 × 160, premultiplied RGBA; row 0 is white
    double clipped = 0;  // share of samples with luma ≥ 0.995
    double crushed = 0;  // share of samples with luma ≤ 0.005
    long long samples = 0;
};

// Measures one frame (8-bit BGRA or half-float RGBA, read row by row with the
// frame's own stride). None for other formats and for empty frames. Samples
// whose luma is not a finite number are left out.
std::optional<LumaMeasure> measureLuma(const image::Frame& frame);
// The sampling steps for a frame size: every pixel below 360 × 250, else a
// whole fraction of the size.
int lumaColumnStep(int width);
int lumaRowStep(int height);
// A badge's number: "1.2%" below 10 %, whole percents from 10 % on.
QString lumaPercent(double fraction);
// The smallest share a badge is shown for.
inline constexpr double kBadgeThreshold = 0.001;
// Places badges of the given widths right-aligned, the last one ending at
// `right`, `kBadgeGap` apart, in the order given; a badge that would reach
// left of `left` (the end of the header's "LUMA") is left out, as are the
// ones before it.
inline constexpr double kBadgeGap = 6;
std::vector<std::optional<QRectF>> placeLumaBadges(const std::vector<double>& widths, double left, double right,
                                                   double top, double height);

// ---- the poller ---------------------------------------------------------------------------

class LumaScope : public QObject {
    Q_OBJECT
public:
    using FrameSource = std::function<av::FramePtr()>;

    explicit LumaScope(QObject* parent = nullptr);
    ~LumaScope() override;

    // Polls the model's playback engine (replacing the model when running).
    void start(EditorModel& model);
    // Polls any source of frames (the same rules; tests and tools).
    void start(FrameSource source);
    // Stops polling; the last picture and shares stay. While polling, a
    // source that has no frame any more (its tab closed, its project
    // emptied) clears them.
    void stop();
    bool running() const { return timer_ != nullptr; }

    const QImage& image() const { return image_; }
    double clipped() const { return clipped_; }
    double crushed() const { return crushed_; }
    bool busy() const { return busy_; }
    // Frames measured so far (each distinct frame once).
    int measuredCount() const { return measured_; }

    // One polling step, as the timer runs it.
    void update();

signals:
    // A new picture and shares were published.
    void changed();

private:
    void finish(std::optional<LumaMeasure> result);
    // No picture, no shares.
    void clear();

    FrameSource source_;
    QPointer<EditorModel> model_;
    QTimer* timer_ = nullptr;
    av::FramePtr lastBuffer_;
    bool busy_ = false;
    int measured_ = 0;
    QImage image_;
    double clipped_ = 0;
    double crushed_ = 0;
    // Last, so it is drained first when the scope goes: a measurement in
    // flight then finishes while the scope is still whole.
    std::unique_ptr<SerialQueue> queue_;
};

// ---- the panel ------------------------------------------------------------------------------

class LumaScopeView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSmallOpenHeight = 178;
    static constexpr double kSmallHeaderHeight = 26;
    static constexpr double kLargeHeaderHeight = 44;
    static constexpr double kLargeScopeMax = 300;
    static constexpr const char* kShownKey = "lumaScopeShown";

    LumaScopeView(EditorModel& model, bool large, QWidget* parent = nullptr);

    bool large() const { return large_; }
    EditorModel* model() const;
    bool shown() const { return shown_; }
    // Open: the small panel while shown, the large one always.
    bool isOpen() const { return shown_ || large_; }
    LumaScope& scope() { return scope_; }
    // A click on the header's fold button.
    void toggle();

    // What the header and the scope area show now.
    QRectF foldRect() const;
    QRectF scopeRect() const;
    std::optional<QString> clippedBadge() const;
    std::optional<QString> crushedBadge() const;
    // The badges as drawn: their full texts ("Clipped 1.2%") when they all
    // fit beside "LUMA", else their numbers alone, and where each goes.
    struct PlacedBadge {
        QString text;
        QColor color;
        QRectF rect;
    };
    std::vector<PlacedBadge> placedBadges() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool event(QEvent* event) override;

private:
    void setShown(bool shown);
    void applyHeight();
    double headerHeight() const { return large_ ? kLargeHeaderHeight : kSmallHeaderHeight; }

    // The tab's model; a closed tab's panel goes soon after it.
    QPointer<EditorModel> model_;
    bool large_;
    bool shown_;
    LumaScope scope_;
};

}  // namespace qf::viewer
