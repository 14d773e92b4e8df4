// What an agent reads of the library: the items, the built-in looks and what
// is said in a file. Nothing here changes the project or the library.

#include <map>

#include <QString>

#include "analysis/media_notes.h"
#include "analysis/scene_tag_store.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "mcp/text_units.h"
#include "mcp/tools/mcp_tools.h"
#include "model/media_tree.h"
#include "platform/core/json_coding.h"
#include "render/looks.h"
#include "speech/transcripts.h"

namespace qf::MCPTools {
namespace {

// Describes library items for an agent, from a bare entry to a full transcript. The lookups
// sceneTags and transcriptOf turn an asset id into its stored file and ask the matching store; the
// list tool and the media search both build on them. listMedia first works out which tags are too
// common to tell items apart, then passes that set to the longer assetJSON for each item.
// getTranscript checks for sound and for speech support, then waits on the transcript store and
// answers from its callback.
constexpr int kTopTags = 20;
constexpr int kShownTags = 8;
constexpr int kSaysCharacters = 120;
constexpr double kSentenceGap = 0.8;
constexpr double kSpeechGap = 0.45;
constexpr double kShortestPause = 0.5;
constexpr double kTranscriptWait = 90;

// Up to `keep` user-perceived characters, and an ellipsis when there were more.
std::string opening(const std::string& text, int keep) {
    // Counting graphemes rather than bytes or code units keeps an accented letter or a joined
    // emoji whole at the cut. A text of 121 comes back as 120 and the ellipsis; one of 120 is
    // returned untouched.
    const QStringList g = graphemes(QString::fromStdString(text));
    if (g.size() <= keep) return text;
    return (g.mid(0, keep).join(QString()) + QChar(0x2026)).toStdString();
}

// A transcript that can't be given is still a normal answer, with a state the agent can act on and
// a note that explains it, not a tool error.
Json status(const MediaAsset& asset, const char* state, const std::string& note) {
    return {{"asset_id", asset.id.toString()}, {"status", state}, {"note", note}};
}

}  // namespace

// Empty both when the library has no tag file for the asset and when the store has no tags from
// it; callers treat the two alike.
std::optional<SceneTags> sceneTags(MediaStore& media, const Uuid& asset) {
    const auto url = media.tagURL(asset);
    if (!url) return std::nullopt;
    return SceneTagStore::shared().tags(QString::fromStdString(*url));
}

std::optional<Transcript> transcriptOf(MediaStore& media, Transcripts& transcripts, const Uuid& asset) {
    const auto sound = media.soundURL(asset);
    if (!sound) return std::nullopt;
    return transcripts.transcript(*sound);
}

// The facts that hold for the kind at hand: a photo gets no duration, a sound no size, and only a
// video a frame rate and has_audio. Keys that don't apply are left out instead of being set to 0.
Json assetJSON(const MediaAsset& asset) {
    Json out = {{"id", asset.id.toString()},
                {"name", asset.name},
                {"kind", std::string(json::enumName(asset.kind))},
                {"path", asset.path}};
    if (asset.kind != MediaKind::image) out["duration"] = three(asset.duration);
    if (asset.kind != MediaKind::audio) {
        out["width"] = asset.width;
        out["height"] = asset.height;
    }
    if (asset.kind == MediaKind::video) {
        out["fps"] = three(asset.fps);
        out["has_audio"] = asset.hasAudio;
    }
    return out;
}

Json assetJSON(const MediaAsset& asset, MediaStore& media, Transcripts& transcripts,
               const std::set<std::string>& common) {
    Json out = assetJSON(asset);
    if (const auto tags = sceneTags(media, asset.id)) {
        Json shows = Json::array();
        // Common tags are skipped before the count, so they don't use up the eight places. If 5 of
        // the top 20 are common, the first 8 of the other 15 are shown.
        for (const std::string& name : tags->top(kTopTags)) {
            if (common.count(name)) continue;
            shows.push_back(name);
            if (shows.size() == kShownTags) break;
        }
        if (!shows.empty()) out["shows"] = shows;
    }
    if (const auto note = MediaNotes::note(QString::fromStdString(asset.path))) out["notes"] = note->text;
    if (const auto transcript = transcriptOf(media, transcripts, asset.id)) {
        // A false here means the file was heard and holds no words; with no transcript at hand the
        // key is missing altogether.
        out["speech"] = !transcript->words.empty();
        if (!transcript->words.empty()) out["says"] = opening(transcript->text(), kSaysCharacters);
    }
    return out;
}

// Tags found on at least 60% of the tagged items. They describe the library as a whole and would
// say little about any one item, so the list leaves them out.
std::set<std::string> commonTags(const Project& project, MediaStore& media) {
    int tagged = 0;
    std::map<std::string, int> counts;
    for (const MediaAsset& asset : project.assets) {
        const auto tags = sceneTags(media, asset.id);
        if (!tags) continue;
        ++tagged;
        // The set makes an item count once for a name, even if its tags repeat it; otherwise one
        // item could push a tag over the limit.
        std::set<std::string> names;
        for (const auto& tag : tags->tags) names.insert(tag.name);
        for (const std::string& name : names) ++counts[name];
    }
    std::set<std::string> common;
    // With fewer than four tagged items a share means little, and a lone item would have all its
    // tags dropped. At four the limit is 2.4, so a tag must be on three of them.
    if (tagged < 4) return common;
    for (const auto& [name, count] : counts)
        if (count >= 0.6 * tagged) common.insert(name);
    return common;
}

// The silences between stretches of speech, including those before the first and after the last.
// Speech at 1–3 and 3.6–5 in a file of 5.3 seconds gives pauses 0–1 and 3–3.6; the last 0.3 is
// under the half second needed. The spans must come in time order.
std::vector<Transcript::Span> pauses(const Transcript& transcript, double duration) {
    std::vector<Transcript::Span> out;
    double previous = 0;
    for (const Transcript::Span& span : transcript.speech(kSpeechGap)) {
        if (span.start - previous >= kShortestPause) out.push_back({previous, span.start});
        previous = span.end;
    }
    if (duration - previous >= kShortestPause) out.push_back({previous, duration});
    return out;
}

Json transcriptJSON(const Transcript& transcript, const MediaAsset& asset, bool words) {
    Json out = {{"asset_id", asset.id.toString()}, {"name", asset.name}, {"duration", three(asset.duration)}};
    // Returns early, so a file without speech has neither sentences nor pauses, and its silence
    // isn't listed as one long pause.
    if (transcript.words.empty()) {
        out["status"] = "no_speech";
        out["note"] = "Nobody talks in it (or only music or noise).";
        return out;
    }
    out["status"] = "ready";
    out["language"] = transcript.language;
    out["times"] = "Seconds in the file. A clip plays the file from its source_start.";
    Json sentences = Json::array();
    for (const Transcript::Sentence& s : transcript.sentences(kSentenceGap))
        sentences.push_back({{"start", three(s.start)}, {"end", three(s.end)}, {"text", s.text}});
    out["sentences"] = sentences;
    Json gaps = Json::array();
    for (const Transcript::Span& p : pauses(transcript, asset.duration))
        gaps.push_back({{"start", three(p.start)}, {"end", three(p.end)}});
    out["pauses"] = gaps;
    // Added only on request, since a list with an entry for each word can be far longer than the
    // sentences. Each entry is a bare array of start, end and text to keep it compact.
    if (words) {
        Json list = Json::array();
        for (const Transcript::Word& w : transcript.words) list.push_back(Json::array({three(w.start), three(w.end), w.text}));
        out["words"] = list;
    }
    return out;
}

void listMedia(const CallPtr& call) {
    call->run([&] {
        const Project project = call->now();
        MediaStore& media = call->model->library().media();
        // Worked out once for the whole project, as it looks up the tags of every asset; doing so
        // inside the loop would repeat that for each item.
        const std::set<std::string> common = commonTags(project, media);
        const MediaTree tree(project);
        Json list = Json::array();
        for (const MediaAsset& asset : project.assets) {
            Json item = assetJSON(asset, media, *call->transcripts, common);
            // An item the tree gives no place gets no folder key.
            if (const auto place = tree.place.find(asset.id); place != tree.place.end())
                item["folder"] = tree.label(place->second);
            list.push_back(std::move(item));
        }
        return json(list);
    });
}

void listLooks(const CallPtr& call) {
    call->run([] {
        Json names = Json::array();
        for (const auto& look : BuiltInLook::all()) names.push_back(std::string(look.name));
        return json(names);
    });
}

void getTranscript(const CallPtr& call) {
    call->run([&]() -> Json {
        const MediaAsset asset = assetArg(call->arguments, call->now());
        const Json noSound = status(asset, "no_sound", asset.name + " has no sound.");
        if (asset.kind == MediaKind::image) return json(noSound);
        const auto sound = call->model->library().media().soundURL(asset.id);
        if (!sound) return json(noSound);
        // Checked after the sound, so a silent file is reported as such even where speech can't be
        // transcribed at all.
        if (!Transcripts::available()) return json(status(asset, "unavailable", Transcripts::kUnavailableText));

        const bool words = boolValue(call->arguments, "words").value_or(false);
        Transcripts* store = call->transcripts;
        const std::string path = *sound;
        store->ready(path, kTranscriptWait, call->context, [call, store, asset, path, words](
                                                               std::optional<Transcript> transcript) {
            // The outer run is over by now, so the late reply gets a run of its own, which lets
            // the callback return its Json just as the direct tools do.
            call->run([&] {
                if (transcript) return json(transcriptJSON(*transcript, asset, words));
                // An empty result doesn't say why, so the store is asked. Only a known unsupported
                // language gets its own status, because the person can change that setting;
                // everything else is reported as failed.
                if (store->state(path) == Transcripts::State::unsupported && store->unsupportedLanguage()) {
                    return json(status(asset, "unsupported_language",
                                       *store->unsupportedLanguage() +
                                           " speech can't be transcribed on this computer (its on-device speech "
                                           "recognition doesn't have it). The person can choose the speech language "
                                           "in Quillframe's Settings \u203A General."));
                }
                return json(status(asset, "failed", "Couldn't hear what's said in " + asset.name + "."));
            });
        });
        return nullptr;  // answered when the transcript is ready
    });
}

}  // namespace qf::MCPTools
