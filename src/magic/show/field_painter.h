#pragma once

// The thinking overlay's dot field, painted off the main thread. Each frame
// takes the newest field a worker finished and asks the worker for the next
// one, a frame interval on, which it paints while the main thread does the
// rest of its frames; the main thread paints a field itself only when none
// close enough in time is ready (the first frame, a new size or tint, a
// worker far behind).

#include <array>
#include <mutex>
#include <optional>

#include <QColor>
#include <QImage>
#include <QSize>

#include "magic/show/thinking_math.h"
#include "platform/core/worker_pool.h"

namespace qf::show::thinking {

// What a field is painted for.
struct FieldRequest {
    QSize pixels;
    double scale = 1;
    QRgb tint = 0;
    double time = 0;
    // The alpha of the black beneath the field (the window's dim), 0 for none.
    int shade = 0;
};

// Whether a field painted for `painted` may stand in for one asked at
// `wanted`: the same pixels, scale, tint and shade, and a time at most
// `slack` seconds away.
bool fieldServes(const FieldRequest& painted, const FieldRequest& wanted, double slack);

// Paints the field of a request into a picture of its size (made anew when
// the size or scale differs): transparent when the viewer is 10 points or
// less across, else the dark backdrop and its dots; then, with a shade, over
// black of that alpha.
void paintField(QImage& image, const FieldRequest& request, DotSprites& sprites);

class FieldPainter {
public:
    // How far a finished field's time may be from the frame's and still be shown.
    static constexpr double kSlack = 0.1;

    FieldPainter();
    ~FieldPainter();
    FieldPainter(const FieldPainter&) = delete;
    FieldPainter& operator=(const FieldPainter&) = delete;

    // Makes the field for `request` the one shown and asks the worker for
    // the one `ahead` seconds later. Main thread.
    void advance(const FieldRequest& request, double ahead);
    // The field shown now (null before the first advance). Main thread.
    const QImage& shown() const { return images_[std::size_t(shown_)]; }
    // What the field shown now was painted for. Main thread.
    const FieldRequest& shownRequest() const { return painted_[std::size_t(shown_)]; }
    // How many fields the main thread painted itself (tests).
    int paintedHere() const { return paintedHere_; }

private:
    // Paints what is wanted until nothing is; a job of `queue_`.
    void paintWanted();

    std::array<QImage, 3> images_;
    std::array<FieldRequest, 3> painted_{};
    int shown_ = 0;             // main thread's, never written by the worker
    std::optional<int> ready_;  // finished by the worker, not yet shown
    std::optional<int> busy_;   // being painted by the worker
    std::optional<FieldRequest> wanted_;
    bool stop_ = false;
    bool posted_ = false;  // a paint job is queued or running
    int paintedHere_ = 0;
    DotSprites hereSprites_, workerSprites_;
    std::mutex mutex_;
    // Last: it goes first, waiting for a job that still paints into the pictures above.
    WorkQueue queue_{"quillframe.thinking-field", 1};
};

}  // namespace qf::show::thinking
