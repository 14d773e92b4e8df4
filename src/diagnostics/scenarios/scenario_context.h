#pragma once

// What every developer scenario is given: the editor model it drives, the
// process arguments read by the launch rules, and where its lines go. The
// chain runs the blocks one after another on the main loop; a block calls
// `Done` when the chain may go on (work it started may still finish later).

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "editor/editor_model.h"

namespace qf::scenarios {

// The process arguments, read by one set of rules: a bare flag is present when
// an element equals it exactly; a flag with a value uses its first occurrence
// and the element after it (none after it: the flag is absent); a number that
// does not parse as a decimal makes its block skip.
class Arguments {
public:
    Arguments() = default;
    explicit Arguments(QStringList list) : list_(std::move(list)) {}

    bool has(const QString& flag) const;
    std::optional<QString> value(const QString& flag) const;
    std::optional<double> number(const QString& flag) const;
    // The value as an absolute path; a relative one is taken from the current folder.
    std::optional<QString> path(const QString& flag) const;
    const QStringList& list() const { return list_; }

private:
    QStringList list_;
};

struct Context {
    QPointer<EditorModel> model;
    Arguments args;
    // Writes one line on standard error: appends the newline and flushes.
    // Tests capture the lines instead.
    std::function<void(const QString&)> line;
    // Ends the process with status 0 after flushing standard error. Tests
    // record the call instead.
    std::function<void()> exit;
};

using ContextPtr = std::shared_ptr<Context>;
using Done = std::function<void()>;

// ---- timeline view and playback ------------------------------------------------------------
// The loop measurement ("LOOP" lines); ends the process, never calls back.
void loopTest(const ContextPtr& context);
// The scrub sweep and seek measurement ("SCRUB" and "SEEK" lines).
void scrubTest(const ContextPtr& context, Done done);

// ---- analysis ------------------------------------------------------------------------------
// How many of 101 instant frames each video asset can give ("SCRUB … frames ready").
void scrubStripReadiness(const ContextPtr& context, Done done);
// Two scene analyses of the file ("SCENES" lines); `done` once its duration is known.
void scenes(const ContextPtr& context, const QString& path, Done done);
// Transcribes the file ("TRANSCRIBE" line); `done` when the transcription ends.
void transcribe(const ContextPtr& context, const QString& path, Done done);

// ---- import, captions and hand-off ---------------------------------------------------------
// Starts importing the file; the import scenario runs when it completes.
void importTest(const ContextPtr& context, const QString& path, bool offerMatch, Done done);
// Imports the file, then runs the captions scenario with the second value.
void captionsTest(const ContextPtr& context, const QString& path, const QString& picturePath, Done done);
// Imports the file, then runs the player hand-off scenario.
void handoffTest(const ContextPtr& context, const QString& path, Done done);

}  // namespace qf::scenarios
