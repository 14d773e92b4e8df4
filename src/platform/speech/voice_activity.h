#pragma once

// Telling speech from other sound. The recogniser finds words in anything:
// surf, wind, a tone or a song come out as a few confident-looking words. A
// voice is voiced (its vowels repeat at the speaker's pitch) and its level
// rises and falls with the syllables; surf and noise are not voiced, a tone
// never changes, and music rarely gives the recogniser a run of words it is
// sure of. These measures judge each stretch of heard words on all three.
// A machine (a sewing machine's ticks, a motor, a drum) can be voiced and
// swing in level too, but it repeats one stroke: its voiced runs are a click
// long, or come at one steady interval, or all last alike, where a voice's
// syllables differ and come unevenly.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qf::speech {

// One 10 ms step of mono sound at the recogniser's rate, measured over the
// 30 ms from its start.
struct VoiceFrame {
    float level = -120;      // dBFS of the pre-emphasised sound
    // 0…1: how strongly it repeats at a pitch of 80–400 Hz; 0 for a lone
    // sinusoid (a drip, a whistle), which repeats but has no harmonics.
    float periodicity = 0;
};

// The frames of `count` samples at 16 kHz, one every 10 ms.
std::vector<VoiceFrame> voiceFrames(const std::int16_t* samples, std::size_t count);

// A word as the recogniser heard it, in seconds from the first frame.
struct HeardEvidence {
    double start = 0;
    double end = 0;
    double confidence = 0;  // the recogniser's posterior probability, 0…1
    int phones = 1;         // sounds in its pronunciation
};

// Which of the words (in time order) were spoken. Words closer than the
// speech gap form one passage, judged as a whole: it is speech when enough
// of it is voiced, its level moves like syllables, and the recogniser is
// sure of one of its words, heard several, or the passage is clearly voiced
// throughout. A word drawn out far longer
// than anyone says its sounds is never speech.
std::vector<bool> spokenWords(const std::vector<VoiceFrame>& frames, const std::vector<HeardEvidence>& words);

// Whether the sound holds a voice, judged from the frames alone (no words
// heard yet): enough of it is voiced, its level rises and falls, and its
// voiced stretches are syllables, short and many, rather than the held
// pitch of a tone or a tune's notes. Cheap beside recognition, it tells
// which files are worth listening to.
bool soundsLikeSpeech(const std::vector<VoiceFrame>& frames);

// Where a voice sounds, in seconds from the first frame, in time order: the
// voiced stretches, widened while the level stays clearly above the
// sound's background (the consonants before and after the vowels) and padded
// a little, with those less than kShortestPause apart joined. Between two of
// them there is silence or sound that is not a voice, so a cut there falls
// between words. Read from the sound alone, in a small part of the time
// recognition takes.
std::vector<std::pair<double, double>> voicedStretches(const std::vector<VoiceFrame>& frames);

// Two voiced stretches closer than this are one: a cut needs a real pause.
inline constexpr double kShortestPause = 0.15;

// Frames with a pitch this clear are voiced.
inline constexpr double kVoicedPeriodicity = 0.45;
// Words closer than this form one passage.
inline constexpr double kPassageGap = 0.45;

}  // namespace qf::speech
