#include "magic/local/local_captions.h"

#include <algorithm>

#include <QRegularExpression>

#include "magic/local/local_support.h"
#include "magic/local/music_bed.h"
#include "magic/local/request_text.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// Whether a song clip lies under the edit as its music rather than as a voice.
// Captions come from the speech in the edit's own clips, and the music bed
// ducks those under the song, which alone would make it look like a voice
// track: a song is music when its track ducks under another one (the song
// under the voices), or when only the shots' own sound ducks under it.
bool musicBed(const Project& project, const Clip& song) {
    const Track* own = nullptr;
    for (const Track& t : project.audioTracks)
        if (t.id == song.trackID) own = &t;
    if (!own) return false;
    if (own->duckUnder) return true;
    bool shotsBeneath = false, othersBeneath = false;
    for (const Track& t : project.audioTracks) {
        if (t.duckUnder != song.trackID) continue;
        for (const Clip& c : project.clips) {
            if (c.trackID != t.id || c.kind != ClipKind::audio) continue;
            const auto a = project.asset(c.assetID);
            (a && a->kind == MediaKind::video ? shotsBeneath : othersBeneath) = true;
        }
    }
    return shotsBeneath && !othersBeneath;
}

// A voiceover or narration, a sound file of its own, is named.
bool overSaid(const Ask& ask) {
    static const QRegularExpression over(QStringLiteral("\\b(?:voice[- ]?overs?|narrat\\w*)\\b"));
    return over.match(QString::fromStdString(ask.words).toLower()).hasMatch();
}

}  // namespace

std::vector<Uuid> LocalCaptions::voiceFiles(const Ask& ask, const Project& project) {
    std::vector<Uuid> out;
    if (ask.what != Ask::What::captions || ask.remove || ask.target.kind != AskTarget::Kind::edit) return out;
    static const QRegularExpression voiced(
        QStringLiteral("\\b(?:voices?|speech|talk\\w*|spoken|dialog\\w*|speak\\w*|said|says|say)\\b"));
    if (!overSaid(ask) && !voiced.match(QString::fromStdString(ask.words).toLower()).hasMatch()) return out;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio || c.linkID || c.freeze.value_or(false) || project.isLocked(c.trackID)) continue;
        const auto asset = project.asset(c.assetID);
        if (asset && asset->kind == MediaKind::audio && !musicBed(project, c)) out.push_back(c.id);
    }
    return out;
}

std::set<Uuid> LocalCaptions::targets(const Project& project, const std::vector<Uuid>& selected) {
    std::set<Uuid> chosen = captionTargets(project, {selected.begin(), selected.end()});
    if (chosen.empty()) {
        chosen = defaultCaptionTargets(project);
        for (const Clip& song : MusicBed::songs(project))
            if (musicBed(project, song)) chosen.erase(song.id);
    }
    return project.unlocked(chosen);
}

Outcome LocalCaptions::plan(const Ask& ask, const MagicPointers& pointers, const Project& project,
                            const TranscriptFor& transcript) {
    if (ask.remove) {
        if (!project.captions) return Outcome::saying("There are no captions to remove.");
        return planned(project,
                       {MagicEdit::change(std::nullopt, "No captions",
                                          [](Project& p) {
                                              p.captions.reset();
                                              p.captionFixes.reset();
                                              p.clips.mutateWhere([](const Clip& c) { return c.captioned.has_value(); },
                                                                  [](Clip& c) { c.captioned.reset(); });
                                          })},
                       "Removed the captions.");
    }
    // The clips the ask names, else the selection, else the clips that carry speech.
    std::vector<Uuid> named = ask.target.kind == AskTarget::Kind::edit ? pointers.selected : ask.target.clips;
    for (const Clip& c : project.clips)
        if (c.assetID && std::find(ask.target.files.begin(), ask.target.files.end(), *c.assetID) != ask.target.files.end())
            named.push_back(c.id);
    std::set<Uuid> chosen = targets(project, named);
    // Said of the voiceover ("caption the voiceover"), the captions are of the sound files in
    // the edit where words are heard; said of the talking or the voices, those are captioned
    // beside the shots that talk.
    if (named.empty()) {
        std::set<Uuid> spoken;
        for (const Uuid& id : voiceFiles(ask, project)) {
            const auto c = project.clip(id);
            const auto asset = c ? project.asset(c->assetID) : std::nullopt;
            if (!asset) continue;
            const auto heard = transcript(*asset);
            if (heard && !CaptionLayout::blocks(*c, *asset, heard->words, {}).empty()) spoken.insert(id);
        }
        if (overSaid(ask) && !spoken.empty()) chosen = spoken;
        else chosen.insert(spoken.begin(), spoken.end());
    }
    if (chosen.empty()) return Outcome::saying("There's no one talking to caption. Pick a clip with sound and ask again.");
    // Captions go only where words are heard: a clip whose words are known and hold none
    // (wind, a crowd, a motor) gets none, and the note names it. A clip whose words are not
    // known keeps its mark, so its captions show once they are.
    std::vector<std::string> quiet;
    std::set<Uuid> quietClips;
    for (const Clip& c : project.clips) {
        if (!chosen.contains(c.id) || !c.assetID) continue;
        const auto asset = project.asset(c.assetID);
        if (!asset) continue;
        const auto heard = transcript(*asset);
        if (!heard) continue;
        std::vector<CaptionFix> fixes;
        if (project.captionFixes)
            if (const auto f = project.captionFixes->find(*c.assetID); f != project.captionFixes->end()) fixes = f->second;
        if (!CaptionLayout::blocks(c, *asset, heard->words, fixes).empty()) continue;
        quietClips.insert(c.id);
        const std::string name = request_text::baseName(QString::fromStdString(asset->name)).toStdString();
        if (std::find(quiet.begin(), quiet.end(), name) == quiet.end()) quiet.push_back(name);
    }
    if (!quiet.empty() && quietClips.size() == chosen.size())
        return Outcome::saying("No one is heard talking in " + listed(quiet) +
                               ", so Local added no captions. Pick a clip where someone talks and ask again.");
    for (const Uuid& id : quietClips) chosen.erase(id);
    Project captioned = project;
    addCaptions(captioned, chosen);
    const auto n = CaptionLayout::blocks(captioned, transcript).size();
    // The card points at the earliest target in the project's own order.
    Uuid first = *chosen.begin();
    for (const auto& c : project.clips)
        if (chosen.contains(c.id)) {
            first = c.id;
            break;
        }
    const std::string said =
        n > 0 ? "Captioned what's said: " + std::to_string(n) + " caption" + (n == 1 ? "" : "s") + " on the caption track."
              : std::string("Added a caption track, but no speech was heard in ") +
                    (chosen.size() == 1 ? "that clip" : "those clips") + ".";
    const std::string unheard =
        quiet.empty() ? std::string()
                      : " No one talks in " + listed(quiet) + ", so " + (quiet.size() == 1 ? "it has" : "they have") +
                            " no captions.";
    return planned(project, {MagicEdit::change(first, "Captions", [chosen](Project& p) { addCaptions(p, chosen); })},
                   said + unheard);
}

}  // namespace qf
