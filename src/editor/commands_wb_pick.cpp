// White-balance picking: a click on something white or grey in the viewer
// sets the colour temperature and tint that make it neutral, sampled from a
// still of the clip alone and ungraded.

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "editor/command_services.h"
#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/render_inputs.h"
#include "editor/transport.h"
#include "model/white_balance.h"

namespace qf {

using namespace commands;

namespace {

// Turns a click in the viewer into a colour temperature and tint for the chosen clips.
// toggleBalancing() stores the clip ids to work on, and balance() picks the topmost of those clips
// under the playhead. balanceOf() then has snapshot() render that clip alone, averages the pixels
// around the point with sample() and lets WhiteBalance work out the setting. Results travel back
// through callbacks, where an empty optional means that no setting could be found. The one setting
// is then written to the unlocked clips of the whole set.
constexpr int kLongestStillSide = 640;
constexpr int kSampleRadius = 3;  // a 7 × 7 window
constexpr double kTimescale = 60000;

const QString kMoveOver = QStringLiteral("Move the playhead over the clip first.");
const QString kUnusable =
    QStringLiteral("Choose something white or grey that isn't too dark, blown out or coloured.");

// A grey-only picture would convert to equal red, green and blue and pass as perfectly neutral, so
// such formats are refused before they are measured.
bool hasRGBModel(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Invalid:
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Alpha8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16: return false;
        default: return true;
    }
}

// The mean colour of the window around a point of the picture, each channel 0…1.
std::optional<WhiteBalance::Color> sample(const QImage& picture, double x, double y) {
    if (picture.isNull() || !hasRGBModel(picture)) return std::nullopt;
    // As if drawn into a zeroed buffer without alpha: see-through pixels count
    // over black, not as the colour stored beneath their alpha.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgb.isNull()) return std::nullopt;
    const int width = rgb.width();
    const int height = rgb.height();
    // On a picture 640 wide, x = 1 gives 640, which is clamped to column 639. The clamp works on
    // doubles, before the cast, so a huge coordinate cannot overflow the int. A NaN would slip
    // through it, which is why balanceOf() turns those away first.
    const int c = static_cast<int>(std::clamp(std::trunc(x * width), 0.0, double(width - 1)));
    const int r = static_cast<int>(std::clamp(std::trunc(y * height), 0.0, double(height - 1)));
    double sum[3] = {0, 0, 0};
    int count = 0;
    // The window is cut off at the picture's edges: at the top left corner it covers rows and
    // columns 0 to 3, 16 pixels. The centre pixel is always inside, so count is never 0.
    for (int row = std::max(r - kSampleRadius, 0); row <= std::min(r + kSampleRadius, height - 1); ++row) {
        const uchar* line = rgb.constScanLine(row);
        for (int col = std::max(c - kSampleRadius, 0); col <= std::min(c + kSampleRadius, width - 1); ++col) {
            // This format stores its bytes in the order red, green, blue, alpha, so k picks the
            // channel and alpha is left out.
            for (int k = 0; k < 3; ++k) sum[k] += line[4 * col + k] / 255.0;
            ++count;
        }
    }
    return WhiteBalance::Color{sum[0] / count, sum[1] / count, sum[2] / count};
}

}  // namespace

// Calling it again with the same ids ends the picking, while other ids replace the set. An old
// note is cleared in both cases.
void EditorModel::toggleBalancing(const std::set<Uuid>& ids) {
    state().setBalanceNote(std::nullopt);
    if (state().balancing() == ids) {
        state().setBalancing(std::nullopt);
        return;
    }
    // With playback stopped the playhead stays put, so the frame that is clicked is the frame that
    // balance() samples.
    transport_->pause();
    state().setBalancing(ids);
}

void EditorModel::balance(double x, double y) {
    if (!state().balancing()) return;
    // A copy, because the callback needs the ids later and itself clears the stored set.
    const std::set<Uuid> set = *state().balancing();
    std::map<Uuid, int> videoIndex;
    for (std::size_t i = 0; i < project().videoTracks.size(); ++i)
        videoIndex.try_emplace(project().videoTracks[i].id, static_cast<int>(i));
    std::optional<Clip> chosen;
    int chosenIndex = 0;
    for (const Clip& c : project().clips) {
        // Of the clips under the playhead, the one on the highest video track is taken: index 2
        // beats index 0. On equal indexes the earlier clip stays, and a clip whose track is not a
        // video track counts as 0 and never displaces another.
        if (!set.contains(c.id) || !covers(c, transport_->playhead())) continue;
        auto it = videoIndex.find(c.trackID);
        if (!chosen) {
            chosen = c;
            chosenIndex = it != videoIndex.end() ? it->second : 0;
        } else if (it != videoIndex.end() && it->second > chosenIndex) {
            chosen = c;
            chosenIndex = it->second;
        }
    }
    if (!chosen) {
        state().setBalanceNote(kMoveOver);
        return;
    }
    QPointer<EditorModel> weak(this);
    // The answer may come after the model is gone, hence the weak pointer. The callback carries
    // ids, not clips, so it edits the project as it is by then.
    balanceOf(*chosen, x, y, transport_->playhead(), [weak, set](std::optional<std::pair<double, double>> setting) {
        if (!weak) return;
        EditorModel& m = *weak;
        if (!setting) {
            // Balancing stays on after a bad pick, so the next click can try another point.
            m.state().setBalanceNote(kUnusable);
            return;
        }
        // A setting within the dead bands clears an earlier balance rather
        // than storing 6500 K or 0.
        const auto [kelvin, tint] = *setting;
        // 6503 lies within 5 of 6500 and stores nothing, while 18000 is stored as 15000.
        const std::optional<double> newKelvin =
            std::abs(kelvin - 6500) < 5 ? std::nullopt : std::optional<double>(std::clamp(kelvin, 2000.0, 15000.0));
        // Likewise, a tint of 0.3 stores nothing and one of 130 is stored as 100.
        const std::optional<double> newTint =
            std::abs(tint) < 0.5 ? std::nullopt : std::optional<double>(std::clamp(tint, -100.0, 100.0));
        const std::set<Uuid> targets = m.project().unlocked(set);
        m.mutate([&](Project& p) {
            changeClips(p, targets, [&](Clip& c) {
                // Starting from the clip's present grade keeps its other settings; only the two
                // balance values are replaced, or cleared when empty.
                ColorGrade grade = c.grade.value_or(ColorGrade{});
                grade.kelvin = newKelvin;
                grade.lightTint = newTint;
                c.grade = grade;
            });
        });
        m.state().setBalanceNote(std::nullopt);
        m.state().setBalancing(std::nullopt);
    });
}

void EditorModel::balanceOf(const Clip& clip, double x, double y, double at,
                            std::function<void(std::optional<std::pair<double, double>>)> done) {
    // Points from an agent's tool may be anything; only a point on the frame
    // can be sampled.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        done(std::nullopt);
        return;
    }
    // The clip alone and ungraded, so the same point always gives the same
    // balance whatever grade the clip has now.
    Project sampling = project();
    Clip bare = clip;
    bare.grade.reset();
    bare.hueSaturation.reset();
    bare.levels.reset();
    bare.mask.reset();
    bare.greenScreen.reset();
    bare.dropShadow.reset();
    bare.transitionIn.reset();
    bare.fadeIn = 0;
    bare.fadeOut = 0;
    // With the other clips gone, nothing can cover the sampled one. It keeps its start and track,
    // so the same playhead time still falls on it.
    sampling.clips = std::vector<Clip>{bare};
    sampling.markers.reset();
    // Only the copy's tracks are shown again; a clip on a hidden track can then be sampled without
    // changing the project.
    for (std::size_t i = 0; i < sampling.videoTracks.size(); ++i)
        if (sampling.videoTracks[i].hidden) sampling.videoTracks.at(i).hidden = false;

    snapshot(sampling, at, [x, y, done = std::move(done)](std::optional<StillPicture> still) {
        if (!still) {
            done(std::nullopt);
            return;
        }
        const auto mean = sample(still->image, x, y);
        if (!mean) {
            done(std::nullopt);
            return;
        }
        const auto setting = WhiteBalance::setting(*mean);
        if (!setting) {
            done(std::nullopt);
            return;
        }
        done(std::make_pair(setting->kelvin, setting->tint));
    });
}

// Renders one small frame of the given project and hands it to done. A missing service, a failed
// build or a null image all end in an empty optional.
void EditorModel::snapshot(const Project& of, double at, std::function<void(std::optional<StillPicture>)> done) {
    const double w = of.width;
    const double h = of.height;
    // A 1920 × 1080 project is scaled by a third to 640 × 360. The cap of 1 means that a small
    // project is never enlarged.
    const double g = std::min(kLongestStillSide / std::max(w, h), 1.0);
    // Halving, rounding and doubling keeps each side even, and the lower limit of 2 keeps a very
    // thin picture from rounding to 0.
    const int width = std::max(2 * static_cast<int>(std::round(w * g / 2)), 2);
    const int height = std::max(2 * static_cast<int>(std::round(h * g / 2)), 2);
    const CommandServices& services = commandServices();
    if (!services.stills) {
        done(std::nullopt);
        return;
    }
    const auto built = services.stills->build(of, renderInputs(*this), width, height);
    if (!built || !built->frameAt) {
        done(std::nullopt);
        return;
    }
    // The last frame starts one frame before the end: 10 seconds at 25 fps gives 9.96. A project
    // shorter than one frame uses time 0, as does a playhead that is not finite.
    const double last = built->duration - 1 / of.fps;
    const double clamped = last < 0 ? 0 : std::min(std::max(std::isfinite(at) ? at : 0.0, 0.0), last);
    // Rounds to a whole step of the timescale, so 9.96 becomes 597600 / 60000.
    const double time = std::round(clamped * kTimescale) / kTimescale;
    built->frameAt(time, [done = std::move(done)](std::optional<QImage> image) {
        if (!image || image->isNull()) {
            done(std::nullopt);
            return;
        }
        done(StillPicture{*image});
    });
}

}  // namespace qf
