#pragma once

// The working values of one improver run, shared by its phases: choosing the
// shots and their timing, turning the choices into edits, sound effects, the
// final level pass and the result. Internal to the planning library.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "magic/local/music_bed.h"
#include "magic/planning/improver_context.h"
#include "magic/planning/local_improver.h"
#include "magic/planning/talk_keeping.h"

namespace qf {

struct ImproverRun {
    ImproverRun(ImproverContext& context, const std::optional<MusicAnalysis>& song,
                const std::optional<MediaAsset>& songToAdd, const Uuid& track)
        : ctx(context), music(song), newSong(songToAdd), shotTrack(track) {}

    ImproverContext& ctx;
    const std::optional<MusicAnalysis>& music;
    const std::optional<MediaAsset>& newSong;
    Uuid shotTrack;
    std::vector<Clip> shots;  // by start
    bool focused = false;

    std::vector<Clip> kept, removed;
    long namedCount = 0, repeatCount = 0, weakCount = 0;
    std::vector<std::string> weakNames;  // the weak shots taken out, by name, for the note
    bool lengthened = false;
    std::vector<double> cutLengths, cuts;
    // The song's beats on the timeline the cuts were laid on, when they were laid on the beat.
    std::vector<double> beatGrid;
    // How the note tells of the cuts laid on the beat: which are on it, and why the others
    // are not ("" when no cut was laid on it).
    std::string beatWords() const;
    std::map<Uuid, double> sourceHeads;  // kept shots whose source start was moved out of a word
    double editStart = 0, newEnd = 0, oldEnd = 0;
    std::optional<Clip> musicBed, addedSong, cutMusic;
    bool timingKept = false, musicKept = true, beatLayout = false, musicBedRemoved = false;
    std::vector<MagicEdit> edits;
    std::map<Uuid, Clip> followed;
    std::vector<std::string> notes;
    long retimedCount = 0, lookCount = 0, soundEffectCount = 0;
    long exposureCount = 0, soundRestored = 0, songRepeats = 0;
    bool soundFadedIn = false, soundFadedOut = false;
    // The summary part of a song laid under the edit; the voices kept above
    // the music already there.
    std::string songPart;
    bool voicesKept = false;
    // The files whose shots' own sound went down under the music already there.
    std::vector<Uuid> loweredUnder;
    // What became of the song already there when the shots under it moved or shortened.
    std::string musicPart;
    std::set<Uuid> clearedClips;
    bool noMomentMark = false;
    std::optional<std::string> targetLook;
    std::vector<MagicEdit> levelEditsAdded;
    // Talking shots and what each keeps (source seconds); the talking parts
    // of the summary.
    std::map<Uuid, TalkCut> talk;
    std::vector<std::string> talkParts;
    // The length asked that what is said would not fit in, told once the edit's real length is known.
    std::optional<double> talkOverran;

    // Shot choice and timing.
    void chooseNamed();
    void chooseRepeats();
    void chooseWeak();
    void planLengths();
    void chooseMusic();
    void layCuts();
    void keepWordsWhole();
    // A last shot the asked length left only a sliver of goes, and a length the talk made
    // longer than asked is told as it came out.
    void fitAskedLength();
    // Talking shots keep what is said whole: they are never taken out as
    // weak or surplus, every sentence stays unless a length asks for less,
    // and a request without a length keeps at least half the edit.
    bool talks(const Clip& shot) const;
    void keepTalk();
    // Edits.
    void editFrame();
    void editRemovals();
    void editRetiming();
    // What lies over or under the shots on the other tracks moves with them, as the
    // edits so far have moved them (`followed`, by clip id).
    void editFollow();
    void editOtherTracks();
    void editMusic();
    void editLooks();
    void editSoundEffects();
    void finalLevels();
    std::optional<LocalImprover::Outcome> result() const;

    // The first unlocked audio track with no clip over [start, end], apart
    // from the tracks of the music bed and the added song when besideMusic;
    // else a new track, added by an edit appended now.
    Uuid audioTrackFor(double start, double end, bool besideMusic);
    // The shot and its linked clips, less those on locked tracks; the shot first.
    std::vector<Uuid> idsOf(const Clip& shot) const;
    const Project& project() const { return ctx.project; }
    const LocalRecipe& recipe() const { return ctx.recipe; }
    double fps() const { return ctx.project.fps; }
};

// A change appending an audio track with this id, every switch off.
MagicEdit addAudioTrack(const Uuid& id);

}  // namespace qf
