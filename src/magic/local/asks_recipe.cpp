#include "magic/local/asks_recipe.h"

#include <algorithm>
#include <cmath>

#include "model/project.h"
#include "magic/local/local_support.h"

namespace qf::AsksRecipe {

namespace {

using local_support::isPicture;

bool wholeEdit(const Ask& a) { return a.target.kind == AskTarget::Kind::edit; }

}  // namespace

double pictureLength(const Project& project) {
    bool any = false;
    double first = 0, last = 0;
    for (const Clip& c : project.clips) {
        if (!isPicture(c)) continue;
        first = any ? std::min(first, c.start) : c.start;
        last = any ? std::max(last, c.end()) : c.end();
        any = true;
    }
    return any ? last - first : 0;
}

bool forShow(const Ask& a, bool hasEdit) {
    using W = Ask::What;
    switch (a.what) {
        // The length of named clips is theirs; the show makes the whole edit a length.
        // A length taken off one end is cut there, not spread over the shots.
        case W::length: return wholeEdit(a) && !a.place;
        case W::pace:
        case W::frame:
        case W::soundEffects:
        case W::improve:
        case W::newCut: return true;
        case W::look:
        case W::speed:
        case W::levels: return wholeEdit(a);
        case W::keep: return a.target.kind == AskTarget::Kind::files;
        case W::remove: return a.target.kind == AskTarget::Kind::files && !hasEdit;
        case W::music:
            // The show lays a song it chooses (to its cuts) and takes the
            // music out with the voices brought back up; a named song, a
            // quiet bed, a swap or a level on an edit go to the music handler.
            // A song under some of the clips goes to the handler too, and so does a fade
            // asked of the song there.
            // One song of several taken out by name is the handler's: the show takes all out.
            // So is a song laid on an edit that is to fade in: the show's song comes in with
            // its own short fade.
            if (a.target.span && hasEdit) return false;
            return !hasEdit || (a.music && ((a.music->op == MusicAsk::Op::remove && !a.music->song) ||
                                            (a.music->op == MusicAsk::Op::add && !a.music->song &&
                                             !a.music->quiet && !a.music->fadeIn)));
        // A title there changed is never a new cut's title.
        case W::title: return !hasEdit && !a.retitle;
        case W::exposure:
        case W::saturation:
        case W::contrast:
        case W::warmth:
        case W::freeze:
        case W::reverse:
        case W::fade:
        case W::transition:
        case W::captions:
        case W::pauses:
        case W::speechEdge:
        case W::saying:
        case W::zoom:
        case W::ramp:
        case W::order:
        case W::add:
        case W::gap:
        case W::shown:
        case W::gain:
        case W::split:
        case W::endHere:
        case W::startHere: return false;
    }
    return false;
}

bool makesNewCut(const Ask& ask, bool hasEdit) {
    return ask.what == Ask::What::newCut && (ask.value != "made" || !hasEdit);
}

bool makesNewCut(const Asks& asks, bool hasEdit) {
    const Ask* cut = asks.first(Ask::What::newCut);
    return cut && makesNewCut(*cut, hasEdit);
}

LocalRecipe recipe(const Asks& asks, const Project& project) {
    LocalRecipe r;
    const bool hasEdit = std::any_of(project.clips.begin(), project.clips.end(), isPicture);
    const double length = pictureLength(project);
    bool improve = false;
    for (const Ask& a : asks.asks) {
        switch (a.what) {
            case Ask::What::length:
                if (a.amount.kind == AskAmount::Kind::absolute)
                    r.seconds = a.amount.value;
                else if (hasEdit && length > 0)
                    if (const auto s = a.amount.applied(length)) r.seconds = std::clamp(*s, 1.0, 900.0);
                r.keepTalk = r.keepTalk || a.keepTalk;
                break;
            case Ask::What::pace:
                r.pace = LocalRecipe::paceFromRaw(a.value).value_or(LocalRecipe::Pace::unchanged);
                break;
            case Ask::What::look: r.look = a.value; break;
            case Ask::What::frame:
                r.frame = LocalRecipe::frameFromRaw(a.value).value_or(LocalRecipe::Frame::unchanged);
                break;
            case Ask::What::music:
                if (!a.music) break;
                if (a.music->op == MusicAsk::Op::remove) {
                    r.music = LocalRecipe::Music::off;
                } else if (a.music->op != MusicAsk::Op::level && a.music->op != MusicAsk::Op::fade &&
                           a.music->op != MusicAsk::Op::head) {
                    r.music = LocalRecipe::Music::add;
                    r.song = a.music->song;
                    r.musicQuiet = a.music->quiet;
                }
                break;
            case Ask::What::speed:
                if (a.amount.kind == AskAmount::Kind::absolute) r.speed = a.amount.value;
                break;
            case Ask::What::levels: r.levelAudio = true; break;
            case Ask::What::soundEffects: r.soundEffects = true; break;
            case Ask::What::improve:
                // Cutting to the beat is that one change, not a better edit in general.
                if (a.value == "beat")
                    r.beat = true;
                else
                    improve = true;
                break;
            case Ask::What::newCut:
                r.wholeLibrary = makesNewCut(a, hasEdit);
                if (a.count >= 2) r.shots = a.count;
                if (a.value == "every") r.every = true;
                for (const Uuid& id : a.target.files) r.keepOnly.insert(id);
                break;
            case Ask::What::keep:
                for (const Uuid& id : a.target.files) r.keepOnly.insert(id);
                if (a.value == "clear") r.clearRest = true;
                break;
            case Ask::What::remove:
                for (const Uuid& id : a.target.files) r.takeOut.insert(id);
                break;
            case Ask::What::title:
                r.title = a.value;
                r.titleAtEnd = a.place && a.place->kind == AskPlace::Kind::end;
                break;
            default: break;
        }
    }
    // The names of the files kept or taken out, for the notes.
    const auto& ids = !r.keepOnly.empty() ? r.keepOnly : r.takeOut;
    for (const MediaAsset& m : project.assets)
        if (ids.contains(m.id)) r.mediaNames.push_back(m.name);
    if (!r.keepOnly.empty()) r.takeOut.clear();
    r.onlyAsked = !improve;
    r.askedJudgement = asks.judgement;
    r.musicKept = asks.musicKept && r.music == LocalRecipe::Music::unchanged;
    for (const std::string& u : asks.unread) r.cannotDo += (r.cannotDo.empty() ? "" : ", ") + u;
    return r;
}

}  // namespace qf::AsksRecipe
