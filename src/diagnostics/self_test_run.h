#pragma once

// The self-test's shared state and its table of checks. The set-up fills the
// state; each check is an entry with its place in the run order, what it
// needs before it can start, and a body that runs on the main thread and
// calls `done` when its lines are written. The run takes the entries one
// after another; a check that has not been written yet simply has no entry.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "diagnostics/verdict.h"
#include "model/project.h"
#include "render/composition/composition_inputs.h"

namespace qf {

class EditorModel;
class MediaStore;

namespace diagnostics {

struct SelfTestRun {
    SelfTestRun();
    ~SelfTestRun();

    QString mediaDir;
    QString outDir;
    std::unique_ptr<MediaStore> media;  // every import, build and export of the run
    Project base;                       // the base project, after its repair
    std::vector<MediaAsset> fixtures;   // the imported media, in import order
    std::optional<MediaAsset> mainVideo;    // the first video with sound
    std::optional<MediaAsset> secondVideo;  // the first other video
    std::optional<MediaAsset> firstAudio;   // the first sound file
    Verdict verdict;

    // The import of the media folder's "a_clip.mp4" into a new editor model
    // (1280 × 720, 30 fps, settings locked) that the properties check starts
    // and waits for; the picture-in-picture check goes on from it.
    struct ClipImport {
        std::shared_ptr<EditorModel> model;
        QString path;
        std::vector<MediaAsset> assets;  // what the import added; empty when it failed
    };
    std::optional<ClipImport> clipImport;

    // The verdict of the "MENTIONS" line, which the "LOCAL IMPROVE" line after
    // it also stands on; none until that line is written.
    std::optional<bool> mentionsVerdict;

    // The first imported asset whose path ends with `name`.
    std::optional<MediaAsset> fixture(const QString& name) const;
    // A path in the out folder.
    QString out(const QString& name) const;
    // What compositions and exports of the run render from.
    CompositionInputs inputs() const;

    // Ends the run after the current check: the run closes with "SELFTEST FAIL".
    void endEarly() { endedEarly_ = true; }
    bool endedEarly() const { return endedEarly_; }

private:
    bool endedEarly_ = false;
};

// What a check needs before it starts; when it is missing the check writes
// "TAG FAIL " and the reason (possibly empty) and joins false.
struct CheckNeed {
    std::function<bool(const SelfTestRun&)> present;
    std::string failReason;
};

struct CheckEntry {
    using Done = std::function<void()>;
    using Body = std::function<void(SelfTestRun&, Done)>;

    std::string name;   // its place in the run order (run_order.h)
    std::string tag;    // the tag of its lines
    std::string about;  // what it proves, for a reader of the table
    std::vector<CheckNeed> needs;
    Body body;
};

// A body that runs to its end in one turn (its waits keep the loop running).
CheckEntry::Body inOneTurn(std::function<void(SelfTestRun&)> work);

class CheckTable {
public:
    // False, and nothing added, for a name that has no place in the run
    // order or one already taken.
    bool add(CheckEntry entry);
    // The entries in run order.
    const std::vector<CheckEntry>& entries() const { return entries_; }

private:
    std::vector<CheckEntry> entries_;
};

// The needs the checks share.
CheckNeed needsTestAsset(std::string failReason);   // a video with sound of at least 4 s
CheckNeed needsSoundSource(std::string failReason); // a sound file, else a video with sound

}  // namespace diagnostics
}  // namespace qf
