// Tools that let an agent see and measure the media before it edits: best
// moments and beats, a contact sheet, a frame of the cut, and a search by what
// items show and what is said in them. None changes anything.

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "analysis/contact_sheet.h"
#include "analysis/media_notes.h"
#include "analysis/music_analysis.h"
#include "analysis/scene_tags.h"
#include "editor/command_services.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "mcp/text_units.h"
#include "mcp/tools/mcp_tools.h"
#include "magic/planning/auto_planner.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"

namespace qf::MCPTools {
namespace {

// Answers an agent's requests to measure, view and search media. Each tool runs its body through
// call->run, where arguments are read and refusals are thrown as MCPToolError. Analysis and
// contact sheets then go through offMain: the worker reads the file, and a main-thread callback
// builds the reply and sends it with call->answer or call->fail, while the body itself has already
// returned null. getFrame works the same way through the model's snapshot callback. searchMedia
// needs no callback: it goes through the project's assets, looks up their tags and transcripts,
// and returns its reply directly.
constexpr double kDefaultMomentLength = 2;
constexpr int kMomentCount = 5;
// Caps the list of bar starts, not the beats counted: at four beats to a bar, 80 bars cover about
// 320 beats, and beat_count still tells the full number for longer music.
constexpr int kMaxBarStarts = 80;
constexpr int kDefaultFrames = 6;
constexpr std::size_t kTagTimes = 8;
constexpr std::size_t kPlaces = 10;

// Runs `work` on the tools' worker (it reads media and blocks) and hands its
// result to `then` on the main thread while the tools' context lives.
template <class T>
void offMain(const CallPtr& call, std::function<T()> work, std::function<void(T)> then) {
    // Callers spell out T, because a lambda passed as std::function gives the compiler nothing to
    // deduce it from.
    runThenOnMain(*call->worker, call->context, std::move(work), std::move(then));
}

std::string iso8601(const json::Date& date) {
    const auto ms = static_cast<qint64>(std::floor(date.unixSeconds())) * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Takes every fourth beat as the start of a bar, counted from barPhase, so the reply assumes four
// beats to a bar.
Json musicJSON(const MusicAnalysis& music) {
    Json bars = Json::array();
    for (std::size_t i = 0; i < music.beats.size() && bars.size() < kMaxBarStarts; ++i) {
        // The remainder of a negative number is negative in C++, so 4 is added and the remainder
        // taken again. With barPhase 1, beat 0 gives -1, then 3, and is no bar start; beats 1, 5
        // and 9 give 0 and are.
        const long long phase = ((static_cast<long long>(i) - music.barPhase) % 4 + 4) % 4;
        if (phase == 0) bars.push_back(three(music.beats[i]));
    }
    return {{"bpm", three(music.bpm)},
            // A tempo of 0 has no beat length; 0 keeps the reply valid JSON.
            {"beat_length", music.bpm > 0 ? three(60 / music.bpm) : 0.0},
            {"beat_count", music.beats.size()},
            {"first_beat", music.beats.empty() ? 0.0 : three(music.beats.front())},
            {"bar_starts", bars}};
}

// Condenses the samples of one clip into a few facts: the best moments, the mean brightness, and
// whether one sample or more shows a face or was marked as utility.
Json clipAnalysisJSON(const ClipAnalysis& analysis, const MediaAsset& asset, double momentLength) {
    const auto score = AutoPlanner::scorer(analysis.samples);
    Json best = Json::array();
    for (const auto& m : AutoPlanner::moments(analysis, asset.duration, momentLength, kMomentCount, score))
        best.push_back({{"start", three(m.start)}, {"end", three(m.end)}, {"score", three(m.score)}, {"faces", m.faces}});
    // One pass gathers all three: luma is summed for the mean, while a single sample is enough to
    // set either flag for the whole clip. A sample with no utility verdict counts as false.
    double luma = 0;
    bool faces = false, utility = false;
    for (const auto& s : analysis.samples) {
        luma += s.luma;
        faces = faces || s.faces >= 1;
        utility = utility || s.utility.value_or(false);
    }
    // The shorter of the two durations is reported, so the agent isn't offered time that either
    // the analysis or the library item lacks. Without samples the divisor is 1, which makes the
    // brightness 0 instead of 0/0, a value JSON can't hold.
    Json out = {{"duration", three(std::min(analysis.duration, asset.duration))},
                {"best_moments", best},
                {"average_brightness",
                 three(luma / static_cast<double>(std::max<std::size_t>(analysis.samples.size(), 1)))},
                {"has_faces", faces}};
    // Present only when the analysis found a creation date; likewise the screenshot key below
    // appears only when true, so a missing key means there is nothing to tell.
    if (analysis.created) out["filmed"] = iso8601(*analysis.created);
    if (utility) out["looks_like_a_screenshot_or_document"] = true;
    return out;
}

// The text that goes with a contact sheet. It names the times the sheet reports back, not those
// asked for, so the labels belong to the frames actually drawn.
std::string lookCaption(const MediaAsset& asset, const std::vector<double>& times) {
    std::string caption;
    if (asset.kind == MediaKind::image) {
        caption = asset.name + ", a photo.";
    } else {
        std::string shown;
        for (double t : times) shown += (shown.empty() ? "" : ", ") + ContactSheet::label(t).toStdString();
        caption = asset.name + ", " + threeText(asset.duration) + "s long. Frames at " + shown +
                  ", left to right, top to bottom.";
    }
    // Either way the agent is pointed to note_media: to extend the notes already saved for this
    // path, or to write the first ones.
    if (const auto note = MediaNotes::note(QString::fromStdString(asset.path)))
        caption += " Its saved notes: " + note->text + " Update them with note_media if you see more.";
    else
        caption += " Save what you see with note_media.";
    return caption;
}

// Encodes in memory. A null image, a buffer that won't open and a failed encoding all give
// nullopt, which getFrame turns into one failure message.
std::optional<QByteArray> png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

// Splits on spaces and drops filler words, so "a dog on the beach" leaves "dog" and "beach". The
// stop list is lower case, so the text must be lowered first, as searchMedia does.
std::vector<std::string> searchWords(const std::string& shows) {
    static const std::set<std::string> stop = {"a", "an", "the", "of", "in", "on", "at", "with"};
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= shows.size()) {
        // With no further space, find gives npos, which min brings down to the text's length; the
        // last word is then taken and the next start lies past the end, ending the loop. Double
        // spaces yield empty words, skipped below.
        const std::size_t space = std::min(shows.find(' ', at), shows.size());
        const std::string word = shows.substr(at, space - at);
        if (!word.empty() && !stop.count(word)) words.push_back(word);
        at = space + 1;
    }
    return words;
}

std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

}  // namespace

void analyzeMedia(const CallPtr& call) {
    call->run([&]() -> Json {
        const MediaAsset asset = assetArg(call->arguments, call->now());
        // The path, the kind and the asset are copied into the callbacks, as the locals here are
        // gone by the time those run.
        const QString path = QString::fromStdString(asset.url());
        if (asset.kind == MediaKind::audio) {
            offMain<std::optional<MusicAnalysis>>(
                call, [path] { return MediaAnalyzer::music(path); },
                [call, asset](std::optional<MusicAnalysis> music) {
                    if (!music) return call->fail("Couldn't read the sound in " + asset.name + ".");
                    call->answer(json(musicJSON(*music)));
                });
            // Null stands for no answer yet; the callback above gives it.
            return nullptr;
        }
        const double length = secondsValue(call->arguments, "moment_length").value_or(kDefaultMomentLength);
        const MediaKind kind = asset.kind;
        offMain<std::optional<ClipAnalysis>>(
            call, [path, kind] { return MediaAnalyzer::clip(path, kind); },
            [call, asset, length](std::optional<ClipAnalysis> analysis) {
                if (!analysis) return call->fail("Couldn't look at " + asset.name + ".");
                call->answer(json(clipAnalysisJSON(*analysis, asset, length)));
            });
        return nullptr;
    });
}

void lookAtMedia(const CallPtr& call) {
    call->run([&]() -> Json {
        const MediaAsset asset = assetArg(call->arguments, call->now());
        // Refused before any work is queued, with the name of the tool that does handle sound.
        if (asset.kind == MediaKind::audio)
            throw MCPToolError{asset.name + " is sound only; analyze_media finds its beats."};
        int frames = kDefaultFrames;
        // Only a finite whole number replaces the default: 6.5 or a string leaves 6 frames. The
        // clamp comes before the cast because converting a double beyond int's range is undefined.
        if (const auto it = call->arguments.find("frames"); it != call->arguments.end() && it->is_number()) {
            const double n = it->get<double>();
            if (std::isfinite(n) && n == std::floor(n))
                frames = static_cast<int>(std::clamp(n, -1e6, 1e6));  // the sheet keeps 1…12 of them
        }
        // Kept optional so the sheet can tell no list from an empty one. Entries that aren't
        // numbers are dropped, so a list holding only strings arrives as an empty list.
        std::optional<std::vector<double>> times;
        if (const auto it = call->arguments.find("times"); it != call->arguments.end() && it->is_array()) {
            times.emplace();
            for (const Json& t : *it)
                if (t.is_number()) times->push_back(t.get<double>());
        }
        offMain<std::optional<ContactSheet::Result>>(
            call, [asset, frames, times] { return ContactSheet::make(asset, frames, times); },
            [call, asset](std::optional<ContactSheet::Result> sheet) {
                if (!sheet) return call->fail("Couldn't look at " + asset.name + ".");
                Json items = Json::array({imageItem(sheet->jpeg, "image/jpeg")});
                // text() gives an array of items; its first one is taken so that picture and
                // caption sit side by side in one flat reply.
                items.push_back(text(lookCaption(asset, sheet->times))[0]);
                call->answer(std::move(items));
            });
        return nullptr;
    });
}

void getFrame(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        if (project.clips.empty()) throw MCPToolError{"The timeline is empty."};
        // Settled once, here: the playhead may move before the picture is ready, and the caption
        // must name the time that was rendered.
        const double time = secondsValue(call->arguments, "time").value_or(call->playhead());
        call->model->snapshot(project, time, [call, time](std::optional<StillPicture> picture) {
            const auto bytes = picture ? png(picture->image) : std::nullopt;
            if (!bytes) return call->fail("Couldn't render a frame at " + roundTrip(time) + "s.");
            Json items = Json::array({imageItem(*bytes, "image/png")});
            items.push_back(text("Frame at " + threeText(time) + "s.")[0]);
            call->answer(std::move(items));
        });
        return nullptr;
    });
}

// Filters the project's assets by both criteria, joined by "and": with shows and said given, an
// item must pass both. What couldn't be judged for lack of tags or a transcript is counted and
// told in the note, so the agent doesn't take a missing item for a sure no.
void searchMedia(const CallPtr& call) {
    call->run([&] {
        const std::string shows =
            lower(trimmedBlanks(QString::fromStdString(stringValue(call->arguments, "shows").value_or(""))).toStdString());
        const std::string said =
            trimmedBlanks(QString::fromStdString(stringValue(call->arguments, "said").value_or(""))).toStdString();
        if (shows.empty() && said.empty()) throw MCPToolError{"Give shows and/or said."};
        const std::vector<std::string> words = searchWords(shows);

        MediaStore& media = call->model->library().media();
        int unseen = 0, unheard = 0;
        Json found = Json::array();
        for (const MediaAsset& asset : call->now().assets) {
            Json entry = {{"asset_id", asset.id.toString()}, {"name", asset.name}};
            if (!words.empty()) {
                const auto tags = sceneTags(media, asset.id);
                // Counted before matching, so an untagged item found by its name alone still adds
                // to the note. Sound has no picture to look through and is left out.
                if (!tags && asset.kind != MediaKind::audio) ++unseen;
                const std::string name = lower(asset.name);
                // Each word must be found, but the words may come from different places: "beach
                // dog" matches a file named beach.mov whose tags show a dog.
                const bool matches = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                    return name.find(w) != std::string::npos || (tags && tags->shows(w, false));
                });
                if (!matches) continue;
                Json shown = Json::array();
                if (tags) {
                    for (const std::string& w : words) {
                        for (const SceneTags::Tag& tag : tags->matching(w)) {
                            Json at = Json::array();
                            for (std::size_t i = 0; i < tag.times.size() && i < kTagTimes; ++i)
                                at.push_back(three(tag.times[i]));
                            shown.push_back({{"tag", tag.name}, {"times", at}});
                        }
                    }
                }
                // Missing when the name alone made the match.
                if (!shown.empty()) entry["shows"] = shown;
            }
            if (!said.empty()) {
                // A photo can't hold speech, so it drops out without counting as unheard.
                if (asset.kind == MediaKind::image) continue;
                const auto transcript = transcriptOf(media, *call->transcripts, asset.id);
                if (!transcript) {
                    ++unheard;
                    continue;
                }
                // Only the first ten places are listed for a file, so a common word doesn't swamp
                // the reply.
                const auto places = transcript->occurrences(said);
                if (places.empty()) continue;
                Json list = Json::array();
                for (std::size_t i = 0; i < places.size() && i < kPlaces; ++i)
                    list.push_back({{"start", three(places[i].start)}, {"end", three(places[i].end)},
                                    {"words", places[i].context}});
                entry["said"] = list;
            }
            found.push_back(std::move(entry));
        }
        Json out = {{"found", found}, {"times", "Seconds in each file, like source_start."}};
        std::vector<std::string> pieces;
        if (unseen > 0) {
            pieces.push_back(std::to_string(unseen) + " item" + (unseen == 1 ? " hasn't" : "s haven't") +
                             " been looked through yet");
        }
        if (unheard > 0)
            pieces.push_back(std::to_string(unheard) + " haven't been heard yet (get_transcript hears one now)");
        // The note is added only when something was left unjudged; its parts are joined by
        // semicolons and closed with one full stop.
        if (!pieces.empty()) {
            std::string note;
            for (const std::string& p : pieces) note += (note.empty() ? "" : "; ") + p;
            out["note"] = note + ".";
        }
        return json(out);
    });
}

}  // namespace qf::MCPTools
