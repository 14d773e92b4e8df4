#pragma once

// Times in request text: clock times, timecodes and numbers of seconds, and
// a stretch written as two times joined by a connecting word. The pointer
// snapshot records where the user was in the editor when asking.

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "magic/core/magic_mention.h"

namespace qf {

class EditorModel;

struct MagicTimes {
    struct Typed {
        TextRange range;
        QString text;   // as written
        double seconds = 0;
        bool unitOnly = false;  // "5s", "2.5 seconds": maybe a length, not a moment
    };
    struct Span {
        double start = 0;
        double end = 0;
        QString text;  // from "between"/"from" when present to the end of the second time
    };

    // Every time in the text, by position, never overlapping; `fps` turns the
    // frames of a timecode into seconds (below 1 counts as 1).
    static std::vector<Typed> times(const QString& text, double fps);
    // The first start–end pair of the text.
    static std::optional<Span> span(const QString& text, double fps);
    // The ranges the prompt box colours as times.
    static std::vector<TextRange> recognised(const QString& text);
};

struct MagicPointers {
    struct Range {
        double start = 0;
        double end = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    double playhead = 0;
    std::vector<Uuid> selected;  // in timeline order: start, then from the top track down
    std::optional<Range> range;  // the project's in/out range

    // The snapshot of a project with this selection and playhead; selected ids
    // that name no clip are dropped.
    static MagicPointers of(const Project& project, const std::set<Uuid>& selection, double playhead);
    // The snapshot of the editor at this moment. Main thread; built with the
    // editor-side Magic library (qf_magic), since this one knows no editor.
    static MagicPointers now(const EditorModel& model);
};

}  // namespace qf
