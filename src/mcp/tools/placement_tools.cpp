// Placing library items on the timeline, adding tracks and setting a track's
// switches and level.

#include "mcp/tools/placement_tools.h"

#include <algorithm>

#include <QString>

#include "magic/mcp_draft.h"
#include "mcp/text_units.h"
#include "mcp/tools/perform.h"

namespace qf::MCPTools {
namespace {

constexpr double kPhotoLimit = 3600;
constexpr double kPhotoLength = 5;
constexpr double kEndSlack = 0.05;  // a source start this close to the end leaves nothing worth placing
constexpr double kLowestGain = -60;
constexpr double kHighestGain = 12;

// The latest end of the clips on a track; 0 on an empty one.
double trackEnd(const Project& project, const Uuid& track) {
    double end = 0;
    for (const Clip& c : project.clips)
        if (c.trackID == track) end = std::max(end, c.end());
    return end;
}

// The clips of a library item as the editor's clip maker makes them: a video
// and, when it has sound, its sound linked to it; a photo; a sound file. They
// come from the item of the project the call works on, so an item that came
// into a Magic draft can be placed as well.
std::vector<Clip> clipsOf(const MediaAsset& asset, double at, const Uuid& videoTrack, const Uuid& audioTrack) {
    // Leaves sourceStart and duration at their defaults; addClip fills them in for all the clips
    // together, so a video and its sound get the same cut.
    const auto make = [&](ClipKind kind, const Uuid& track) {
        Clip c;
        c.trackID = track;
        c.kind = kind;
        c.assetID = asset.id;
        c.start = at;
        return c;
    };
    switch (asset.kind) {
        case MediaKind::video: {
            std::vector<Clip> out{make(ClipKind::video, videoTrack)};
            if (asset.hasAudio) {
                out.push_back(make(ClipKind::audio, audioTrack));
                // Both halves share one fresh link id, made anew for each placement, so placing
                // the same item twice gives two separate pairs.
                const Uuid link = Uuid::random();
                for (Clip& c : out) c.linkID = link;
            }
            return out;
        }
        case MediaKind::audio: return {make(ClipKind::audio, audioTrack)};
        case MediaKind::image: return {make(ClipKind::image, videoTrack)};
    }
    // Reached only by a kind outside the three cases; addClip turns the empty list into an error.
    return {};
}

}  // namespace

// Checks the arguments and builds the edits on one copy of the project, then leaves the change to
// perform. When the project changes while the call waits for its turn, perform has the tool check
// and build again, so nothing before perform may alter the project.
void addClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project now = call->now();
        const MediaAsset asset = assetArg(call->arguments, now);
        const bool sound = asset.kind == MediaKind::audio;
        const bool photo = asset.kind == MediaKind::image;

        // The kind of the item decides both the default track and the kind of track asked for:
        // sound goes to A1, video and photos to V1.
        const std::string name = stringValue(call->arguments, "track").value_or(sound ? "A1" : "V1");
        const Uuid track = trackArg(name, now, sound ? TrackKind::audio : TrackKind::video);

        // Without a start the clip goes right behind the last clip on its track, or at 0 on an
        // empty one. A negative start becomes 0.
        const double start = std::max(0.0, secondsValue(call->arguments, "start").value_or(trackEnd(now, track)));
        const double sourceStart = std::max(0.0, secondsValue(call->arguments, "source_start").value_or(0));
        double limit = kPhotoLimit, fallback = kPhotoLength;
        if (!photo) {
            // Written as a negated "less than" so that a value that isn't a number is refused too.
            // For a 10 s item the bound is 9.95: a source_start of 9.9 passes and 9.96 is refused.
            // Photos skip this, having no source time to run out of.
            if (!(sourceStart < asset.duration - kEndSlack)) {
                throw MCPToolError{"source_start is past the end of " + asset.name + " (" + threeText(asset.duration) +
                                   "s)."};
            }
            // What is left of the source is both the default length and the most that can be asked
            // for: 10 s read from 4 gives 6.
            limit = fallback = asset.duration - sourceStart;
        }
        // The minimum of one frame is applied last, so it wins over the upper limit: at 25 fps a
        // duration of 0 becomes 0.04 s.
        const double length =
            std::max(std::min(secondsValue(call->arguments, "duration").value_or(fallback), limit), 1 / now.fps);

        // A video's sound goes on the first free audio track, else on the
        // first one the lock allows; with none, on a new track made with the
        // clips, so the sound never lies on a track the project doesn't have.
        std::vector<MagicEdit> edits;
        Uuid soundTrack = track;
        if (!sound && !photo && asset.hasAudio) {
            if (const auto free = now.freeTrack(TrackKind::audio, start, length)) {
                soundTrack = *free;
            } else {
                const auto open = std::find_if(now.audioTracks.begin(), now.audioTracks.end(),
                                               [](const Track& t) { return !t.locked; });
                if (open != now.audioTracks.end()) {
                    soundTrack = open->id;
                } else {
                    soundTrack = Uuid::random();
                    // Goes into the list ahead of the placement, which already names this track by
                    // the id chosen here.
                    edits.push_back(addTrackEdit(TrackKind::audio, soundTrack));
                }
            }
        }

        std::vector<Clip> clips =
            clipsOf(asset, now.snapFrame(start), track, sound ? track : soundTrack);
        // Start and length are snapped to frames separately, with the same values for each clip,
        // so linked picture and sound stay aligned.
        for (Clip& c : clips) {
            c.sourceStart = photo ? 0 : sourceStart;
            c.duration = now.snapFrame(length);
        }
        if (clips.empty()) throw MCPToolError{"Couldn't make a clip from " + asset.name + "."};

        edits.push_back(MagicEdit::place(clips, asset.id));
        // The callback may run long after addClip has returned, so it holds the call and its own
        // copy of the clips. The inner run turns a raised message into the call's failure at that
        // later time.
        perform(std::move(edits), call, [call, clips] {
            call->run([&]() -> Json {
                const Project after = call->now();
                Json added = Json::array();
                for (const Clip& c : clips) {
                    // Ids and times come from the clips as built; the track name is looked up in
                    // the project after the edit, because a track made for the sound has no name
                    // before it.
                    added.push_back({{"id", c.id.toString()},
                                     {"track", trackName(c.trackID, after)},
                                     {"start", three(c.start)},
                                     {"end", three(c.end())}});
                }
                return json({{"added", added}});
            });
        });
        // Null means no answer yet; the callback given to perform sends it.
        return nullptr;
    });
}

void addTrack(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json* kind = call->arguments.contains("kind") ? &call->arguments["kind"] : nullptr;
        // Just the string "audio" asks for an audio track; a missing kind, another word or a value
        // that isn't a string gives a video track.
        const bool audio = kind && kind->is_string() && kind->get<std::string>() == "audio";
        const TrackKind wanted = audio ? TrackKind::audio : TrackKind::video;
        inTurn(call, [call, audio, wanted]() -> Json {
            // A draft takes the track as an edit of its own; otherwise the editor's model adds it
            // directly, which is why this runs inside inTurn.
            if (call->draft) {
                call->draft->apply({addTrackEdit(wanted, Uuid::random())});
            } else {
                call->model->addTrack(wanted);
            }
            const Project after = call->now();
            // The reply names the new track by the count after adding: with two audio tracks
            // before, it says A3.
            const std::size_t count = audio ? after.audioTracks.size() : after.videoTracks.size();
            return text(std::string("Added ") + (audio ? "A" : "V") + std::to_string(count) + ".");
        });
        return nullptr;
    });
}

void setTrack(const CallPtr& call) {
    call->run([&]() -> Json {
        const auto given = stringValue(call->arguments, "track");
        if (!given) throw MCPToolError{"track is needed (V1, A1\u2026)."};
        const QString name = trimmedBlanks(QString::fromStdString(*given).toUpper());
        const bool video = name.startsWith(QLatin1Char('V'));
        const Project now = call->now();
        const std::size_t count = video ? now.videoTracks.size() : now.audioTracks.size();
        const QString digits = name.mid(1);
        // Digits are checked by hand before the conversion, so a sign or a blank inside the name,
        // as in "V+1", is refused.
        const bool decimal = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        bool read = false;
        const qulonglong n = decimal ? digits.toULongLong(&read) : 0;
        // read is false when the number is too large for the type, so that ends in the same
        // message. Refusing 0 here also keeps n - 1 below from wrapping round.
        if (!read || n < 1 || n > count) throw MCPToolError{"There's no " + *given + "."};
        const std::size_t index = static_cast<std::size_t>(n - 1);

        const auto hidden = boolValue(call->arguments, "hidden");
        const auto muted = boolValue(call->arguments, "muted");
        const auto solo = boolValue(call->arguments, "solo");
        const auto locked = boolValue(call->arguments, "locked");
        auto gain = number(call->arguments, "gain_db");
        // A level out of range is brought to the nearest bound, not refused: 20 becomes 12 and
        // -100 becomes -60.
        if (gain) gain = std::clamp(*gain, kLowestGain, kHighestGain);
        if (!hidden && !muted && !solo && !locked && !gain)
            throw MCPToolError{"Give hidden, muted, solo, locked or gain_db."};

        // The change finds its track by id, since the position may have shifted by the time the
        // edit's turn comes.
        const Uuid id = (video ? now.videoTracks : now.audioTracks)[index].id;
        // Captures by value because it runs after setTrack has returned. Switches that weren't
        // given stay as they are in the project it is applied to.
        auto body = [=](Project& p) {
            const auto set = [&](Track& t) {
                if (hidden) t.hidden = *hidden;
                if (muted) t.muted = *muted;
                if (solo) t.solo = *solo;
                if (locked) t.locked = *locked;
                if (gain) t.gainDB = *gain;
            };
            const auto named = [&](const Track& t) { return t.id == id; };
            p.videoTracks.mutateWhere(named, set);
            p.audioTracks.mutateWhere(named, set);
        };
        const std::string shown = name.toStdString();
        perform({MagicEdit::change(std::nullopt, "Track", body)}, call, [call, video, index, shown] {
            call->run([&]() -> Json {
                const Project after = call->now();
                const auto& tracks = video ? after.videoTracks : after.audioTracks;
                // Another call may have taken the track away while the show ran.
                if (index >= tracks.size()) throw MCPToolError{"There's no " + shown + " any more."};
                const Track& t = tracks[index];
                // The values are read back from the project, so the agent sees a level that was
                // brought into range and the switches it didn't mention.
                return json({{"track", shown},
                             {"hidden", t.hidden},
                             {"muted", t.muted},
                             {"solo", t.solo},
                             {"locked", t.locked},
                             {"gain_db", three(t.gainDB)}});
            });
        });
        return nullptr;
    });
}

}  // namespace qf::MCPTools
