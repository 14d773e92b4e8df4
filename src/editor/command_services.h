#pragma once

// The outside services the editing commands lean on that belong to other
// parts of the program: the sound-level measure of the export pipeline, the
// subject tracker and matte store of media analysis, and the still render of
// the renderer; plus how work leaves the main thread (it comes back with
// onMainThread) and how the keyboard's modifier state is read. The app fills in the real ones as
// those parts land; tests hand in their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>

#include "analysis/subject_mattes.h"
#include "analysis/subject_tracker.h"
#include "model/project.h"
#include "platform/core/uuid.h"
#include "render/still_render.h"

namespace qf {

class MediaStore;
struct MediaRuntime;

struct CommandServices {
    // A clip's loudness and peak in dB from its media's waveform; none without
    // a waveform or a usable peak.
    std::function<std::optional<double>(const Clip&, MediaStore&)> envelopeDB;
    std::function<std::optional<double>(const Clip&, MediaStore&)> peakDB;

    std::shared_ptr<SubjectTracker> tracker;
    std::shared_ptr<SubjectMatteStore> mattes;  // the one the renderer reads
    std::shared_ptr<StillRender> stills;

    // Runs work off the main thread.
    std::function<void(std::function<void()>)> background;
    // The keyboard modifiers held at this moment.
    std::function<Qt::KeyboardModifiers()> modifiers;
    // Ends the editing of a text field that has the keyboard (a rename or a
    // search in the library), so a click elsewhere in the library commits it.
    std::function<void()> endTextEditing;

    // The services the app runs with: the parts that have not landed yet are
    // empty, and the commands then act as if nothing could be measured,
    // tracked or rendered.
    static CommandServices& standard();
};

}  // namespace qf
