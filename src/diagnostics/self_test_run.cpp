/*
 * Answers lookups on the state of a self-test run and keeps its checks sorted. The table takes an
 * entry only when its name has a place in the run order and is not yet taken, so checks may be
 * registered in any sequence. The shared needs are predicates over the imported fixtures, so they
 * mean something only once the set-up has filled that list.
 */
#include "diagnostics/self_test_run.h"

#include <algorithm>

#include <QDir>

#include "analysis/subject_mattes.h"
#include "diagnostics/run_order.h"
#include "editor/render_inputs.h"
#include "media/media_store.h"
#include "speech/transcripts.h"

namespace qf::diagnostics {

// Defined here because the header only forward-declares MediaStore, and destroying the unique_ptr
// needs the complete type.
SelfTestRun::SelfTestRun() = default;
SelfTestRun::~SelfTestRun() = default;

std::optional<MediaAsset> SelfTestRun::fixture(const QString& name) const {
    const std::string tail = name.toStdString();
    // A plain suffix match: "clip.mp4" also finds "a_clip.mp4", and the earliest import wins.
    for (const MediaAsset& a : fixtures)
        if (a.path.size() >= tail.size() && a.path.compare(a.path.size() - tail.size(), tail.size(), tail) == 0)
            return a;
    return std::nullopt;
}

QString SelfTestRun::out(const QString& name) const { return QDir(outDir).filePath(name); }

CompositionInputs SelfTestRun::inputs() const {
    return renderInputs(*media, Transcripts::shared(), SubjectMattes::shared());
}

CheckEntry::Body inOneTurn(std::function<void(SelfTestRun&)> work) {
    return [work = std::move(work)](SelfTestRun& run, CheckEntry::Done done) {
        work(run);
        done();
    };
}

bool CheckTable::add(CheckEntry entry) {
    const int place = placeInRunOrder(entry.name);
    if (place < 0) return false;
    for (const CheckEntry& e : entries_)
        if (e.name == entry.name) return false;
    // With places 1 and 4 in the table, a new entry at 3 goes in before the 4.
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [&](const CheckEntry& e) { return placeInRunOrder(e.name) > place; });
    entries_.insert(at, std::move(entry));
    return true;
}

CheckNeed needsTestAsset(std::string failReason) {
    return {[](const SelfTestRun& run) {
                return std::any_of(run.fixtures.begin(), run.fixtures.end(), [](const MediaAsset& a) {
                    return a.kind == MediaKind::video && a.hasAudio && a.duration >= 4.0;
                });
            },
            std::move(failReason)};
}

CheckNeed needsSoundSource(std::string failReason) {
    return {[](const SelfTestRun& run) {
                return std::any_of(run.fixtures.begin(), run.fixtures.end(), [](const MediaAsset& a) {
                    return a.kind == MediaKind::audio || (a.kind == MediaKind::video && a.hasAudio);
                });
            },
            std::move(failReason)};
}

}  // namespace qf::diagnostics
