#pragma once

// The choices an "@" offers while a Magic request is typed: the selection,
// the playhead, the in/out range, the categories that lead to files,
// folders, clips and markers, and the things of each category. The list is
// built afresh from the project for every query; only the labels, which are
// costly on a large project, are kept per project revision.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "magic/core/magic_mention.h"
#include "model/project.h"

namespace qf {

class EditorModel;

// The labels a project's mentions are made of, shared by the choice list and
// the bold display.
struct MentionLabels {
    std::vector<MagicMention::ClipLabel> clips;
    std::vector<MagicMention::MarkerLabel> markers;
    std::vector<MagicMention::FolderLabel> folders;
    // The clips' and markers' names in lower case, in the same order, made
    // with the labels so a typed query is matched without lowering every
    // name again; empty for labels put together by hand.
    std::vector<QString> clipKeys;
    std::vector<QString> markerKeys;

    static MentionLabels of(const Project& project);
    // The labels of `project`, made again only when what they are made of
    // (clips, tracks, media, markers, folders) changed since the last call.
    // Main thread.
    static std::shared_ptr<const MentionLabels> cached(const Project& project);
};

// What the choices are built from: the project and where the user is.
struct MentionInputs {
    const Project& project;
    const std::set<Uuid>& selection;
    double playhead = 0;
    const MentionLabels& labels;
};

struct MentionOption {
    QString id;       // unique within one list
    QString name;     // follows "@" in the row and in the request
    QString detail;   // the faint text at the row's right end
    bool enabled = true;
    bool opensList = false;  // a category: its name is inserted without a space
    std::optional<std::uint32_t> tint{};  // 0xRRGGBB, markers only

    friend bool operator==(const MentionOption&, const MentionOption&) = default;

    // The choices for the text typed after "@".
    static std::vector<MentionOption> list(const QString& query, const MentionInputs& inputs);
    static std::vector<MentionOption> list(const QString& query, const EditorModel& model);
};

namespace MentionText {
// "1:05.0": whole minutes and the seconds with one decimal; below 0 reads 0.
QString clock(double seconds);
// "1:00": a file's length rounded to whole seconds.
QString duration(double seconds);
// "1 file", "3 files"; `noun` is "file", "clip" or "folder".
QString count(std::size_t n, const QString& noun);
// The clips a selection counts as: a linked sound selected with its picture is one.
std::size_t selectedClips(const Project& project, const std::set<Uuid>& selection);
// The dot colour of a marker tint.
std::uint32_t tint(Marker::Tint tint);
}  // namespace MentionText

}  // namespace qf
