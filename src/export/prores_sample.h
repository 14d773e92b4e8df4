#pragma once

// What the pictures of a ProRes export will come to. ProRes codes every
// frame on its own, by how much detail it holds: a still room or a
// photograph takes well under the nominal rate, grain and busy motion all
// of it, and no single rate fits both. So a few frames spread over the
// export are rendered as the export renders them, encoded alone by the
// export's own encoder, and what they took stands for the whole export.

#include <atomic>
#include <optional>
#include <vector>

#include <QSize>

#include "export/export_settings.h"
#include "model/project.h"
#include "render/composition/composition_builder.h"

namespace qf {

struct CompositionInputs;

namespace ProResSample {

// Frames encoded for one measure.
inline constexpr int kFrames = 8;

// The times sampled in a timeline of `duration` seconds: the middles of
// `count` equal parts (none for a timeline of no length).
std::vector<double> times(double duration, int count = kFrames);

// The timeline an export of `settings` renders from `project` (its output,
// at the export's size, picture only), as the exporter builds it; none when
// there is nothing to render. Main thread, or any thread with inputs that
// read a snapshot of the media.
std::optional<BuiltTimeline> build(const Project& project, const ExportSettings& settings,
                                   const CompositionInputs& inputs);

// Encoded bits per pixel and frame of the sampled frames of `built`; none
// when no frame could be rendered or encoded, or when `cancelled` turns
// true on the way. Waits for the frames: call it on a worker.
std::optional<double> measure(const BuiltTimeline& built, const std::atomic<bool>* cancelled = nullptr);

}  // namespace ProResSample

}  // namespace qf
