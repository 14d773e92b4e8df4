#include "magic/local/local_support.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "magic/local/request_text.h"

namespace qf::local_support {

double snapped(double t, double fps) {
    if (!(fps > 0)) return t;
    return std::round(t * fps) / fps;
}

long long rounded(double v) { return static_cast<long long>(std::llround(v)); }

std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string padded(const std::string& text) { return " " + request_text::lowered(text) + " "; }

std::vector<MagicMention::Found> clipMentions(const std::string& typed, const Project& project) {
    return MagicMention::find(QString::fromStdString(typed), project.assets, MagicMention::clipLabels(project), {}, {});
}

std::set<Uuid> mentionedFileClips(const std::vector<MagicMention::Found>& mentions, const Project& project) {
    std::set<Uuid> files;
    for (const auto& f : mentions)
        if (f.mention.kind == MagicMention::Kind::media) files.insert(f.mention.id);
    std::set<Uuid> ids;
    if (files.empty()) return ids;
    for (const Clip& c : project.clips)
        if (c.assetID && files.contains(*c.assetID)) ids.insert(c.id);
    return ids;
}

std::set<Uuid> targetSet(const std::vector<MagicMention::Found>& mentions, const std::string& lowered,
                         const std::vector<Uuid>& selected, const Project& project) {
    std::set<Uuid> ids = mentionedFileClips(mentions, project);
    bool selection = false;
    for (const auto& f : mentions) {
        if (f.mention.kind == MagicMention::Kind::clip) ids.insert(f.mention.id);
        if (f.mention.kind == MagicMention::Kind::selected) selection = true;
    }
    if (selection || request_text::contains(lowered, "selected") || ids.empty())
        ids.insert(selected.begin(), selected.end());
    return ids;
}

bool isPicture(const Clip& clip) { return clip.kind == ClipKind::video || clip.kind == ClipKind::image; }

std::string capitalised(std::string text) {
    if (text.empty()) return text;
    QString q = QString::fromStdString(text);
    q[0] = q[0].toUpper();
    return q.toStdString();
}

}  // namespace qf::local_support

#include "magic/core/draft_plans.h"

namespace qf::local_support {

std::set<Uuid> allClipIDs(const Project& project) {
    std::set<Uuid> ids;
    for (const auto& c : project.clips) ids.insert(c.id);
    return ids;
}

LocalPointed::Outcome planned(const Project& base, const std::vector<MagicEdit>& edits, std::string said) {
    return {MCPDraftPlanning::plan(base, edits), std::move(said)};
}

std::optional<Uuid> mainVideoTrack(const Project& project, const std::function<bool(const Clip&)>& holds) {
    for (const auto& t : project.videoTracks)
        for (const auto& c : project.clips)
            if (c.trackID == t.id && holds(c)) return t.id;
    return std::nullopt;
}

MagicEdit addTrackEdit(TrackKind kind, const Uuid& id, std::string label) {
    return MagicEdit::change(std::nullopt, std::move(label), [kind, id](Project& p) {
        Track t(kind);
        t.id = id;
        (kind == TrackKind::audio ? p.audioTracks : p.videoTracks).push_back(t);
    });
}

bool says(const std::string& lowered, std::initializer_list<const char*> phrases) {
    for (const char* p : phrases)
        if (lowered.find(p) != std::string::npos) return true;
    return false;
}

}  // namespace qf::local_support
