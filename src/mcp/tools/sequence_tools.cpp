// The transport, the undo history, the sequence settings, markers and the
// in/out range, as an agent drives them. Outside a Magic run they act on the
// editor; during one on the agent's draft, which nobody watches play.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/document_history.h"
#include "editor/transport.h"
#include "magic/mcp_draft.h"
#include "mcp/tools/perform.h"
#include "mcp/tools/sequence_tools.h"
#include "platform/core/counted.h"

namespace qf::MCPTools {
namespace {

// Both limits are inclusive and hold for width and height alike in setSequence.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;

// The order decides ties: the earlier rate wins.
const std::vector<double>& acceptedRates() {
    // Must stay in ascending order: rateFor takes the last entry as the fastest rate, and its ties
    // go to the slower one.
    static const std::vector<double> rates = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88, 120};
    return rates;
}

// One table serves both directions: setMarker turns a name into a tint and tintName a tint into a
// name. A new tint has to be added here and in the error text of setMarker, which spells out the
// names by hand.
const std::vector<std::pair<Marker::Tint, std::string>>& tintNames() {
    static const std::vector<std::pair<Marker::Tint, std::string>> names = {
        {Marker::Tint::white, "white"}, {Marker::Tint::yellow, "yellow"}, {Marker::Tint::green, "green"},
        {Marker::Tint::blue, "blue"},   {Marker::Tint::purple, "purple"}, {Marker::Tint::red, "red"}};
    return names;
}

std::string tintName(Marker::Tint tint) {
    for (const auto& [t, name] : tintNames())
        if (t == tint) return name;
    // Reached only for a tint the table lacks.
    return "white";
}

std::string fixed3(double value) {
    char buffer[64];
    // 12.5 becomes "12.500". snprintf stops at the buffer's size, so an enormous value is cut
    // short rather than written past the end.
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// Only a JSON integer counts.
std::optional<int> integerValue(const Json& arguments, const std::string& key) {
    const auto it = arguments.find(key);
    // A number written as 1920.0 is a float in JSON and counts as not given, the same as a missing
    // key.
    if (it == arguments.end() || !it->is_number_integer()) return std::nullopt;
    // Clamped to 2^30 before narrowing. Otherwise 4294968576, which is 2^32 + 1280, would wrap to
    // 1280 and pass the size check; held at 2^30 it is refused.
    if (it->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 1u << 30));
    return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), -(1 << 30), 1 << 30));
}

double rateFor(double fps) {
    // Zero, negative and tiny rates have no sensible neighbour in the list and become 30.
    if (fps <= 1) return 30;
    // Above the fastest rate the fastest is the closest; held there, a huge
    // number does not leave every rate the same distance away once rounded.
    const double wanted = std::min(fps, acceptedRates().back());
    double best = acceptedRates().front();
    for (double rate : acceptedRates())
        if (std::abs(rate - wanted) < std::abs(best - wanted)) best = rate;
    return best;
}

// Returns a sorted copy, so callers can search it or take ids from it without touching the
// project. A project without a marker list gives an empty vector, and markers at the same time
// keep their stored order.
std::vector<Marker> markersOf(const Project& p) {
    std::vector<Marker> out;
    if (p.markers)
        for (const Marker& m : *p.markers) out.push_back(m);
    std::stable_sort(out.begin(), out.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    return out;
}

std::string upper(std::string text) {
    // Goes through unsigned char because std::toupper is undefined for a negative char other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string clipCount(const Project& p) {
    return "Done. " + counted(static_cast<long long>(p.clips.size()), "clip", "clips") + " on the timeline.";
}

}  // namespace

// Moves a time to the nearest frame boundary: 1.03 s at 25 fps is frame 25.75, rounds to 26 and
// gives 1.04 s. Negative times become 0 first.
double snapped(double seconds, double fps) {
    const double t = std::max(seconds, 0.0);
    // Written as a negation so that NaN is caught along with zero and negative rates; the time
    // then stays unsnapped instead of being divided by the rate.
    if (!(fps > 0)) return t;
    return std::round(t * fps) / fps;
}

void playback(const CallPtr& call) {
    call->run([&]() -> Json {
        const std::string action = stringValue(call->arguments, "action").value_or("");
        if (call->draft) {
            // Seeking moves only the draft's own playhead and leaves the editor's transport alone.
            // Play and pause change nothing here and get the same answer.
            if (action == "seek") call->draft->playhead = std::max(secondsArg(call->arguments, "time"), 0.0);
            return text("Playhead at " + fixed3(call->draft->playhead) +
                        "s. Playback is off while making a Magic edit; use get_frame to see the cut.");
        }
        // From here on the call needs a model; only the draft branch above can do without one.
        Transport& transport = call->model->transport();
        if (action == "play") {
            transport.play();
        } else if (action == "pause") {
            transport.pause();
        } else if (action == "seek") {
            transport.seek(std::max(secondsArg(call->arguments, "time"), 0.0));
        } else {
            throw MCPToolError{"action is play, pause or seek."};
        }
        // Read back from the transport after the action, so the answer reports its state and not
        // the requested time.
        return text("Playhead at " + fixed3(transport.playhead()) + "s, " +
                    (transport.isPlaying() ? "playing" : "paused") + ".");
    });
}

void history(const CallPtr& call) {
    call->run([&]() -> Json {
        const std::string action = stringValue(call->arguments, "action").value_or("");
        // Checked before queueing, so a wrong action fails at once instead of waiting for its
        // turn.
        if (action != "undo" && action != "redo") throw MCPToolError{"action is undo or redo."};
        const bool undo = action == "undo";
        // The step undone is the newest when the call's turn comes: a show
        // playing now commits first.
        inTurn(call, [call, undo]() -> Json {
            // A draft keeps its own steps, so undoing in it leaves the editor's history untouched.
            if (MCPDraft* draft = call->draft) {
                if (undo ? !draft->canUndo() : !draft->canRedo())
                    throw MCPToolError{undo ? "Nothing to undo." : "Nothing to redo."};
                undo ? draft->undo() : draft->redo();
                return text(clipCount(draft->project()));
            }
            DocumentHistory& steps = call->model->history();
            if (undo ? !steps.canUndo() : !steps.canRedo())
                throw MCPToolError{undo ? "Nothing to undo." : "Nothing to redo."};
            undo ? steps.undo() : steps.redo();
            return text(clipCount(steps.project()));
        });
        // The answer comes from the function handed to inTurn, so there is none to give here.
        return nullptr;
    });
}

void setSequence(const CallPtr& call) {
    call->run([&]() -> Json {
        const auto width = integerValue(call->arguments, "width");
        const auto height = integerValue(call->arguments, "height");
        // The size changes only as a pair; with just one side given, both stay as they are.
        const bool sized = width && height;
        if (sized && (*width < kMinSide || *width > kMaxSide || *height < kMinSide || *height > kMaxSide))
            throw MCPToolError{"Width and height are 16\u20268192."};
        const auto given = number(call->arguments, "fps");
        // Any given rate is replaced by the nearest accepted one before it is stored. A missing
        // rate stays empty and leaves the project's rate alone.
        const std::optional<double> fps = given ? std::optional<double>(rateFor(*given)) : std::nullopt;
        const auto hdr = boolValue(call->arguments, "hdr");

        // The arguments are read and checked above and go in as copies, so the queued function
        // depends on nothing but the call and these values.
        inTurn(call, [call, width, height, sized, fps, hdr]() -> Json {
            if (call->draft) {
                call->draft->apply({MagicEdit::change(std::nullopt, "Sequence", [=](Project& p) {
                    if (sized) {
                        p.width = *width;
                        p.height = *height;
                    }
                    if (fps) p.fps = *fps;
                    // Turning HDR off clears the field instead of storing false, so the project
                    // holds either true or nothing. The reply below reads an empty field as false.
                    if (hdr) p.hdr = *hdr ? std::optional<bool>(true) : std::nullopt;
                    p.settingsLocked = true;
                })});
            } else {
                EditorModel& model = *call->model;
                // Size goes first, then rate, then HDR. A refusal throws its message and ends the
                // call, so the settings after it are not attempted.
                if (sized) {
                    if (auto refused = model.setSequence(*width, *height)) throw MCPToolError{refused->toStdString()};
                }
                if (fps) {
                    if (auto refused = model.setFPS(*fps)) throw MCPToolError{refused->toStdString()};
                }
                if (hdr) model.setHDR(*hdr);
            }
            // Read again after the change, so the reply shows what was stored: a request for 48
            // fps is answered with 50.
            const Project p = call->now();
            return json({{"width", p.width}, {"height", p.height}, {"fps", p.fps}, {"hdr", p.hdr.value_or(false)}});
        });
        return nullptr;
    });
}

void setMarker(const CallPtr& call) {
    call->run([&]() -> Json {
        // Stays empty when no color is given: an existing marker then keeps its tint and a new one
        // becomes yellow.
        std::optional<Marker::Tint> tint;
        if (const auto color = stringValue(call->arguments, "color")) {
            for (const auto& [t, name] : tintNames())
                if (name == *color) tint = t;
            if (!tint) throw MCPToolError{"color is white, yellow, green, blue, purple, red."};
        }
        // This snapshot supplies the frame rate, the search for the marker and the count for a
        // default name. The edit itself works on the project it is handed.
        const Project before = call->now();
        std::optional<double> time = secondsValue(call->arguments, "time");
        if (time) time = snapped(*time, before.fps);
        const auto name = stringValue(call->arguments, "name");

        Uuid id;
        // A placeholder that changes nothing. Both branches below replace it or throw, so it is
        // never performed.
        MagicEdit edit = MagicEdit::change(std::nullopt, "Marker", [](Project&) {});
        if (const auto given = stringValue(call->arguments, "marker_id")) {
            // Both sides are raised to upper case, so an id matches whichever case it was sent in.
            const std::string wanted = upper(*given);
            const auto markers = markersOf(before);
            const auto found = std::find_if(markers.begin(), markers.end(),
                                            [&](const Marker& m) { return upper(m.id.toString()) == wanted; });
            if (found == markers.end()) throw MCPToolError{"No marker " + *given + "; get_project lists them."};
            id = found->id;
            // Finds the marker again by id rather than by position, since the list may have
            // changed by the time the edit runs. Only the given fields are written; with no match
            // nothing changes.
            edit = MagicEdit::change(std::nullopt, "Marker", [=](Project& p) {
                if (!p.markers) return;
                p.markers->mutateWhere([&](const Marker& m) { return m.id == id; },
                                       [&](Marker& m) {
                                           if (time) m.time = *time;
                                           if (name) m.name = *name;
                                           if (tint) m.tint = *tint;
                                       });
            });
        } else {
            if (!time) throw MCPToolError{"time is needed for a new marker."};
            Marker m;
            // The default-made marker brings its own id. It is kept here so the reply can find the
            // marker once the edit has gone in.
            id = m.id;
            m.time = *time;
            // The default name is the current count plus one: with two markers the new one is
            // "Marker 3", without a list "Marker 1".
            m.name = name ? *name : "Marker " + std::to_string(before.markers ? before.markers->size() + 1 : 1);
            m.tint = tint.value_or(Marker::Tint::yellow);
            edit = MagicEdit::change(std::nullopt, "Marker", [m](Project& p) {
                // A project without markers has no list at all, so the first one creates it.
                if (!p.markers) p.markers.emplace();
                p.markers->push_back(m);
            });
        }
        // The reply runs after the edit and looks the marker up in the current project, so it
        // shows the stored values, including the time snapped to a frame.
        perform({std::move(edit)}, call, [call, id] {
            call->run([&]() -> Json {
                for (const Marker& m : markersOf(call->now()))
                    if (m.id == id)
                        return json({{"id", upper(m.id.toString())},
                                     {"time", three(m.time)},
                                     {"name", m.name},
                                     {"color", tintName(m.tint)}});
                throw MCPToolError{"The marker didn't stick."};
            });
        });
        return nullptr;
    });
}

void deleteMarkers(const CallPtr& call) {
    call->run([&]() -> Json {
        // A set, so an id given twice counts once and the edit can test each marker quickly.
        std::set<Uuid> ids;
        if (boolValue(call->arguments, "all").value_or(false)) {
            // "all" is turned into ids here, so the edit removes the markers present now and not
            // one added before it runs.
            for (const Marker& m : markersOf(call->now())) ids.insert(m.id);
        } else {
            const auto it = call->arguments.find("marker_ids");
            for (const Uuid& id : idList(it == call->arguments.end() ? nullptr : &*it)) ids.insert(id);
        }
        // Also reached with all: true when the project has no markers.
        if (ids.empty()) throw MCPToolError{"Give marker_ids, or all: true."};
        perform({MagicEdit::change(std::nullopt, "Markers",
                                   [ids](Project& p) {
                                       if (!p.markers) return;
                                       // Collects the markers to keep, in their order, and
                                       // replaces the list in one go. Ids that match no marker
                                       // have no effect.
                                       CowVector<Marker> kept;
                                       for (const Marker& m : *p.markers)
                                           if (!ids.count(m.id)) kept.push_back(m);
                                       // The last deletion removes the list itself, so having no
                                       // markers is stored as no list, which the other marker code
                                       // expects to meet.
                                       if (kept.empty()) {
                                           p.markers.reset();
                                       } else {
                                           p.markers = std::move(kept);
                                       }
                                   })},
                call, [call] {
                    const Project p = call->now();
                    const std::size_t left = p.markers ? p.markers->size() : 0;
                    call->answer(text(std::to_string(left) + (left == 1 ? " marker" : " markers") + " left."));
                });
        return nullptr;
    });
}

void setInOut(const CallPtr& call) {
    call->run([&]() -> Json {
        // Clearing wins: any in or out sent along with it is ignored.
        if (boolValue(call->arguments, "clear").value_or(false)) {
            perform({MagicEdit::change(std::nullopt, "Clear in/out",
                                       [](Project& p) {
                                           p.inPoint.reset();
                                           p.outPoint.reset();
                                       })},
                    call, [call] { call->answer(text("No in/out range.")); });
            return nullptr;
        }
        const double fps = call->now().fps;
        std::optional<double> in = secondsValue(call->arguments, "in");
        std::optional<double> out = secondsValue(call->arguments, "out");
        if (in) in = snapped(*in, fps);
        if (out) out = snapped(*out, fps);
        if (!in && !out) throw MCPToolError{"Give in and/or out, or clear: true."};
        // Compared after snapping, so points that fall on the same frame are refused: at 25 fps,
        // 1.00 and 1.01 both become 1.00.
        if (in && out && !(*in < *out)) throw MCPToolError{"out has to be after in."};
        perform({MagicEdit::change(std::nullopt, "In/out",
                                   [in, out](Project& p) {
                                       // A new in point at or past the stored out point drops that
                                       // out point. With 2 to 5 stored, an in of 6 alone leaves 6
                                       // and no out.
                                       if (in) {
                                           p.inPoint = *in;
                                           if (p.outPoint && !(*p.outPoint > *in)) p.outPoint.reset();
                                       }
                                       // Runs second, so when both are given an out dropped above
                                       // is set again here. Going from 2 to 5 to 6 to 8, the in of
                                       // 6 clears 5, then 8 is stored and 6 stays because it is
                                       // smaller.
                                       if (out) {
                                           p.outPoint = *out;
                                           if (p.inPoint && !(*p.inPoint < *out)) p.inPoint.reset();
                                       }
                                   })},
                call, [call] {
                    // The answer is the range the project now plays, not the arguments repeated;
                    // both values are null when there is no range.
                    const auto range = call->now().playRange();
                    call->answer(json({{"in", range ? Json(three(range->start)) : Json(nullptr)},
                                       {"out", range ? Json(three(range->end)) : Json(nullptr)}}));
                });
        return nullptr;
    });
}

}  // namespace qf::MCPTools
