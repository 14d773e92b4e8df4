#pragma once

// What a tab renders from besides its project, gathered for the composition
// builder, the playback engine, the exporter and still renders.

#include <memory>

#include "render/composition/composition_inputs.h"

namespace qf {

class EditorModel;
struct Project;
class MediaStore;
class SubjectMatteStore;
class Transcripts;

// The media store with its render caches, the transcripts captions read,
// and the matte store subject masks cut by.
CompositionInputs renderInputs(MediaStore& media, Transcripts& transcripts, std::shared_ptr<SubjectMatteStore> mattes);

// A tab's own: its media, its transcripts and the matte store of its command
// services, the same store its subject searches fill.
CompositionInputs renderInputs(EditorModel& model);

// The same for a build of `project` on a worker: the media read from a
// snapshot of the tab's media store, the transcripts of the project's
// captions looked up now.
CompositionInputs detachedRenderInputs(EditorModel& model, const Project& project);

}  // namespace qf
