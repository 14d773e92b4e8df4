#pragma once

// The Levels section's brightness histogram of the selected clip's frame
// under the playhead (or the middle of the clip), with the black, white and
// midtone lines drawn over it and dragged to change them. Histograms are
// kept in a small process-wide cache by media and source time, so returning
// to a frame costs nothing.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "model/clip.h"

class QTimer;

namespace qf {
class EditorModel;
}

namespace qf::inspector {

// ---- pure ------------------------------------------------------------------------------------------------

// The frame a clip's histogram shows: its media id, "@", the source time in ms.
struct HistogramFrame {
    std::string key;
    double time = 0;
};
HistogramFrame histogramFrame(const Clip& clip, double playhead);

// The working bitmap is 96 pixels across and as tall as the picture's shape
// asks, but never taller than this: a one-pixel-wide strip of a picture must
// not become a huge bitmap.
inline constexpr int kHistogramWidth = 96;
inline constexpr int kHistogramMaxRows = 96 * 8;
int histogramRows(int width, int height);
// The 64 luma bins of a picture (stored values, no linearisation); empty
// when the picture is empty.
std::vector<double> histogramBins(const QImage& image);
// The line within 6 pt of x: 0 black, 1 white, 2 midtone; the earlier on a tie.
std::optional<int> lineNear(double x, double width, double black, double white, double mid);

// ---- the shared cache --------------------------------------------------------------------------------

class Histograms : public QObject {
    Q_OBJECT
public:
    static Histograms& shared();
    const std::map<std::string, std::vector<double>>& made() const { return made_; }
    // Stores bins; past 64 entries the whole cache is dropped first.
    void set(const std::string& key, std::vector<double> bins);
    static constexpr std::size_t kLimit = 64;

signals:
    void changed();

private:
    std::map<std::string, std::vector<double>> made_;
};

// ---- the view --------------------------------------------------------------------------------------

class LevelsHistogram : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        double black = 0;
        double white = 255;
        double mid = 127.5;
        // A new black or a new white (the other absent).
        std::function<void(std::optional<double>, std::optional<double>)> onChange{};
        std::function<void(double)> onMid{};
        std::function<void()> onEnd{};
    };
    LevelsHistogram(EditorModel& model, Clip clip, Setup setup, Histograms& store = Histograms::shared(),
                    QWidget* parent = nullptr);
    const std::string& frameKey() const { return frame_.key; }
    // How many more looks for a frame are left (0 once found or given up).
    int looksLeft() const { return looksLeft_; }
    static constexpr int kHeight = 64;
    static constexpr int kLooks = 40;
    static constexpr int kLookMs = 100;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void look();
    void dragTo(double x);
    QPointer<EditorModel> model_;
    Clip clip_;
    Setup setup_;
    Histograms& store_;
    HistogramFrame frame_;
    QTimer* timer_;
    int looksLeft_ = kLooks;
    std::optional<int> grabbed_;
    bool missed_ = false;
    double pressX_ = 0;
};

}  // namespace qf::inspector
