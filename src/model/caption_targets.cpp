/*
 * Chooses the clips that can carry captions and edits the three pieces of caption state in a
 * project: the track, the marks on clips and the corrections kept per media. The target functions
 * only read the project and return ids, which addCaptions and removeCaptions take as given.
 * Removing the last mark ends in removeCaptionTrack, so no track or correction outlives the marks.
 * setCaptionText touches the corrections alone.
 */
#include "model/caption_targets.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qf {

namespace {

// Fixes closer than this to a time belong to the same transcript word.
constexpr double kSameWord = 0.0005;

bool isFreezeOrReversed(const Clip& c) { return c.freeze.value_or(false) || c.reversed.value_or(false); }

}  // namespace

std::vector<Clip> captionedClips(const Project& project) {
    std::vector<Clip> out;
    if (!project.captions) return out;
    for (const Clip& c : project.clips)
        if (c.captioned.value_or(false) && c.kind == ClipKind::audio && !isFreezeOrReversed(c)) out.push_back(c);
    return out;
}

std::set<Uuid> captionTargets(const Project& project, const std::set<Uuid>& ids) {
    std::set<Uuid> out;
    if (ids.empty()) return out;
    const std::set<Uuid> widened = project.linked(ids);
    // A reversed clip passes this filter and can be marked, while captionedClips leaves it out for
    // as long as `reversed` is true.
    for (const Clip& c : project.clips)
        if (widened.contains(c.id) && c.kind == ClipKind::audio && !c.freeze.value_or(false)) out.insert(c.id);
    return out;
}

std::set<Uuid> defaultCaptionTargets(const Project& project) {
    std::unordered_set<Uuid> voiceTracks;
    // `duckUnder` holds the id of the track a track gives way to, so the set gathers the voice
    // tracks and not the ones that duck.
    for (const Track& t : project.audioTracks)
        if (t.duckUnder) voiceTracks.insert(*t.duckUnder);
    std::set<Uuid> out;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio || c.freeze.value_or(false) || !c.assetID) continue;
        auto asset = project.asset(c.assetID);
        if (!asset) continue;
        if (asset->kind == MediaKind::video || voiceTracks.contains(c.trackID)) out.insert(c.id);
    }
    return out;
}

void addCaptions(Project& project, const std::set<Uuid>& ids) {
    if (!project.captions) project.captions = CaptionTrack{};
    const auto& list = project.clips.get();
    // Comparing with true also catches a stored false, and clips already marked are not written
    // again.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (ids.contains(list[i].id) && list[i].captioned != std::optional<bool>(true))
            project.clips.at(i).captioned = true;
}

void removeCaptionTrack(Project& project) {
    project.captions.reset();
    project.captionFixes.reset();
    const auto& list = project.clips.get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].captioned) project.clips.at(i).captioned.reset();
}

void removeCaptions(Project& project, const std::set<Uuid>& ids) {
    {
        const auto& list = project.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (ids.contains(list[i].id) && list[i].captioned) project.clips.at(i).captioned.reset();
    }
    // Corrections belong to media, not to clips, so this pass runs after the marks are cleared and
    // collects the media still in use. With two marked clips of one file, unmarking the first
    // keeps the file's corrections and unmarking the second drops them.
    std::unordered_set<Uuid> stillUsed;
    bool anyMarked = false;
    for (const Clip& c : project.clips) {
        if (!c.captioned.value_or(false)) continue;
        anyMarked = true;
        if (c.assetID) stillUsed.insert(*c.assetID);
    }
    if (!anyMarked) {
        removeCaptionTrack(project);
        return;
    }
    if (!project.captionFixes) return;
    for (auto it = project.captionFixes->begin(); it != project.captionFixes->end();) {
        if (stillUsed.contains(it->first))
            ++it;
        else
            it = project.captionFixes->erase(it);
    }
    // An emptied map goes back to absent, the state removeCaptionTrack leaves.
    if (project.captionFixes->empty()) project.captionFixes.reset();
}

std::vector<std::string> captionWords(const std::string& text) {
    // Unicode white space, not only ASCII: a no-break space separates words too.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Without skipping empty parts, a leading or trailing space would add an empty word and upset
    // the count that setCaptionText compares with the covered times.
    const QStringList parts = QString::fromStdString(text).split(space, Qt::SkipEmptyParts);
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(parts.size()));
    for (const QString& p : parts) words.push_back(p.toStdString());
    return words;
}

void setCaptionText(Project& project, const Uuid& assetID, const std::vector<double>& covered,
                    const std::string& text) {
    const std::vector<std::string> words = captionWords(text);
    // Starting from a copy of the media's earlier fixes keeps the corrections of words outside
    // `covered`.
    std::vector<CaptionFix> fixes;
    if (project.captionFixes) {
        if (auto it = project.captionFixes->find(assetID); it != project.captionFixes->end()) fixes = it->second;
    }
    // Old fixes near the time are erased before the new one is added, so repeated edits don't pile
    // up: a fix at 1.0003 gives way to one at 1.0, while one at 1.0006 stays.
    auto record = [&fixes](double t, std::string fixText, bool merged) {
        std::erase_if(fixes, [t](const CaptionFix& f) { return std::abs(f.start - t) < kSameWord; });
        fixes.push_back(CaptionFix{.start = t, .text = std::move(fixText),
                                   .merged = merged ? std::optional<bool>(true) : std::nullopt});
    };
    // For times 1.0 and 1.4, "hello world" puts one word on each; "hello" alone goes to 1.0 and
    // leaves 1.4 empty and merged.
    if (!words.empty() && words.size() == covered.size()) {
        for (std::size_t i = 0; i < covered.size(); ++i) record(covered[i], words[i], false);
    } else if (!words.empty()) {
        std::string joined;
        for (const auto& w : words) joined += (joined.empty() ? "" : " ") + w;
        for (std::size_t i = 0; i < covered.size(); ++i)
            record(covered[i], i == 0 ? joined : std::string(), i != 0);
    } else {
        // Blanked words carry no merged mark, which tells them apart from words folded into the
        // first one.
        for (double t : covered) record(t, std::string(), false);
    }
    std::stable_sort(fixes.begin(), fixes.end(), [](const CaptionFix& a, const CaptionFix& b) { return a.start < b.start; });
    if (!project.captionFixes) project.captionFixes.emplace();
    (*project.captionFixes)[assetID] = std::move(fixes);
}

}  // namespace qf
