#include "magic/local/local_add.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "magic/local/local_brain.h"
#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

const std::map<std::string, int>& ordinals() {
    static const std::map<std::string, int> table{{"first", 1},   {"second", 2}, {"third", 3}, {"fourth", 4},
                                                  {"fifth", 5},   {"sixth", 6},  {"seventh", 7}, {"eighth", 8},
                                                  {"ninth", 9},   {"tenth", 10}};
    return table;
}

// Maximal runs of letters and digits of the lower-cased text.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& w : request_text::runs(QString::fromStdString(text).toLower(),
                                            [](QChar c) { return c.isLetterOrNumber(); }))
        out.push_back(w.toStdString());
    return out;
}

std::optional<int> wholeNumber(const std::string& w) {
    if (w.empty() || w.size() > 9 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(w);
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Picture clips of the first video track by start; all picture clips when
// that track holds none.
std::vector<Clip> orderedClips(const Project& p) {
    std::vector<Clip> first, all;
    for (const auto& c : p.clips) {
        if (!isPicture(c)) continue;
        all.push_back(c);
        if (!p.videoTracks.empty() && c.trackID == p.videoTracks.front().id) first.push_back(c);
    }
    auto& out = first.empty() ? all : first;
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

std::pair<double, double> editSpan(const Project& p) {
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto& c : p.clips) {
        if (!isPicture(c)) continue;
        lo = any ? std::min(lo, c.start) : c.start;
        hi = any ? std::max(hi, c.end()) : c.end();
        any = true;
    }
    return {lo, hi};
}

// Whether the 16 characters before a mention name a place.
bool placeWordBefore(const QString& typed, const TextRange& range) {
    const auto from = std::max<qsizetype>(0, range.location - 16);
    const std::string before = typed.mid(from, range.location - from).toLower().toStdString();
    return says(before, {"after", "before", "front of", "ahead of"});
}

}  // namespace

bool LocalAdd::asks(const std::string& request, const Project& project) {
    const std::string t = padded(request);
    // "a whoosh between the shots" asks for a sound, not for a shot.
    if (LocalBrain::wantsSoundEffects(request) && !says(t, {" clip", " video", " photo", " picture", " image"}))
        return false;
    return says(t, {" add ", " put ", " append ", " insert ", " stick ", " throw in ", " include "}) &&
           says(t, {" clip", " shot", " video", " photo", " picture", " image"}) &&
           says(t, {" more ", " another ", " extra ", " end", " start", " beginning", " begin", " front", " last",
                    " first", " after ", " before ", " between ", "playhead", "selected", " here", "@"}) &&
           std::any_of(project.clips.begin(), project.clips.end(), isPicture) &&
           !says(t, {"new cut", "new edit", "new video", "montage", "recut", "re-cut", "from scratch", "start over",
                     "make a", "make an", "make me", "create", "build a"});
}

int LocalAdd::count(const std::string& request) {
    static const std::map<std::string, int> numbers{{"one", 1},  {"a", 1},   {"an", 1},    {"another", 1}, {"two", 2},
                                                    {"couple", 2}, {"three", 3}, {"few", 3}, {"four", 4},   {"five", 5},
                                                    {"six", 6},  {"seven", 7}, {"eight", 8}, {"nine", 9},  {"ten", 10}};
    static const std::set<std::string> nouns{"clip", "clips", "shot", "shots", "video", "videos", "photo", "photos", "more"};
    const auto w = words(request);
    for (std::size_t i = 0; i < w.size(); ++i) {
        bool qualifies = false;
        for (std::size_t j = i + 1; j < w.size() && j <= i + 3; ++j) qualifies = qualifies || nouns.contains(w[j]);
        if (!qualifies) continue;
        if (auto n = wholeNumber(w[i])) return std::clamp(*n, 1, 20);
        if (auto it = numbers.find(w[i]); it != numbers.end()) return it->second;
    }
    return 1;
}

LocalAdd::Spot LocalAdd::spot(const std::string& request, const std::string& typed, const MagicPointers& pointers,
                              const Project& project) {
    const std::string P = padded(typed);
    const bool before = says(P, {" before ", " in front of ", " ahead of ", " just before "});
    const auto [editStart, editEnd] = editSpan(project);

    auto around = [&](const std::vector<Clip>& list, const std::string& name) -> std::optional<Spot> {
        std::vector<Clip> use;
        for (const auto& c : list)
            if (c.kind != ClipKind::audio) use.push_back(c);
        if (use.empty()) use = list;
        if (use.empty()) return std::nullopt;
        if (before) {
            double t = use.front().start;
            for (const auto& c : use) t = std::min(t, c.start);
            return Spot{t, "before " + name};
        }
        double t = use.front().end();
        for (const auto& c : use) t = std::max(t, c.end());
        return Spot{t, "after " + name};
    };
    auto selection = [&]() {
        std::vector<Clip> out;
        for (const auto& c : project.clips)
            if (std::find(pointers.selected.begin(), pointers.selected.end(), c.id) != pointers.selected.end())
                out.push_back(c);
        return out;
    };

    // The first way of naming a place that the request uses wins, in this order: mentions come first.
    const QString text = QString::fromStdString(typed);
    const auto found = MagicMention::find(text, project.assets, MagicMention::clipLabels(project),
                                          MagicMention::markerLabels(project), {});
    for (const auto& f : found) {
        std::optional<Spot> s;
        switch (f.mention.kind) {
            case MagicMention::Kind::media: {
                if (!placeWordBefore(text, f.range)) break;
                std::vector<Clip> uses;
                for (const auto& c : project.clips)
                    if (isPicture(c) && c.assetID == f.mention.id) uses.push_back(c);
                std::stable_sort(uses.begin(), uses.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
                if (uses.empty()) break;
                const auto a = project.asset(f.mention.id);
                s = around({before ? uses.front() : uses.back()}, a ? a->name : "it");
                break;
            }
            case MagicMention::Kind::clip:
                if (auto c = project.clip(f.mention.id)) s = around({*c}, project.name(*c));
                break;
            case MagicMention::Kind::marker:
                if (project.markers)
                    for (const auto& m : *project.markers)
                        if (m.id == f.mention.id) {
                            s = Spot{m.time, "at the marker"};
                            break;
                        }
                break;
            case MagicMention::Kind::playhead: s = Spot{pointers.playhead, "at the playhead"}; break;
            case MagicMention::Kind::selected: {
                const auto sel = selection();
                const auto pictures =
                    std::count_if(sel.begin(), sel.end(), [](const Clip& c) { return c.kind != ClipKind::audio; });
                s = around(sel, pictures < 2 ? "the selected clip" : "the selected clips");
                break;
            }
            case MagicMention::Kind::range:
                if (pointers.range)
                    s = before ? Spot{pointers.range->start, "before the marked range"}
                               : Spot{pointers.range->end, "after the marked range"};
                break;
            case MagicMention::Kind::folder: break;
        }
        if (s) return *s;
    }
    // Then the selection by word.
    if (request_text::contains(P, "selected") && !pointers.selected.empty())
        if (auto s = around(selection(), "the selected clip")) return *s;
    // Then ordinals: "the 2nd clip", "the last shot".
    const auto ordered = orderedClips(project);
    const int count = int(ordered.size());
    const auto w = words(P);
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (!startsWith(w[i + 1], "clip") && !startsWith(w[i + 1], "shot")) continue;
        std::optional<int> n;
        if (auto o = ordinals().find(w[i]); o != ordinals().end()) {
            n = o->second;
        } else if (w[i].size() > 2) {
            const std::string tail = w[i].substr(w[i].size() - 2);
            if (tail == "st" || tail == "nd" || tail == "rd" || tail == "th") n = wholeNumber(w[i].substr(0, w[i].size() - 2));
        }
        if (!n && w[i] == "last") n = count;
        if (!n || *n < 1 || *n > count) continue;
        if (says(P, {" after ", " before ", " in front of "}))
            return *around({ordered[std::size_t(*n - 1)]}, w[i] == "last" ? "the last clip" : "clip " + std::to_string(*n));
        return *n == 1 ? Spot{editStart, "at the start"} : Spot{editEnd, "at the end"};
    }
    // Then "clip 3" with a before or after word.
    if (says(P, {" after ", " before "}))
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            if (w[i] != "clip" && w[i] != "shot") continue;
            const auto n = wholeNumber(w[i + 1]);
            if (n && *n >= 1 && *n <= count) return *around({ordered[std::size_t(*n - 1)]}, "clip " + std::to_string(*n));
        }
    // Then the playhead by word.
    if (says(P, {"playhead", " here "})) return {pointers.playhead, "at the playhead"};
    // Then typed times.
    const QString plain = QString::fromStdString(request);
    for (const auto& t : MagicTimes::times(plain, project.fps)) {
        const bool atWord = plain.left(t.range.location).toLower().endsWith("at ");
        if (t.unitOnly && !atWord) continue;
        const double clamped = std::min(std::max(t.seconds, editStart), editEnd);
        return {clamped, "at " + MagicMention::clock(t.seconds).toStdString()};
    }
    // Last, start words, else the end.
    if (says(P, {" beginning", " begin", " start", " front", " opening", " open with", " first "}))
        return {editStart, "at the start"};
    return {editEnd, "at the end"};
}

Outcome LocalAdd::plan(const std::string& request, const std::string& typed, const MagicPointers& pointers,
                       const Project& project) {
    // A picture clip always sits on a video track; a value without any is
    // treated as having no edit rather than indexed.
    if (project.videoTracks.empty() || !std::any_of(project.clips.begin(), project.clips.end(), isPicture))
        return Outcome::saying("There's no edit on the timeline to add to.");
    const Spot where = spot(request, typed, pointers, project);

    // Named media: mentions that name footage rather than a place.
    const QString text = QString::fromStdString(typed);
    std::vector<Uuid> named;
    const auto folders = MagicMention::folderLabels(project);
    for (const auto& f : MagicMention::find(text, project.assets, {}, {}, folders)) {
        if (f.mention.kind == MagicMention::Kind::media && !placeWordBefore(text, f.range)) {
            named.push_back(f.mention.id);
        } else if (f.mention.kind == MagicMention::Kind::folder) {
            auto label = std::find_if(folders.begin(), folders.end(),
                                      [&](const MagicMention::FolderLabel& l) { return l.path == f.mention.path; });
            if (label == folders.end()) continue;
            const auto files = label->filesFor(text, f.mention.only);
            named.insert(named.end(), files.begin(), files.end());
        }
    }

    std::vector<MediaAsset> chosen;
    if (!named.empty()) {
        for (const auto& id : named)
            if (auto a = project.asset(id); a && a->kind != MediaKind::audio) chosen.push_back(*a);
    } else {
        const int wanted = count(request);
        for (const auto& a : project.assets) {
            if (int(chosen.size()) >= wanted) break;
            if (a.kind == MediaKind::audio) continue;
            if (std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) { return c.assetID == a.id; }))
                continue;
            chosen.push_back(a);
        }
    }
    if (chosen.empty())
        return Outcome::saying(named.empty() ? "Every clip in your library is already in the edit. Import more, or "
                                               "name the one to use with @."
                                             : "Those are sound files, not clips to show.");

    std::vector<double> lengths;
    for (const auto& c : project.clips)
        if (isPicture(c)) lengths.push_back(c.duration);
    std::sort(lengths.begin(), lengths.end());
    const double usual = std::clamp(lengths[lengths.size() / 2], 2.0, 5.0);
    const double fps = project.fps;
    const double w = snapped(where.time, fps);
    const double photo = snapped(usual, fps);
    const Uuid videoTrack = project.videoTracks.front().id;

    // The new clips, one after another from the insert time; sound clips get
    // their track once we know which is free.
    std::vector<Clip> pictures, sounds;
    double running = w;
    for (const auto& a : chosen) {
        double d = 0, source = 0;
        if (a.kind == MediaKind::video) {
            d = snapped(std::min(a.duration, usual), fps);
            source = std::max(0.0, (a.duration - d) / 2);
        } else {
            d = photo;
        }
        if (d <= 0) continue;
        Clip pic{.trackID = videoTrack, .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                 .assetID = a.id, .start = running, .duration = d, .sourceStart = source};
        if (a.kind == MediaKind::video && a.hasAudio) {
            pic.linkID = Uuid::random();
            Clip sound = pic;
            sound.id = Uuid::random();
            sound.kind = ClipKind::audio;
            sounds.push_back(sound);
        }
        pictures.push_back(pic);
        running += d;
    }
    if (pictures.empty()) return Outcome::saying("Those clips are too short to use.");
    const double added = running - w;

    std::vector<MagicEdit> edits;
    std::set<Uuid> onFirst;
    for (const auto& c : project.clips)
        if (c.trackID == videoTrack) onFirst.insert(c.id);
    const std::set<Uuid> withFirst = project.linked(onFirst);
    std::vector<Uuid> crossing;
    std::map<Uuid, Uuid> pieces;
    for (const auto& c : project.clips)
        if (c.start < w - kTolerance && w + kTolerance < c.end() && !project.isLocked(c.trackID) &&
            withFirst.contains(c.id)) {
            crossing.push_back(c.id);
            pieces[c.id] = Uuid::random();
        }
    if (!crossing.empty()) edits.push_back(MagicEdit::blade(crossing, w, pieces, Uuid::random()));
    std::vector<Uuid> later;
    for (const auto& c : project.clips)
        if (c.start >= w - kTolerance && !project.isLocked(c.trackID)) later.push_back(c.id);
    for (const auto& id : crossing) later.push_back(pieces.at(id));
    if (!later.empty()) edits.push_back(MagicEdit::move(later, w, w + added));

    if (!sounds.empty()) {
        Project after = project;
        for (const auto& e : edits) e.apply(after, 1);
        auto free = [&](const Uuid& track) {
            return std::none_of(after.clips.begin(), after.clips.end(), [&](const Clip& c) {
                return c.trackID == track && c.start < w + added - kTolerance && c.end() > w + kTolerance;
            });
        };
        std::optional<Uuid> soundTrack;
        if (!project.audioTracks.empty() && free(project.audioTracks.front().id)) soundTrack = project.audioTracks.front().id;
        if (!soundTrack)
            for (const auto& t : project.audioTracks)
                if (!t.locked && free(t.id)) {
                    soundTrack = t.id;
                    break;
                }
        if (!soundTrack) {
            // Also when the project has no audio track at all: the sound needs
            // a track of its own before it can be placed.
            const Uuid id = Uuid::random();
            soundTrack = id;
            edits.push_back(addTrackEdit(TrackKind::audio, id, "Add audio track"));
        }
        for (auto& s : sounds) s.trackID = *soundTrack;
    }
    for (const auto& pic : pictures) {
        std::vector<Clip> group{pic};
        for (const auto& s : sounds)
            if (pic.linkID && s.linkID == pic.linkID) group.push_back(s);
        edits.push_back(MagicEdit::place(group, pic.assetID));
    }

    std::string names;
    if (pictures.size() >= 4) {
        names = std::to_string(pictures.size()) + " clips";
    } else {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            names += (i ? ", " : "") + project.asset(pictures[i].assetID)->name;
    }
    return planned(project, edits, "Added " + names + " " + where.phrase + ", " + format("%.1f", added) + " seconds.");
}

}  // namespace qf
