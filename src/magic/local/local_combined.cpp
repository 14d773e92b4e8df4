#include "magic/local/local_combined.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "magic/local/local_add.h"
#include "magic/local/local_support.h"
#include "magic/local/local_title.h"

namespace qf {

std::vector<LocalCombined::Part> LocalCombined::parts(const std::string& request, const Project& project) {
    std::vector<Part> out;
    if (LocalAdd::asks(request, project)) out.push_back(Part::add);
    if (LocalTitle::asks(request, project)) out.push_back(Part::title);
    if (LocalCaptions::asks(request, project)) out.push_back(Part::captions);
    return out;
}

namespace {

bool partAsks(LocalCombined::Part part, const std::string& text, const Project& project) {
    switch (part) {
        case LocalCombined::Part::add: return LocalAdd::asks(text, project);
        case LocalCombined::Part::title: return LocalTitle::asks(text, project);
        case LocalCombined::Part::captions: return LocalCaptions::asks(text, project);
    }
    return false;
}

std::vector<std::string> phrases(const std::string& request) {
    static const QRegularExpression split(QStringLiteral("\\s*[,;]\\s*|[.!?]\\s+|\\s+(and then|and|then|also|plus)\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> out;
    for (const QString& piece : QString::fromStdString(request).split(split, Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty()) out.push_back(piece.trimmed().toStdString());
    return out;
}

std::string joinedWith(const std::vector<std::string>& parts, const std::string& by, const std::string& last) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? last : by) + parts[i];
    return out;
}

}  // namespace

std::string LocalCombined::clause(Part part, const std::string& request, const Project& project) {
    std::vector<std::string> own;
    for (const std::string& p : phrases(request))
        if (partAsks(part, p, project)) own.push_back(p);
    if (own.empty()) return request;
    return joinedWith(own, ", ", " and ");
}

LocalPointed::Outcome LocalCombined::extend(const LocalPointed::Outcome& outcome, const LocalRecipe& recipe,
                                            const Project& current) {
    using local_support::isPicture;
    const Project base = outcome.plan ? outcome.plan->base : current;
    Project work = base;
    std::vector<MagicEdit> edits;
    if (outcome.plan)
        for (const auto& task : outcome.plan->tasks) {
            task.edit.apply(work, 1);
            edits.push_back(task.edit);
        }
    std::vector<std::string> said;
    if (!outcome.said.empty()) said.push_back(outcome.said);
    const auto add = [&](MagicEdit edit) {
        edit.apply(work, 1);
        edits.push_back(std::move(edit));
    };

    double first = 0, last = 0;
    bool anyPicture = false;
    for (const Clip& c : work.clips)
        if (isPicture(c)) {
            first = anyPicture ? std::min(first, c.start) : c.start;
            last = std::max(last, c.end());
            anyPicture = true;
        }

    if (recipe.look && *recipe.look != "none" && anyPicture) {
        long n = 0;
        for (const Clip& c : std::vector<Clip>(work.clips.begin(), work.clips.end()))
            if (isPicture(c) && c.kind != ClipKind::text && !work.isLocked(c.trackID) &&
                !(c.grade && c.grade->look == recipe.look)) {
                add(MagicEdit::look(c.id, *recipe.look));
                ++n;
            }
        if (n) said.push_back("Gave every shot the " + *recipe.look + " look.");
    }

    std::vector<std::string> notDone;
    if (recipe.music == LocalRecipe::Music::add && anyPicture) {
        std::optional<MediaAsset> song;
        for (const MediaAsset& a : work.assets)
            if (a.kind == MediaKind::audio && a.duration >= 8 && (!song || a.duration > song->duration)) song = a;
        const bool hasMusic = std::any_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
            const auto a = work.asset(c.assetID);
            return c.kind == ClipKind::audio && !c.linkID && a && a->kind == MediaKind::audio && a->duration >= 8;
        });
        if (hasMusic) {
            said.push_back("The edit already has music.");
        } else if (!song) {
            said.push_back("There's no music in your Media to add.");
        } else {
            const double fps = work.fps > 0 ? work.fps : 30;
            const auto grid = [fps](double t) { return std::round(t * fps) / fps; };
            std::optional<Uuid> track;
            for (const Track& t : work.audioTracks)
                if (!t.locked && std::none_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                        return c.trackID == t.id && c.start < last && c.end() > first;
                    })) {
                    track = t.id;
                    break;
                }
            if (!track) {
                track = Uuid::random();
                add(local_support::addTrackEdit(TrackKind::audio, *track, "Add audio track"));
            }
            // The song under the whole picture, again from its start when it is shorter.
            std::vector<Uuid> pieces;
            for (double at = first; at < last - 0.5 / fps;) {
                Clip piece{.trackID = *track, .kind = ClipKind::audio, .assetID = song->id, .start = grid(at),
                           .duration = std::min(grid(song->duration), grid(last - at))};
                if (piece.duration <= 0) break;
                pieces.push_back(piece.id);
                add(MagicEdit::place({piece}, song->id));
                at = grid(at + piece.duration);
            }
            if (!pieces.empty()) add(MagicEdit::fadeOut(pieces.back(), 1.5));
            for (const Clip& c : std::vector<Clip>(work.clips.begin(), work.clips.end()))
                if (c.kind == ClipKind::audio && c.linkID && !work.isLocked(c.trackID) && c.gainDB > -10)
                    add(MagicEdit::gain(c.id, c.gainDB, -16));
            said.push_back("Added " + song->name + " under the picture" +
                           (pieces.size() > 1 ? ", played " + std::to_string(pieces.size()) +
                                                    " times because it is shorter than the edit"
                                              : std::string()) +
                           ".");
        }
    }
    if (recipe.music == LocalRecipe::Music::off) notDone.push_back("take the music out");
    if (recipe.seconds) notDone.push_back("make it " + std::to_string(long(std::lround(*recipe.seconds))) + " seconds long");
    if (recipe.pace != LocalRecipe::Pace::unchanged && !recipe.speed)
        notDone.push_back(std::string("make it ") + (recipe.pace == LocalRecipe::Pace::fast ? "faster" : "calmer"));
    if (recipe.frame != LocalRecipe::Frame::unchanged)
        notDone.push_back("make it " + std::string(LocalRecipe::rawValue(recipe.frame)));
    if (recipe.speed) notDone.push_back("change the speed");
    if (recipe.look && *recipe.look == "none") notDone.push_back("take the looks off");
    if (recipe.soundEffects) notDone.push_back("add sound effects");
    if (!notDone.empty())
        said.push_back("It didn't also " + joinedWith(notDone, ", ", " or ") +
                       " in the same step: ask for that on its own.");
    std::string sentence;
    for (const std::string& s : said) sentence += (sentence.empty() ? "" : " ") + s;
    if (edits.empty()) return LocalPointed::Outcome::saying(sentence);
    return local_support::planned(base, edits, sentence);
}

void LocalCombined::Run::step(Part part, const std::string& request, const std::string& typed,
                              const MagicPointers& pointers, const LocalCaptions::TranscriptFor& transcript) {
    LocalPointed::Outcome o;
    switch (part) {
        case Part::add:
            o = LocalAdd::plan(clause(part, request, work), clause(part, typed, work), pointers, work);
            break;
        case Part::title: o = LocalTitle::plan(clause(part, request, work), pointers.playhead, work); break;
        case Part::captions: o = LocalCaptions::plan(request, pointers, work, transcript); break;
    }
    said.push_back(o.said);
    if (!o.plan) return;
    for (const auto& task : o.plan->tasks) {
        task.edit.apply(work, 1);
        edits.push_back(task.edit);
    }
}

LocalPointed::Outcome LocalCombined::Run::outcome() const {
    std::string joined;
    for (std::size_t i = 0; i < said.size(); ++i) joined += (i ? " " : "") + said[i];
    if (edits.empty()) return LocalPointed::Outcome::saying(joined);
    return local_support::planned(base, edits, joined);
}

}  // namespace qf
