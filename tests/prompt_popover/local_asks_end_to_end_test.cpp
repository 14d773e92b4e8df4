// Requests through the one entry of the Local run, on an edit of real media
// made here with ffmpeg and espeak-ng (a talking movie, a beach, a city,
// street traffic, a photo, and two songs): for each, the asks the request
// is read into, what the project holds afterwards (its clips, speeds,
// looks, levels, titles and captions), the note, and that one undo takes
// it all back. The counter-rows hold a listed word inside another word, or
// in a phrase that means something else, and must change nothing of it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/local/ask_reader.h"
#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "media/levels/audio_levels.h"
#include "media/media_store.h"
#include "render/composition/caption_layout.h"
#include "edit_reading.h"
#include "made_media.h"
#include "support/feel_songs.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalAsksEndToEnd : public WindowPopoverFixture {
protected:
    LocalAsksEndToEnd() {
        LocalMagic::setRoutesForTesting(std::nullopt);
        Defaults::shared().set("speechLanguage", "en_US");
        transcripts.languageChanged();
    }



    // The made media and a traffic clip with pink noise for its sound.
    static QStringList editFiles() {
        QStringList files = madeMedia();
        files << MediaFixtures::shared().make(
            "street-traffic.mp4",
            {"-f", "lavfi", "-i", "smptehdbars=size=320x180:rate=30:duration=12", "-f", "lavfi", "-i",
             "anoisesrc=color=pink:amplitude=0.2:duration=12", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
             "-ar", "48000", "-ac", "2", "-shortest"});
        return files;
    }

    // A window whose project holds the files, laid out as the edit below.
    EditorModel& openEdit(const QStringList& files) {
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        importAndOpen(model, files);
        makeEdit(model);
        return model;
    }

    // The edit: talk, beach, city, traffic, then the photo; `song` under it when given.
    void makeEdit(EditorModel& model, std::optional<Uuid> song = std::nullopt) {
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = 0;
            at = placeShot(p, asset(model, "talk.mp4"), at, 5);
            at = placeShot(p, asset(model, "beach.mp4"), at, 4);
            at = placeShot(p, asset(model, "city.mp4"), at, 4);
            at = placeShot(p, asset(model, "street-traffic.mp4"), at, 4);
            at = placeShot(p, asset(model, "photo.png"), at, 3);
            if (song)
                p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = *song,
                                       .start = 0, .duration = at});
        });
    }

};

std::vector<Clip> texts(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    return out;
}

// The clips that kept their place, length, speed, look and level.
bool untouched(const Clip& before, const Project& after) {
    const Clip* now = clipById(after, before.id);
    return now && std::abs(now->start - before.start) < 1e-6 && std::abs(now->duration - before.duration) < 1e-6 &&
           now->speed == before.speed && lookOf(*now) == lookOf(before) && now->gainDB == before.gainDB;
}

// A song laid: the clip kept its place, length, speed and look, and its level,
// but for a shot's own sound without speech, which goes down under the song
// where it is, on the track it was on.
bool keptUnderSong(const Clip& before, const Project& after) {
    if (untouched(before, after)) return true;
    const Clip* now = clipById(after, before.id);
    if (!now || before.kind != ClipKind::audio || !before.linkID || now->trackID != before.trackID) return false;
    Clip lowered = before;
    lowered.gainDB = MusicBed::kBesideDuck;
    return *now == lowered;
}

struct Row {
    const char* request;
    const char* asks;  // the asks read, as AskReader::describe writes them
    std::function<void(const Project& before, const Project& after, const std::string& note)> check;
};

TEST_F(LocalAsksEndToEnd, EveryAskOfARequestIsDoneOrNamedAndOneUndoTakesItBack) {
    MediaFixtures& m = MediaFixtures::shared();
    QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    // A twelve-second groove at 100 bpm: a kick on every beat, a tone between.
    files << m.make("short-groove-100bpm.wav",
                    {"-f", "lavfi", "-i",
                     "aevalsrc=exprs='0.7*sin(2*PI*55*t)*exp(-25*mod(t\\,0.6))+0.1*sin(2*PI*440*t)':s=44100:d=12"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               city = asset(model, "city.mp4").id, traffic = asset(model, "street-traffic.mp4").id;
    const Uuid song = asset(model, "song.wav").id, groove = asset(model, "short-groove-100bpm.wav").id;
    ASSERT_TRUE(heard(model, asset(model, "talk.mp4")));

    const auto songsUnder = [](const Project& p, const Uuid& s) { return of(p, s, ClipKind::audio); };
    const auto unchanged = [](std::initializer_list<const char*> said) {
        std::vector<const char*> words(said);
        return [words](const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(after.clips, before.clips) << note;
            for (const char* w : words) EXPECT_TRUE(mentions(note, {w})) << "says \"" << w << "\": " << note;
        };
    };
    const auto titled = [&](const char* text, bool atEnd) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            const auto t = texts(after);
            ASSERT_EQ(t.size(), 1u) << note;
            EXPECT_EQ(t[0].text.string, text) << note;
            if (atEnd) { EXPECT_NEAR(t[0].end(), pictureEnd(after), 1e-6) << note; }
            else EXPECT_NEAR(t[0].start, 0, 1e-6) << note;
            for (const Clip& c : before.clips) EXPECT_TRUE(untouched(c, after)) << "only a title: " << note;
            EXPECT_NE(note.find(text), std::string::npos) << note;
        };
    };
    const auto everyShot = [](const char* look) {
        return [look](const Project& before, const Project& after, const std::string& note) {
            ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "the same shots: " << note;
            for (const Clip& c : pictures(after)) EXPECT_EQ(lookOf(c), look) << note;
            EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << "the same length: " << note;
            EXPECT_TRUE(mentions(note, {QString::fromUtf8(look).toLower().toUtf8().constData()})) << note;
        };
    };
    // Every shot's contrast moved by `by`, no look, nothing else changed.
    const auto contrasted = [](double by) {
        return [by](const Project& before, const Project& after, const std::string& note) {
            ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
            for (const Clip& c : before.clips) {
                const Clip* now = clipById(after, c.id);
                ASSERT_TRUE(now) << note;
                Clip same = *now;
                if (c.kind == ClipKind::video || c.kind == ClipKind::image) {
                    ASSERT_TRUE(now->grade) << note;
                    EXPECT_NEAR(now->grade->contrast, by, 1e-9) << note;
                    EXPECT_FALSE(lookOf(*now)) << note;
                    same.grade = c.grade;
                }
                EXPECT_EQ(same, c) << "nothing else: " << note;
            }
            EXPECT_TRUE(mentions(note, {by > 0 ? "more contrast" : "less contrast"})) << note;
        };
    };
    const auto onlyFile = [&](Uuid file, std::function<void(const Clip&)> changed) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            for (const Clip& c : before.clips)
                if (c.assetID == file && c.kind != ClipKind::audio) {
                    const Clip* now = clipById(after, c.id);
                    ASSERT_TRUE(now) << note;
                    changed(*now);
                } else if (c.assetID != file && c.start + 1e-6 < before.clips[0].end()) {
                    EXPECT_TRUE(untouched(c, after)) << "only the named clip changes: " << note;
                }
        };
    };
    const auto lengthNear = [](double change) {
        return [change](const Project& before, const Project& after, const std::string& note) {
            EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + change, 0.6) << note;
            EXPECT_TRUE(mentions(note, {"s", "second"})) << note;
        };
    };

    // The shots' lengths a plain length ask left, for the same ask beside a song.
    std::vector<double> plainLengths;
    const auto sameShotsLongerBy = [&](double change) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            lengthNear(change)(before, after, note);
            ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "no shot added: " << note;
            for (std::size_t i = 0; i < pictures(after).size(); ++i)
                EXPECT_EQ(pictures(after)[i].assetID, pictures(before)[i].assetID) << note;
        };
    };

    std::vector<Row> rows{
        {"make @city warmer and the music lower", "warmth +20 on city; music level -6 on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 EXPECT_EQ(lookOf(c), std::nullopt) << note;
                 EXPECT_EQ(kelvinOf(c) > 6500, c.assetID == city) << "only the city warmer: " << note;
             }
             EXPECT_EQ(after.clips.size(), before.clips.size()) << "no song added: " << note;
             EXPECT_TRUE(mentions(note, {"warmer", "no music on the timeline"})) << note;
         }},
        {"speed up @street-traffic 2x", "speed =2 on street-traffic",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto shot = of(after, traffic, ClipKind::video);
             ASSERT_EQ(shot.size(), 1u);
             EXPECT_NEAR(shot[0].speed, 2, 1e-9);
             EXPECT_NEAR(shot[0].duration, 2, 0.05);
             // The photo after it follows on without a hole.
             const auto photo = of(after, asset(model, "photo.png").id);
             ASSERT_EQ(photo.size(), 1u);
             EXPECT_NEAR(photo[0].start, shot[0].end(), 1.0 / 30) << "no hole after the faster clip: " << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 2, 0.05) << note;
             EXPECT_TRUE(mentions(note, {"200% speed"})) << note;
         }},
        {"speed up @city", "speed =2 on city",
         onlyFile(city, [](const Clip& c) { EXPECT_NEAR(c.speed, 2, 1e-9); })},
        {"play the beach shot slower", "speed =0.5 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, c.assetID == beach ? 0.5 : 1, 1e-9) << note; }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + 4, 0.05) << "only the beach plays longer: " << note;
         }},
        {"make @street-traffic slower", "speed =0.5 on street-traffic",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : after.clips)
                 if (c.assetID == traffic) { EXPECT_NEAR(c.speed, 0.5, 1e-9) << note; }
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now);
                 EXPECT_EQ(now->gainDB, c.gainDB) << "no sound turned down: " << note;
             }
         }},
        {"opening title: Day One", "title Day One at the start", titled("Day One", false)},
        {"title: Welcome", "title Welcome at the start", titled("Welcome", false)},
        {"add the text \"Spring 2027\" at the end", "title Spring 2027 at the end", titled("Spring 2027", true)},
        {"add a lower third saying Hello over the music", "title lower third Hello at the start",
         [&](const Project& before, const Project& after, const std::string& note) {
             titled("Hello", false)(before, after, note);
             ASSERT_EQ(texts(after).size(), 1u);
             EXPECT_GT(texts(after).front().text.y, 0.75) << "low on the picture: " << note;
             EXPECT_TRUE(mentions(note, {"lower third"})) << note;
         }},
        // Words given for a caption or a subtitle are a title written low, where captions
        // stand; the captions of what is said are not made, and the note says which it is.
        {"put a subtitle that says Sea breeze over the beach", "title caption Sea breeze at 0:05",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto t = texts(after);
             ASSERT_EQ(t.size(), 1u) << note;
             EXPECT_EQ(t[0].text.string, "Sea breeze") << note;
             EXPECT_NEAR(t[0].start, 5, 1e-6) << "over the beach: " << note;
             EXPECT_GT(t[0].text.y, 0.75) << "low on the picture: " << note;
             EXPECT_FALSE(after.captions) << "no captions of what is said: " << note;
             for (const Clip& c : before.clips) EXPECT_TRUE(untouched(c, after)) << "only a title: " << note;
             EXPECT_TRUE(mentions(note, {"Sea breeze", "not captions"})) << note;
         }},
        {"can you put subtitles on it", "captions",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(after.captions) << note;
             EXPECT_TRUE(texts(after).empty()) << "no title card: " << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size());
             EXPECT_TRUE(mentions(note, {"caption"})) << note;
         }},
        {"make every shot black and white for social media", "look Mono", everyShot("Mono")},
        {"make every shot black and white, almost like film noir", "look Mono", everyShot("Mono")},
        // A length with no amount: the edit shorter by the step the note states; every shot
        // stays, and nothing the improver would do besides (looks, exposure, fades, music).
        {"tighten it up a bit", "length x0.85 a bit",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             EXPECT_LT(pictureEnd(after), pictureEnd(before) - 1) << note;
             EXPECT_GT(pictureEnd(after), pictureEnd(before) * 0.8) << note;
             EXPECT_TRUE(MusicBed::songs(after).empty()) << "no music: " << note;
             for (const Clip& c : after.clips) {
                 EXPECT_FALSE(c.grade && !c.grade->isNeutral()) << "no grade: " << note;
                 EXPECT_EQ(c.fadeIn, 0) << note;
             }
             EXPECT_TRUE(mentions(note, {QString::asprintf("%.1fs to %.1fs", pictureEnd(before), pictureEnd(after))
                                             .toUtf8()
                                             .constData()}))
                 << note;
         }},
        // Contrast is the grade's contrast, never a look that takes colour out too.
        {"punchy high contrast", "contrast +15", contrasted(15)},
        {"less contrast on the beach please", "contrast -15 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID == beach && c.kind == ClipKind::video) {
                     ASSERT_TRUE(now->grade) << note;
                     EXPECT_NEAR(now->grade->contrast, -15, 1e-9) << note;
                     EXPECT_FALSE(lookOf(*now)) << note;
                 } else {
                     EXPECT_EQ(*now, c) << "only the beach: " << note;
                 }
             }
             EXPECT_TRUE(mentions(note, {"less contrast"})) << note;
         }},
        {"make the music slower", " | unread: make the music slower (there's no music on the timeline)",
         unchanged({"local can't make the music slower"})},
        {"make the sound levels even", "levels",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << note;
             int gained = 0;
             for (const Clip& c : after.clips) gained += std::abs(c.gainDB) > 0.05;
             EXPECT_GE(gained, 1) << note;
             EXPECT_TRUE(mentions(note, {"level"})) << note;
         }},
        {"make it 5 seconds longer", "length +5", lengthNear(5)},
        {"make it 3 seconds shorter", "length -3", lengthNear(-3)},
        // The edit is 20 seconds: a length to cut it down to that is longer never pads it out.
        {"cut it down to half a minute", "length at most =30", unchanged({"already 20 seconds", "30 seconds"})},
        {"trim it to 25 seconds", "length at most =25", unchanged({"already 20 seconds", "25 seconds"})},
        {"shorten it to 20 seconds", "length at most =20", unchanged({"already 20 seconds"})},
        {"make it no longer than a minute", "length at most =60", unchanged({"already 20 seconds", "60 seconds"})},
        {"cut it down to 12 seconds", "length at most =12", lengthNear(-8)},
        // A clip's sound can only change its level: "warmer" of it is named back, the look stays.
        {"make the city sound warmer", " | unread: make the city sound warmer", unchanged({"sound warmer"})},
        {"make it widescreen like a movie", "look Teal and orange; frame horizontal",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.width, before.width);
             EXPECT_TRUE(mentions(note, {"already horizontal"})) << "the frame is named: " << note;
             EXPECT_TRUE(mentions(note, {"teal and orange"})) << note;
         }},
        // A file named with its extension names that file, not the other song.
        {"play song.wav over everything", "music add song on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(songsUnder(after, song).empty()) << "the named song: " << note;
             EXPECT_TRUE(songsUnder(after, groove).empty()) << "and not the other: " << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size());
         }},
        // A sound taken out of a clip that no file of the project is: the clip stays.
        {"remove the background noise from the talk", " | unread: remove the background noise from the talk",
         unchanged({"background noise"})},
        {"get rid of the hiss from the traffic clip", " | unread: get rid of the hiss from the traffic clip",
         unchanged({"hiss"})},
        {"use the short groove song", "music add short-groove-100bpm on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(songsUnder(after, groove).empty()) << "the named song: " << note;
             EXPECT_TRUE(songsUnder(after, song).empty()) << "and not the other: " << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size());
             EXPECT_TRUE(mentions(note, {"short-groove-100bpm"})) << note;
         }},
        {"make the flowers pop to the music", "improve beat; improve",
         [&](const Project&, const Project& after, const std::string& note) {
             // A song laid to cut to is fine, at the bed's own level; none is turned down.
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio && !c.linkID) {
                     EXPECT_GE(c.gainDB, MusicBed::kNormalGain - 1e-9) << "no music turned down";
                 }
             EXPECT_FALSE(mentions(note, {"turned the music down"})) << note;
         }},
        {"make it more upbeat", "pace fast",
         [&](const Project&, const Project&, const std::string& note) {
             EXPECT_FALSE(mentions(note, {"beat of"})) << "no beat asked: " << note;
         }},
        // A photo has no speed: the note names only the clips that changed.
        {"make everything except the talk clip slow motion", "speed =0.5 except talk",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, c.assetID == talk ? 1 : 0.5, 1e-9) << note; }
             const auto photo = of(after, asset(model, "photo.png").id);
             ASSERT_EQ(photo.size(), 1u);
             EXPECT_NEAR(photo[0].duration, of(before, asset(model, "photo.png").id)[0].duration, 1e-9);
             EXPECT_FALSE(mentions(note, {"photo to", "photo,"})) << "the photo is not said to change speed: " << note;
             EXPECT_TRUE(mentions(note, {"photo keeps its length"})) << note;
         }},
        {"speed up the photo", "speed =2 on photo", unchanged({"no speed"})},
        // Taking a clip's sound out keeps its picture.
        {"remove the audio from the traffic clip", "gain =-60 on street-traffic",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(of(after, traffic, ClipKind::video).size(), 1u) << "the picture stays: " << note;
             for (const Clip& c : of(after, traffic, ClipKind::audio)) EXPECT_LE(c.gainDB, -59.9) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
         }},
        // Seconds off one end come off that end, not off every shot.
        {"trim 3 seconds from the start", "remove on the range",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 3, 1e-6) << note;
             const auto first = of(after, talk, ClipKind::video);
             ASSERT_EQ(first.size(), 1u) << note;
             EXPECT_NEAR(first[0].start, 0, 1e-6);
             EXPECT_NEAR(first[0].sourceStart, 3, 1e-6) << "the talk's first 3 seconds went: " << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != talk) { EXPECT_NEAR(clipById(after, c.id)->duration, c.duration, 1e-6) << note; }
         }},
        {"make the beach and the city twice as fast", "speed =2 on beach city",
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 if (c.kind == ClipKind::video) {
                     EXPECT_NEAR(c.speed, c.assetID == beach || c.assetID == city ? 2 : 1, 1e-9) << note;
                 }
         }},
        {"add an intro title called Trip to the lake", "title Trip to the lake at the start",
         titled("Trip to the lake", false)},
        // Seconds asked for lengthen the edit; no unused file is put in to fill them.
        {"give it 3 more seconds", "length +3", sameShotsLongerBy(3)},
        {"add two extra seconds to the video", "length +2", sameShotsLongerBy(2)},
        // A shot put in slow motion is slowed where it stands, not put in again.
        {"put @city in slow-mo", "speed =0.5 on city",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "no shot added: " << note;
             for (const Clip& c : pictures(after))
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, c.assetID == city ? 0.5 : 1, 1e-9) << note; }
         }},
        // A named song laid behind the picture is the music, with no shot added.
        {"put the short groove song behind the video", "music add short-groove-100bpm on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(songsUnder(after, groove).empty()) << "the named song: " << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "no shot added: " << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
         }},
        // A split verb of speed around a named shot changes that shot only.
        {"speed the talking clip up a bit", "speed =1.25 a bit on talk",
         onlyFile(talk, [](const Clip& c) { EXPECT_NEAR(c.speed, 1.25, 1e-9); })},
        {"slow the traffic shot down a little", "speed =0.75 a bit on street-traffic",
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, c.assetID == traffic ? 0.75 : 1, 1e-9) << note; }
         }},
        // A named clip's own length: it alone changes, and the clips after it follow on without a hole.
        {"let the photo run for 6 seconds", "length =6 on photo",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto photo = of(after, asset(model, "photo.png").id);
             ASSERT_EQ(photo.size(), 1u) << note;
             EXPECT_NEAR(photo[0].duration, 6, 1e-6) << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != photo[0].assetID) { EXPECT_TRUE(untouched(c, after)) << note; }
             EXPECT_TRUE(mentions(note, {"6.0 seconds"})) << note;
         }},
        {"shave a second off the start of the beach", "length start -1 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto shot = of(after, beach, ClipKind::video);
             ASSERT_EQ(shot.size(), 1u) << "the beach stays: " << note;
             EXPECT_NEAR(shot[0].sourceStart, 1, 1e-6) << note;
             EXPECT_NEAR(shot[0].duration, 3, 1e-6) << note;
             for (const Clip& c : of(after, beach, ClipKind::audio)) EXPECT_NEAR(c.sourceStart, 1, 1e-6) << note;
             EXPECT_NEAR(of(after, city, ClipKind::video)[0].start, shot[0].end(), 1e-6) << "no hole: " << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 1, 1e-6) << note;
         }},
        {"shorten each shot to 3 seconds", "length at most =3 on talk beach city street-traffic photo",
         [&](const Project&, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             ASSERT_EQ(shots.size(), 5u) << "every shot stays: " << note;
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             for (std::size_t i = 0; i < shots.size(); ++i) {
                 EXPECT_NEAR(shots[i].duration, 3, 1e-6) << note;
                 EXPECT_NEAR(shots[i].speed, 1, 1e-9) << "trimmed, not sped up: " << note;
                 if (i > 0) { EXPECT_NEAR(shots[i].start, shots[i - 1].end(), 1e-6) << "no hole: " << note; }
             }
             EXPECT_TRUE(mentions(note, {"15.0 seconds"})) << note;
         }},
        // Every shot the other way round.
        {"flip the order of the shots", "order reverse",
         [&](const Project& before, const Project& after, const std::string& note) {
             auto was = pictures(before), now = pictures(after);
             const auto byStart = [](const Clip& a, const Clip& b) { return a.start < b.start; };
             std::sort(was.begin(), was.end(), byStart);
             std::sort(now.begin(), now.end(), byStart);
             ASSERT_EQ(now.size(), was.size()) << note;
             for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].id, was[was.size() - 1 - i].id) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
         }},
        // What is written after the verb goes over the clip it is written on.
        {"write Welcome Home over the city clip", "title Welcome Home at 0:09",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto t = texts(after);
             ASSERT_EQ(t.size(), 1u) << note;
             EXPECT_EQ(t[0].text.string, "Welcome Home") << note;
             const auto shot = of(before, city, ClipKind::video);
             EXPECT_NEAR(t[0].start, shot[0].start, 1e-6) << "over the city: " << note;
             EXPECT_LE(t[0].end(), shot[0].end() + 1e-6) << note;
         }},
        // The words said, shown as text, are captions, with no title card.
        {"put the dialogue on screen as text", "captions",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_TRUE(after.captions) << note;
             EXPECT_TRUE(texts(after).empty()) << note;
         }},
        // Something added that no clip is: nothing is put in.
        {"add a unicorn over the beach", " | unread: add a unicorn over the beach", unchanged({"unicorn"})},
        // What is said of a clip taken out is why it goes; nothing else is turned down.
        {"lose the beach, it is too loud", "remove on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, beach).empty()) << note;
             for (const Clip& c : after.clips) EXPECT_EQ(c.gainDB, 0) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 4, 1e-6) << note;
         }},
        {"remove shot 2", "remove on beach",
         [&](const Project&, const Project& after, const std::string& note) { EXPECT_TRUE(of(after, beach).empty()) << note; }},
        // The voices: the clip in which words were heard is turned up, no other.
        {"make the talking louder", "gain voices +6",
         [&](const Project& before, const Project& after, const std::string& note) {
             // Up as asked, or as far as its peaks take it and said so.
             for (const Clip& c : of(after, talk, ClipKind::audio)) {
                 EXPECT_GT(c.gainDB, 0.4) << note;
                 EXPECT_LE(c.gainDB, 6 + 1e-9) << note;
                 if (c.gainDB < 6 - 1e-9) { EXPECT_TRUE(mentions(note, {"without distorting"})) << note; }
             }
             for (const Clip& c : before.clips)
                 if (c.assetID != talk) { EXPECT_TRUE(untouched(c, after)) << note; }
         }},
        // A named song under some clips lies from the first to the end of the last said.
        {"put the short groove song under the beach and the next clip",
         "music add short-groove-100bpm on the music from 5 to 13",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto laid = songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << note;
             double first = 1e9, last = 0;
             for (const Clip& c : laid) {
                 first = std::min(first, c.start);
                 last = std::max(last, c.end());
             }
             EXPECT_NEAR(first, 5, 1e-6) << note;
             EXPECT_NEAR(last, 13, 1e-6) << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "no clip added: " << note;
         }},
        // A stretch of one clip: only that stretch plays slower, the rest of the clip and the others as they were.
        {"slow down the last 2 seconds of @city", "speed =0.5 on the range",
         [&](const Project& before, const Project& after, const std::string& note) {
             const auto shots = of(after, city, ClipKind::video);
             ASSERT_EQ(shots.size(), 2u) << "the city is cut where the stretch starts: " << note;
             double slowed = 0;
             for (const Clip& c : shots) slowed += c.speed < 1 ? c.duration : 0;
             EXPECT_NEAR(slowed, 4, 1e-6) << "two seconds at half speed: " << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != city && c.start < 9) { EXPECT_TRUE(untouched(c, after)) << note; }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + 2, 1e-6) << note;
         }},
        // "It" before a place is the clip the request named before.
        {"make @beach shorter by a second and put it after the city", "length -1 on beach; order after on beach city",
         [&](const Project&, const Project& after, const std::string& note) {
             const auto b = of(after, beach, ClipKind::video), k = of(after, city, ClipKind::video);
             ASSERT_EQ(b.size(), 1u) << note;
             ASSERT_EQ(k.size(), 1u) << note;
             EXPECT_NEAR(b[0].duration, 3, 1e-6) << note;
             EXPECT_NEAR(b[0].start, k[0].end(), 1e-6) << "right after the city: " << note;
         }},
        // Every clip's own sound, and no song touched or added.
        {"make everything a bit quieter", "gain every -3 a bit",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, -3, 1e-9) << note; }
             EXPECT_EQ(after.clips.size(), before.clips.size()) << note;
         }},
        // Captions in another language are a translation: named back, nothing added.
        {"add french captions", " | unread: add french captions", unchanged({"french"})},
        // The note's lengths are the edit's after every ask, the shot taken out included.
        {"take the city out and make the rest quicker", "remove on city; pace fast",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, city).empty()) << note;
             EXPECT_LT(pictureEnd(after), pictureEnd(before) - 4) << note;
             char length[32];
             std::snprintf(length, sizeof length, "to %.1fs", pictureEnd(after));
             EXPECT_TRUE(mentions(note, {length})) << "the length the edit now has: " << note;
         }},
        // "Only" with a look or a level changes the shot named; every shot stays.
        {"make only the beach shot black and white", "look Mono on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             for (const Clip& c : pictures(after))
                 EXPECT_EQ(lookOf(c), c.assetID == beach ? std::optional<std::string>("Mono") : std::nullopt) << note;
         }},
        {"make only the city quieter", "gain -6 on city",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot stays: " << note;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, c.assetID == city ? -6 : 0, 1e-9) << note; }
         }},
        // "Keep it" and how it stays, after a song, is said of the song: no shot goes.
        {"put the groove song on but keep it low so he can be heard", "music add short-groove-100bpm quiet on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             const auto laid = songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << note;
             for (const Clip& c : laid) EXPECT_LT(c.gainDB, MusicBed::kNormalGain) << "a quiet bed: " << note;
         }},
        // A sound said to be on a clip, taken out: the clip stays, the words are named back.
        {"get rid of the hum on the city shot", " | unread: get rid of the hum on the city shot", unchanged({"hum"})},
        {"lose the traffic noise on the beach clip", " | unread: lose the traffic noise on the beach clip",
         unchanged({"traffic noise"})},
        // What "it" is, nothing made: no file of the library is put in its place.
        {"generate a clip of a waterfall and put it after the city",
         " | unread: generate a clip of a waterfall; put it after the city", unchanged({"waterfall"})},
        // A cut with no amount, and a video sent somewhere, change nothing and are named back.
        {"trim the shots", " | unread: trim the shots without knowing how much", unchanged({"trim the shots"})},
        {"upload it to youtube", " | unread: upload it to youtube", unchanged({"upload it to youtube"})},
        // Cut to the beat of the song the same request lays: every cut after
        // the talking shot lands on a beat of the song where it lies (the
        // groove's kicks are 0.6 s apart), and the note says the song was added.
        {"put the short groove song on and cut to the beat", "music add short-groove-100bpm on the music; improve beat",
         [&](const Project&, const Project& after, const std::string& note) {
             const auto laid = songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << note;
             EXPECT_TRUE(songsUnder(after, song).empty()) << "the song named: " << note;
             std::vector<double> beats;
             for (const Clip& piece : laid)
                 for (double b = 0; b < piece.sourceStart + piece.duration; b += 0.6)
                     if (b >= piece.sourceStart - 0.05) beats.push_back(piece.start + b - piece.sourceStart);
             const auto talkShot = of(after, talk, ClipKind::video);
             ASSERT_EQ(talkShot.size(), 1u) << note;
             int cuts = 0;
             for (const Clip& c : pictures(after)) {
                 if (c.start < 1e-6 || std::abs(c.start - talkShot[0].end()) < 1e-6) continue;
                 double nearest = 1e9;
                 for (double b : beats) nearest = std::min(nearest, std::abs(b - c.start));
                 EXPECT_LT(nearest, 0.06) << "a cut at " << c.start << " is off the beat: " << note;
                 ++cuts;
             }
             EXPECT_GE(cuts, 2) << note;
             EXPECT_FALSE(mentions(note, {"already under"})) << "this run laid it: " << note;
             EXPECT_TRUE(mentions(note, {"music added", "added short-groove"})) << note;
         }},
        // A clip described by the talking heard in it is that clip, whatever the verb.
        {"get rid of the person talking", "remove on talk",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, talk).empty()) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 5, 1e-6) << note;
         }},
        {"make the talking guy black and white", "look Mono on talk", onlyFile(talk, [](const Clip& c) {
             EXPECT_EQ(lookOf(c), "Mono");
         })},
        // Words someone is to say in a voice: named back, nothing written or changed.
        {"have her say happy birthday in her own voice", " | unread: have her say happy birthday in her own voice",
         unchanged({"can't have her say happy birthday"})},
        // A kind of song no file names: nothing is laid, and the songs there are named back.
        {"throw some upbeat rock music on it",
         " | unread: No song in your Media is called anything like rock, and Local tells what plays a song only by its "
         "name: should it be @song or @short-groove-100bpm?",
         unchanged({"called anything like rock", "@song", "@short-groove-100bpm"})},
        // A mistyped everyday word reads as the word meant.
        {"make evrything black and white", "look Mono", everyShot("Mono")},
        // Brighter is the named clip's exposure, the others' stays.
        {"make the beach footage a bit brighter", "exposure +0.25 a bit on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 const double stops = c.grade ? c.grade->exposure : 0;
                 EXPECT_NEAR(stops, c.assetID == beach ? 0.25 : 0, 1e-9) << note;
             }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-9) << note;
             EXPECT_TRUE(mentions(note, {"brighter"})) << note;
         }},
        // Brighter by a share: the stops that give that much more light, on the named clip only.
        {"brighten the city by 20%", "exposure +0.26 on city",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 const double stops = c.grade ? c.grade->exposure : 0;
                 EXPECT_NEAR(stops, c.assetID == city ? 0.26 : 0, 1e-9) << note;
             }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-9) << note;
         }},
        // Music taken out of an edit that has none: said, nothing changed.
        {"drop the music", "music remove on the music", unchanged({"no music on the timeline"})},
        // "It" louder with nothing named: every clip's own sound, the photo not said to have any.
        {"make it louder", "gain every +6",
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) {
                     EXPECT_GT(c.gainDB, 0.4) << note;
                     EXPECT_LE(c.gainDB, 6 + 1e-9) << note;
                     if (c.gainDB < 6 - 1e-9) { EXPECT_TRUE(mentions(note, {"without distorting"})) << note; }
                 }
             EXPECT_FALSE(mentions(note, {"photo"})) << note;
         }},
        // A shot already as long as asked keeps it, and is not said to be held back by its file.
        {"make each shot 3 seconds", "length =3 on talk beach city street-traffic photo",
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_NEAR(c.duration, 3, 1e-6) << note;
             EXPECT_FALSE(mentions(note, {"runs no longer"})) << note;
         }},
        // A shot put between two others goes right after the first of them, nothing else moved.
        {"put the photo between the beach and the city", "order after on photo beach city",
         [&](const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             std::vector<Uuid> order;
             for (const Clip& c : shots) order.push_back(*c.assetID);
             const Uuid photo = asset(model, "photo.png").id;
             EXPECT_EQ(order, (std::vector<Uuid>{talk, beach, photo, city, traffic})) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
         }},
        // Dissolves at every cut, and the edit's ends faded from and to black; nothing else moves.
        {"add crossfades between all the clips", "transition",
         [&](const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             for (std::size_t i = 0; i < shots.size(); ++i) {
                 EXPECT_EQ(shots[i].transitionIn.has_value(), i > 0) << note;
                 EXPECT_NEAR(shots[i].start, clipById(before, shots[i].id)->start, 1e-9) << note;
             }
             EXPECT_TRUE(mentions(note, {"dissolve on 4 cuts"})) << note;
         }},
        {"fade in from black and fade out at the end", "fade in; fade out",
         [&](const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             EXPECT_NEAR(shots.front().fadeIn, 1, 1e-9) << note;
             EXPECT_NEAR(shots.back().fadeOut, 1, 1e-9) << note;
             for (std::size_t i = 1; i + 1 < shots.size(); ++i)
                 EXPECT_TRUE(untouched(*clipById(before, shots[i].id), after)) << note;
             EXPECT_TRUE(mentions(note, {"from black", "to black"})) << note;
         }},
        // A level in percent is that much of the sound, said in dB.
        {"make the city 30% louder", "gain +2.3 on city",
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : of(after, city, ClipKind::audio)) EXPECT_NEAR(c.gainDB, 2.3, 1e-9) << note;
             EXPECT_TRUE(mentions(note, {"2.3 db"})) << note;
         }},
        // A relative length gives that length.
        {"make it four seconds longer", "length +4",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + 4, 0.1) << note;
         }},
        // "Only" that says where a song plays lays it under that shot; every shot stays.
        {"add some music but only during the city clip", "music add on the music from 9 to 13",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             for (const Clip& c : pictures(before)) EXPECT_TRUE(untouched(c, after)) << note;
             std::vector<Clip> laid = songsUnder(after, groove), other = songsUnder(after, song);
             laid.insert(laid.end(), other.begin(), other.end());
             ASSERT_FALSE(laid.empty()) << note;
             for (const Clip& c : laid) {
                 EXPECT_GE(c.start, 9 - 1e-6) << note;
                 EXPECT_LE(c.end(), 13 + 1e-6) << note;
             }
         }},
        // A song said to play "only from" a shot lies from that shot to the end; every shot stays.
        {"use the groove song for the music but only from the city onwards",
         "music add short-groove-100bpm on the music from 9 to 20",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, after)) << note;
             const auto laid = songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << note;
             double first = 1e9, last = 0;
             for (const Clip& c : laid) {
                 first = std::min(first, c.start);
                 last = std::max(last, c.end());
             }
             EXPECT_NEAR(first, 9, 1e-6) << note;
             EXPECT_NEAR(last, 20, 1e-6) << note;
         }},
        // A look said of the edit, then "only" a shot: that shot wears it, every shot stays.
        {"make it black and white, but only the photo", "look Mono on photo",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
             for (const Clip& c : pictures(after))
                 EXPECT_EQ(lookOf(c), c.assetID == asset(model, "photo.png").id ? std::optional<std::string>("Mono")
                                                                                  : std::nullopt)
                     << note;
         }},
        // Dropped by some decibels: the clip's sound is that much lower, not muted, and it stays.
        {"drop the beach by 5db", "gain -5 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot stays: " << note;
             for (const Clip& c : pictures(before)) EXPECT_TRUE(untouched(c, after)) << note;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, c.assetID == beach ? -5 : 0, 1e-9) << note; }
         }},
        // A song laid at half its volume lies 6 dB under where it would lie; every shot stays.
        {"add the groove song at half volume",
         "music add short-groove-100bpm on the music; music level -6 on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, after)) << note;
             const auto laid = songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << note;
             for (const Clip& c : laid) EXPECT_NEAR(c.gainDB, MusicBed::kNormalGain - 6, 1e-6) << note;
         }},
        // "A tiny bit" is the small step: the city plays at 125 %, not at half again or double speed.
        {"make the city a tiny bit faster", "speed =1.25 a bit on city",
         onlyFile(city, [](const Clip& c) { EXPECT_NEAR(c.speed, 1.25, 1e-9); })},
        // Colours asked beside a change of one shot, naming no shot of their own, are that shot's.
        {"speed up the city a bit and make the colours pop more", "speed =1.25 a bit on city; saturation +25 on city",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 const Clip* was = clipById(before, c.id);
                 ASSERT_TRUE(was) << note;
                 if (c.assetID == city) {
                     EXPECT_NEAR(c.speed, 1.25, 1e-9) << note;
                     EXPECT_TRUE(c.grade && c.grade->saturation > 0) << note;
                 } else {
                     EXPECT_EQ(c.grade, was->grade) << "only the city's colours change: " << note;
                 }
             }
             EXPECT_TRUE(mentions(note, {"125%"})) << note;
         }},
        // A frame ratio Local doesn't make changes nothing and the note names it.
        {"I need it in 4:3", " | unread: i need it in 4:3 (Local makes 16:9, 9:16 or 1:1 frames)",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_EQ(after.width, before.width) << note;
             EXPECT_EQ(after.height, before.height) << note;
             EXPECT_TRUE(mentions(note, {"4:3"})) << note;
             EXPECT_FALSE(mentions(note, {"already"})) << note;
         }},
        // A clip's own sound taken out: muted, its picture and every other shot stay.
        {"get rid of the beach sounds", "gain =-60 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot stays: " << note;
             for (const Clip& c : pictures(before)) EXPECT_TRUE(untouched(c, after)) << note;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, c.assetID == beach ? -60 : 0, 1e-9) << note; }
         }},
        // A name a letter off is the one clip that close, and the note says so.
        {"make the ctiy clip black and white", "look Mono on city | read: \"ctiy\" as city",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             for (const Clip& c : pictures(after))
                 EXPECT_EQ(lookOf(c), c.assetID == city ? std::optional<std::string>("Mono") : std::nullopt) << note;
             EXPECT_TRUE(mentions(note, {"\"ctiy\" as city"})) << note;
         }},
        // A clip no name holds, and a stretch of it: named back, the edit as it was.
        {"speed up the last 2 seconds of the surfing part", " | unread: speed up the last 2 seconds of the surfing part",
         unchanged({"surfing part"})},
        {"make the qwerbly shot warmer", " | unread: make the qwerbly shot warmer", unchanged({"qwerbly shot"})},
        // More asked of it with nothing else named is of it too: no shot takes the look.
        {"make the qwerbly shot darker and moodier", " | unread: make the qwerbly shot darker and moodier",
         unchanged({"qwerbly shot darker and moodier"})},
        // A frame held for some seconds: the city's last frame held that long after it, every
        // shot still there at its own length, the shots after it moved on by the hold.
        {"freeze the final frame of the city for 3 seconds", "freeze last =3 on city",
         [&](const Project& before, const Project& after, const std::string& note) {
             const Clip* shot = nullptr;
             for (const Clip& c : before.clips)
                 if (c.assetID == city && c.kind == ClipKind::video) shot = &c;
             ASSERT_TRUE(shot);
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << "every clip stays: " << note;
                 EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
                 EXPECT_NEAR(now->start, c.start + (c.start >= shot->end() - 1e-6 ? 3 : 0), 1e-6) << note;
             }
             std::vector<Clip> held;
             for (const Clip& c : after.clips)
                 if (c.freeze.value_or(false)) held.push_back(c);
             ASSERT_EQ(held.size(), 1u) << note;
             EXPECT_EQ(held[0].assetID, city);
             EXPECT_NEAR(held[0].start, shot->end(), 1e-6);
             EXPECT_NEAR(held[0].duration, 3, 1e-6);
             // The frame held is the clip's last, not its first.
             EXPECT_NEAR(held[0].sourceStart, shot->sourceStart + shot->duration * shot->speed, 0.1) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + 3, 1e-6) << note;
             EXPECT_TRUE(mentions(note, {"held the last frame of city"})) << note;
         }},
        // A clip played backwards: its picture and its sound, nothing else.
        {"play the beach shot backwards", "reverse on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             int reversed = 0;
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID == beach) {
                     EXPECT_TRUE(now->playsBackwards()) << note;
                     EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
                     ++reversed;
                 } else {
                     EXPECT_TRUE(untouched(c, after)) << note;
                     EXPECT_FALSE(now->playsBackwards()) << note;
                 }
             }
             EXPECT_EQ(reversed, 2) << "the picture and its sound: " << note;
             EXPECT_TRUE(mentions(note, {"backwards"})) << note;
         }},
        {"play it all backwards", "reverse", unchanged({"can't play the whole edit backwards"})},
        // Stronger colours on the clip named, on the grade; its look and the others stay.
        {"make the city a bit more colourful", "saturation +12 a bit on city",
         onlyFile(city, [](const Clip& c) {
             ASSERT_TRUE(c.grade);
             EXPECT_NEAR(c.grade->saturation, 12, 1e-9);
             EXPECT_EQ(c.grade->look, std::nullopt);
         })},
        // The shots with no sound of their own go (the photo); every shot with sound stays as it was.
        {"take out the shots that have no sound", "remove on photo",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, asset(model, "photo.png").id).empty()) << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != asset(model, "photo.png").id) { EXPECT_TRUE(untouched(c, after)) << note; }
         }},
        // Punctuation inside a title's words stays in the title.
        {"add a title that reads Open daily, est. 1998", "title Open daily, est. 1998 at the start",
         titled("Open daily, est. 1998", false)},
        // A level said alone is every clip's own sound.
        {"quieter please", "gain every -6",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot stays: " << note;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, -6, 1e-9) << note; }
         }},
        // A length asked beside a song is met with the shots' own lengths, as without the
        // song: no cut moves onto the song's beat unless the request asks for that.
        {"cut it down to 12 seconds", "length at most =12",
         [&](const Project& before, const Project& after, const std::string& note) {
             lengthNear(12 - pictureEnd(before))(before, after, note);
             plainLengths.clear();
             for (const Clip& c : pictures(after)) plainLengths.push_back(c.duration);
         }},
        {"cut it down to 12 seconds and add some music", "length at most =12; music add on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(songsUnder(after, groove).empty() && songsUnder(after, song).empty()) << note;
             const auto shots = pictures(after);
             ASSERT_EQ(shots.size(), plainLengths.size()) << note;
             for (std::size_t i = 0; i < shots.size(); ++i)
                 EXPECT_NEAR(shots[i].duration, plainLengths[i], 1.0 / 30) << "shot " << i << ": " << note;
             EXPECT_FALSE(mentions(note, {"beat"})) << note;
             (void)before;
         }},
        // Captions with a song laid in the same request come from the shots' own sound, never the song's.
        {"put captions and a song on it", "captions; music add on the music",
         [&](const Project&, const Project& after, const std::string& note) {
             ASSERT_TRUE(after.captions) << note;
             const auto laid = songsUnder(after, groove).empty() ? songsUnder(after, song) : songsUnder(after, groove);
             ASSERT_FALSE(laid.empty()) << "the song is laid: " << note;
             for (const Clip& c : laid) EXPECT_FALSE(c.captioned.value_or(false)) << "the song is captioned: " << note;
             bool talkCaptioned = false;
             for (const Clip& c : after.clips)
                 if (c.captioned.value_or(false)) {
                     const auto a = after.asset(c.assetID);
                     ASSERT_TRUE(a) << note;
                     EXPECT_EQ(a->kind, MediaKind::video) << "only the shots' own sound: " << note;
                     talkCaptioned = talkCaptioned || c.assetID == talk;
                 }
             EXPECT_TRUE(talkCaptioned) << note;
         }},
        // A song under the shots named by their place lies under them alone.
        {"put some music under the last two clips", "music add on the music from 13 to 20",
         [&](const Project& before, const Project& after, const std::string& note) {
             std::vector<Clip> laid = songsUnder(after, groove);
             for (const Clip& c : songsUnder(after, song)) laid.push_back(c);
             ASSERT_FALSE(laid.empty()) << note;
             for (const Clip& c : laid) {
                 EXPECT_GE(c.start, 13 - 1e-6) << note;
                 EXPECT_LE(c.end(), 20 + 1e-6) << note;
             }
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << note;
         }},
        // A decade's look: every shot stays, at its own length.
        {"make it look like a 70s home movie", "look Film print", everyShot("Film print")},
        // A stretch of a shot told by what happens in it, or a shot told by what is in it:
        // every shot stays as it was, and the request is named back.
        {"delete the bits where the city gets dark", " | unread: delete the bits where the city gets dark",
         unchanged({"delete the bits where the city gets dark"})},
        {"make the part with the seagulls slow motion", " | unread: make the part with the seagulls slow motion",
         unchanged({"seagulls"})},
        // Cut where the talking stops, on a shot already ending within a breath of its last
        // words: nothing moves, and the note says why.
        {"cut the talk when he stops talking", "speech edge end on talk", unchanged({"already ends"})},
        // Shorter said first and how much after: that length, and a note that claims no "can't".
        {"make the beach shorter, like 2 seconds", "length =2 on beach",
         [&](const Project&, const Project& after, const std::string& note) {
             const auto shot = of(after, beach, ClipKind::video);
             ASSERT_EQ(shot.size(), 1u) << note;
             EXPECT_NEAR(shot[0].duration, 2, 1.0 / 30) << note;
             EXPECT_FALSE(mentions(note, {"can't"})) << note;
         }},
        // A colour said of a thing in the picture: named back, no look on any shot.
        {"make the sky bluer", " | unread: make the sky bluer", unchanged({"make the sky bluer"})},
        // A thing in the picture replaced: named back, no look put on the clip.
        {"replace the clouds in the city with a night sky", " | unread: replace the clouds in the city with a night sky",
         unchanged({"replace the clouds"})},
        // "Little" alone is a small step: three quarters of the speed, not half.
        {"make the city little slower", "speed =0.75 a bit on city",
         onlyFile(city, [](const Clip& c) { EXPECT_NEAR(c.speed, 0.75, 1e-9); })},
        // The edit's one still, by its kind: it goes, every other shot stays.
        {"delete the still", "remove on photo",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, asset(model, "photo.png").id).empty()) << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != asset(model, "photo.png").id) { EXPECT_TRUE(untouched(c, after)) << note; }
         }},
        // A song Local chooses: the note names exactly the shots whose own sound now goes down
        // under it, and by how much; no clip changes track for it.
        {"put some music on it", "music add on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             std::set<Uuid> songTracks;
             for (const Clip& c : MusicBed::songs(after)) songTracks.insert(c.trackID);
             ASSERT_FALSE(songTracks.empty()) << note;
             std::set<Uuid> beneath;
             for (const Track& t : after.audioTracks)
                 if (t.duckUnder && songTracks.contains(*t.duckUnder)) beneath.insert(t.id);
             const std::size_t at = note.find("own sound of ");
             const std::string said = at == std::string::npos ? std::string() : note.substr(at, note.find('.', at) - at);
             EXPECT_NE(said.find("turned down to -16 dB"), std::string::npos) << note;
             for (const Clip& c : after.clips) {
                 if (c.kind != ClipKind::audio || !c.linkID) continue;
                 const auto a = after.asset(c.assetID);
                 ASSERT_TRUE(a);
                 const bool lower = beneath.contains(c.trackID) || std::abs(c.gainDB - MusicBed::kBesideDuck) < 1e-9;
                 EXPECT_EQ(said.find(a->name) != std::string::npos, lower) << a->name << ": " << note;
                 EXPECT_EQ(c.trackID, clipById(before, c.id)->trackID) << a->name << " stays on its track: " << note;
             }
         }},
        // A number in a title's words is theirs.
        {"put a title saying Open 7 to 11 at the end", "title Open 7 to 11 at the end", titled("Open 7 to 11", true)},
        // "Softer" said of a clip with sound is its sound lower; its picture keeps its look.
        {"make the beach a touch softer", "gain -3 a bit on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_EQ(lookOf(c), std::nullopt) << "no look: " << note;
             bool lowered = false;
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID == beach && c.kind == ClipKind::audio) {
                     EXPECT_NEAR(now->gainDB, c.gainDB - 3, 1e-6) << note;
                     lowered = true;
                 } else {
                     EXPECT_TRUE(untouched(c, after)) << note;
                 }
             }
             EXPECT_TRUE(lowered) << note;
         }},
        // A clip's sound kept keeps every shot: only the others' sound goes.
        {"keep the city audio but mute the rest", "gain =-60 except city",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "every shot stays: " << note;
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.kind != ClipKind::audio) continue;
                 if (c.assetID == city) { EXPECT_NEAR(now->gainDB, c.gainDB, 1e-9) << note; }
                 else EXPECT_LE(now->gainDB, -59.9) << note;
             }
         }},
        // A speed said as a fixed phrase changes that clip alone, no pace of the edit.
        {"slow the beach to half speed", "speed =0.5 on beach",
         onlyFile(beach, [](const Clip& c) { EXPECT_NEAR(c.speed, 0.5, 1e-9); })},
        // All but the talk: the talk is the clip left as it is.
        {"mute all but the talk shot", "gain =-60 except talk",
         [&](const Project& before, const Project& after, const std::string& note) {
             ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot stays: " << note;
             bool muted = false;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::audio && c.assetID == talk) { EXPECT_NEAR(c.gainDB, 0, 1e-9) << note; }
                 else if (c.kind == ClipKind::audio) {
                     EXPECT_LE(c.gainDB, -59.9) << note;
                     muted = true;
                 }
             EXPECT_TRUE(muted) << note;
         }},
    };

    const auto runRows = [&](const std::vector<Row>& list) {
        for (const Row& row : list) {
            SCOPED_TRACE(row.request);
            const Project before = model.project();
            std::set<Uuid> talking;
            for (const auto& [id, words] : LocalMagic::spokenNow(model))
                if (!words.empty()) talking.insert(id);
            EXPECT_EQ(AskReader::describe(LocalMagic::read(QString::fromUtf8(row.request), before, {}, nullptr, talking),
                                          before),
                      row.asks);
            const std::size_t steps = model.history().undoStack().size();
            const std::string note = ask(model, row.request);
            const Project after = model.project();
            row.check(before, after, note);
            if (!(after == before)) {
                EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note;
                model.history().undo();
                processEvents();
            }
            EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
            EXPECT_EQ(model.project().captions.has_value(), before.captions.has_value());
        }
    };
    runRows(rows);

    // With a song under the edit.
    makeEdit(model, song);
    std::vector<Row> withSong{
        // "The song" names the song under the edit, which is the one swapped out.
        {"swap the song", "music swap song on the music",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_TRUE(songsUnder(after, song).empty()) << note;
             EXPECT_FALSE(songsUnder(after, groove).empty()) << note;
             EXPECT_TRUE(mentions(note, {"swapped"})) << note;
         }},
        {"try another track", "music swap on the music",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_TRUE(songsUnder(after, song).empty()) << note;
             EXPECT_FALSE(songsUnder(after, groove).empty()) << note;
         }},
        {"use the other song instead", "music swap on the music",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_FALSE(songsUnder(after, groove).empty()) << note;
         }},
        {"make @city warmer and the music lower", "warmth +20 on city; music level -6 on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : songsUnder(after, song)) EXPECT_NEAR(c.gainDB, -6, 1e-9) << note;
             for (const Clip& c : pictures(after)) {
                 EXPECT_EQ(lookOf(c), std::nullopt) << note;
                 EXPECT_EQ(kelvinOf(c) > 6500, c.assetID == city) << "only the city warmer: " << note;
             }
             for (const Clip& c : before.clips)
                 if (c.assetID == talk) { EXPECT_TRUE(untouched(c, after)) << "the talk's own sound stays: " << note; }
         }},
        {"turn up the warmth and keep the music", "warmth +20",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 EXPECT_EQ(lookOf(c), std::nullopt) << note;
                 EXPECT_GT(kelvinOf(c), 6500) << note;
             }
             const auto was = songsUnder(before, song), now = songsUnder(after, song);
             ASSERT_EQ(now.size(), was.size()) << note;
             for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].gainDB, was[i].gainDB) << note;
         }},
        {"no music", "music remove on the music",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_TRUE(songsUnder(after, song).empty()) << note;
         }},
        // A calmer song asked for is another song; the shots keep their lengths.
        // The song to swap to for a feel: here the only other one, and the note says so.
        {"swap the song for something calmer", "music swap short-groove-100bpm on the music",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(songsUnder(after, song).empty()) << note;
             EXPECT_FALSE(songsUnder(after, groove).empty()) << note;
             EXPECT_TRUE(mentions(note, {"the only other song"})) << note;
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << note;
             for (std::size_t i = 0; i < pictures(after).size(); ++i)
                 EXPECT_NEAR(pictures(after)[i].duration, pictures(before)[i].duration, 1e-6) << "no pace: " << note;
         }},
        // The song's speed is no level and no pace of the edit: nothing changes.
        {"slow the music down", " | unread: slow the music down", unchanged({"slow the music down"})},
        // The song's length is no length of the edit: nothing changes and it is named back.
        {"make the song 10 seconds longer",
         " | unread: make the song 10 seconds longer (the song already plays to the end of the edit)",
         unchanged({"make the song 10 seconds longer"})},
        // One verb for the song and a clip: the song goes, the beach is muted, the rest stays.
        {"silence the music and the beach", "music remove on the music; gain =-60 on beach",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(songsUnder(after, song).empty()) << note;
             for (const Clip& c : before.clips) {
                 if (c.assetID == song) continue;
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID == beach && c.kind == ClipKind::audio) {
                     EXPECT_LE(now->gainDB, -59.9) << note;
                 } else if (c.assetID != beach) {
                     EXPECT_TRUE(untouched(c, after)) << note;
                 }
             }
         }},
        // Colours boosted: every shot's saturation, no sound louder.
        {"boost the colors on everything", "saturation +25",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 ASSERT_TRUE(c.grade) << note;
                 EXPECT_NEAR(c.grade->saturation, 25, 1e-9) << note;
             }
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 EXPECT_EQ(now->gainDB, c.gainDB) << "no sound changed: " << note;
             }
         }},
    };
    runRows(withSong);

    // An empty timeline: a new cut of the files a request names, with what
    // is asked of it.
    model.mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
    const auto cutOf = [&](std::set<Uuid> files, std::optional<std::string> look, int width) {
        return [=](const Project&, const Project& after, const std::string& note) {
            ASSERT_FALSE(pictures(after).empty()) << note;
            for (const Clip& c : pictures(after)) {
                EXPECT_TRUE(c.assetID && files.contains(*c.assetID)) << "only the files named: " << note;
                EXPECT_EQ(lookOf(c), look) << note;
            }
            EXPECT_EQ(after.width, width) << note;
        };
    };
    std::vector<Row> empty{
        {"make a montage of the city and the street traffic in black and white", "new cut on city street-traffic; look Mono",
         cutOf({city, traffic}, "Mono", 1920)},
        {"make a short video from the beach and the city, vertical", "new cut made on beach city; frame vertical",
         cutOf({beach, city}, std::nullopt, 1080)},
    };
    runRows(empty);
}

// Complaints about sound or light, each mended on the clip it names (with or without "the"),
// beside a thing no name holds and a mending verb: no whole-edit improvement runs, every shot
// keeps its place and length, and only the clips named change their level or light.
TEST_F(LocalAsksEndToEnd, AComplaintChangesOnlyTheClipItNamesAndNothingElseMoves) {
    const QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::map<Uuid, double> gains;  // the clips whose own sound changes, by how much
        const char* named;             // words the note names back, or none
        std::optional<Uuid> lit{};     // the one file whose light changes
    };
    const std::vector<Row> rows{
        {"the beach is too loud and the seagulls are too quiet, sort that out", {{beach, -6}}, "seagulls"},
        {"the city is too quiet and the talk too loud, fix that", {{city, 6}, {talk, -6}}, nullptr},
        {"the engine noise is way too loud, please fix", {}, "engine noise"},
        {"the city is too dark and the lamps are too bright, can you fix it", {}, "lamps", city},
        {"clean up the audio", {}, "clean up the audio"},
        {"fix the sound please", {}, "fix the sound"},
        // A name said bare, without "the", as what the complaint is about.
        {"beach is too loud", {{beach, -6}}, nullptr},
        {"city's way too quiet", {{city, 10}}, nullptr},
        {"talk too loud", {{talk, -6}}, nullptr},
        {"city looks too dark", {}, nullptr, city},
        {"sky is too dark", {}, "sky"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "every clip is still there: " << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << "the same length: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->start, c.start, 1e-6) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
            EXPECT_NEAR(now->sourceStart, c.sourceStart, 1e-6) << "nothing trimmed: " << note;
            EXPECT_EQ(now->fadeIn, c.fadeIn) << "no fades: " << note;
            EXPECT_EQ(now->fadeOut, c.fadeOut) << "no fades: " << note;
            if (c.kind == ClipKind::audio) {
                const auto it = c.assetID ? row.gains.find(*c.assetID) : row.gains.end();
                EXPECT_NEAR(now->gainDB, c.gainDB + (it == row.gains.end() ? 0 : it->second), 1e-6) << note;
            } else if (!row.lit) {
                EXPECT_EQ(now->grade, c.grade) << "no light or look: " << note;
            } else {
                EXPECT_EQ(now->grade.has_value(), c.assetID == *row.lit) << "only the light of the shot named: " << note;
            }
        }
        if (row.named) { EXPECT_TRUE(mentions(note, {row.named})) << "named back: " << note; }
        if (!(after == before)) {
            EXPECT_EQ(model.history().undoStack().size(), steps + 1) << note;
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A song asked for by its feel is the one that sounds so, measured on songs whose names say
// nothing of it and whose tempos mislead (the quiet waltz counts fastest of all): calm words
// get the calmest, lively ones the liveliest, happy ones the liveliest in a major key, sad
// ones a calm one in a minor key, tense ones a lively one, and the note says which and why.
// Where the feel fits several alike, they are asked back and nothing is laid. Every shot
// stays where it was.
TEST_F(LocalAsksEndToEnd, ASongAskedForByItsFeelIsTheOneThatSoundsSo) {
    QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    files.removeIf([](const QString& f) { return f.endsWith("/song.wav"); });
    const QString folder = MediaFixtures::shared().folder();
    const std::vector<std::pair<const char*, FeelSong>> made{{"alder", FeelSong::softPiano},
                                                             {"birch", FeelSong::loudBand},
                                                             {"cedar", FeelSong::quickWaltz},
                                                             {"hazel", FeelSong::chaseCue},
                                                             {"rowan", FeelSong::rainCello}};
    for (const auto& [name, kind] : made) {
        files << feelSong(folder + "/" + name + ".wav", kind, 21);
        QF_NEED_MADE(!files.back().isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    }
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const auto song = [&](const char* name) { return asset(model, QString(name) + ".wav").id; };
    struct Row {
        const char* request;
        const char* song;  // none: nothing is laid
        const char* said;
    };
    const std::vector<Row> rows{
        {"put some calm music on", "alder", "the calmest song in your media"},
        {"something chill under it please", "alder", "the calmest song"},
        {"put on something energetic", "birch", "the liveliest song in your media"},
        {"i want some upbeat music", "birch", "the liveliest song"},
        {"add a happy song", "birch", "the liveliest song in a major key"},
        {"add some sad music", "rowan", "the only calm song in a minor key"},
        {"add somethng tense", "hazel", "the only lively song in a minor key"},
        // Both minor songs are spooky alike: asked back, never one of them on a guess.
        {"add some spooky music", nullptr, "which one sounds spooky: @hazel or @rowan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const std::vector<Clip> songs = MusicBed::songs(after);
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        EXPECT_EQ(note.find("bpm"), std::string::npos) << "no tempo figure: " << note;
        if (!row.song) {
            EXPECT_EQ(after.clips, before.clips) << "nothing laid: " << note;
            continue;
        }
        ASSERT_FALSE(songs.empty()) << note;
        for (const Clip& c : songs) EXPECT_EQ(c.assetID, song(row.song)) << note;
        EXPECT_TRUE(mentions(note, {row.song})) << "names the song: " << note;
        ASSERT_EQ(pictures(after).size(), pictures(before).size()) << note;
        for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, after)) << "every shot stays: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A slow lament of bowed notes held with vibrato, beside a gentle guitar and a loud band,
// none named for its feel: the lament is the sad one, as it is slow and minor, and the band
// the upbeat one.
TEST_F(LocalAsksEndToEnd, ASlowMinorSongOfHeldNotesIsTheSadOne) {
    QStringList files = editFiles();
    files.removeIf([](const QString& f) { return f.endsWith("/song.wav"); });
    const QString folder = MediaFixtures::shared().folder();
    const std::vector<std::pair<const char*, FeelSong>> made{
        {"maple", FeelSong::brightGuitar}, {"poplar", FeelSong::loudBand}, {"willow", FeelSong::heldLament}};
    for (const auto& [name, kind] : made) {
        files << feelSong(folder + "/" + name + ".wav", kind, 30);
        QF_NEED_MADE(!files.back().isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    }
    EditorModel& model = openEdit(files);
    const auto song = [&](const char* name) { return asset(model, QString(name) + ".wav").id; };
    struct Row {
        const char* request;
        const char* song;
    };
    for (const Row& row : {Row{"put some sad music under the whole video", "willow"},
                           Row{"something melancholy behind it", "willow"}, Row{"add an upbeat song", "poplar"}}) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const std::vector<Clip> songs = MusicBed::songs(after);
        ASSERT_FALSE(songs.empty()) << "chosen, not asked back: " << note;
        for (const Clip& c : songs) EXPECT_EQ(c.assetID, song(row.song)) << note;
        EXPECT_TRUE(mentions(note, {row.song})) << note;
        for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, after)) << "every shot stays: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A song asked for a part of the edit ("tense music for the city", "something happy for the
// beach clip") lies under that part alone, as "under the city" does. A song a little shorter
// than what it lies under ends at its own end, never followed by a blip of its opening.
TEST_F(LocalAsksEndToEnd, ASongForAPartLiesUnderItAndNeverEndsOnAScrapOfItsOpening) {
    QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    files.removeIf([](const QString& f) { return f.endsWith("/song.wav"); });
    const QString folder = MediaFixtures::shared().folder();
    // The edit is 20 s long: one song 0.3 s short of it, one 7 s short.
    files << feelSong(folder + "/brass-parade.wav", FeelSong::loudBand, 19.7)
          << feelSong(folder + "/night-run.wav", FeelSong::chaseCue, 13);
    QF_NEED_MADE(!files.back().isEmpty() && !files[files.size() - 2].isEmpty(), canPlaySongs(),
                 "fluidsynth or a General MIDI soundfont");
    EditorModel& model = openEdit(files);
    const Uuid band = asset(model, "brass-parade.wav").id, chase = asset(model, "night-run.wav").id;
    const auto shot = [&](const char* name) {
        const Uuid id = asset(model, name).id;
        for (const Clip& c : model.project().clips)
            if (c.assetID == id && c.kind != ClipKind::audio) return std::pair(c.start, c.end());
        return std::pair(0.0, 0.0);
    };
    struct Row {
        const char* request;
        Uuid song;
        std::pair<double, double> under;
        std::vector<double> plays;  // the pieces' lengths, roughly
    };
    const std::vector<Row> rows{
        {"add somethng tense for the city", chase, shot("city.mp4"), {4}},
        {"put something happy for the beach clip", band, shot("beach.mp4"), {4}},
        {"add the brass parade song", band, {0, 20}, {19.7}},
        {"put the night run music under everything", chase, {0, 20}, {13, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const std::vector<Clip> songs = MusicBed::songs(model.project());
        ASSERT_EQ(songs.size(), row.plays.size()) << note;
        EXPECT_NEAR(songs.front().start, row.under.first, 0.05) << note;
        EXPECT_LE(songs.back().end(), row.under.second + 0.05) << note;
        EXPECT_GT(songs.back().end(), row.under.second - MusicBed::kNotLoopedFor) << note;
        for (std::size_t i = 0; i < songs.size(); ++i) {
            EXPECT_EQ(songs[i].assetID, row.song) << note;
            EXPECT_NEAR(songs[i].duration, row.plays[i], 1.6) << note;
            EXPECT_GE(songs[i].duration, MusicBed::kShortestPlay) << "no blip: " << note;
        }
        EXPECT_GT(songs.back().fadeOut, 0) << note;
        for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, model.project())) << "every shot stays: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A song asked for at the start or at the end of the edit plays once there, never again
// and again under the whole edit; a song for the photo, whose shot has no sound, still
// goes on a track of its own, not in the gap it leaves among the shots' sound.
TEST_F(LocalAsksEndToEnd, ASongAtTheStartOrTheEndPlaysOnceThereOnATrackOfItsOwn) {
    QStringList files = editFiles();
    files.removeIf([](const QString& f) { return f.endsWith("/song.wav"); });
    const QString folder = MediaFixtures::shared().folder();
    // The edit is 20 s long; the song 13 s.
    files << feelSong(folder + "/night-run.wav", FeelSong::chaseCue, 13);
    QF_NEED_MADE(!files.back().isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    EditorModel& model = openEdit(files);
    const Uuid song = asset(model, "night-run.wav").id;
    std::set<Uuid> shotSound;
    for (const Clip& c : model.project().clips)
        if (c.kind == ClipKind::audio) shotSound.insert(c.trackID);
    struct Row {
        const char* request;
        double from, to;
    };
    for (const Row& row : {Row{"play the night run music right at the start", 0, 13},
                           Row{"add the night run song at the beginning", 0, 13},
                           Row{"play the night run music at the end", 7, 20},
                           Row{"add the night run song to close on", 7, 20},
                           Row{"put the night run music over the photo", 17, 20}}) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const std::vector<Clip> songs = MusicBed::songs(model.project());
        ASSERT_EQ(songs.size(), 1u) << "one play: " << note;
        EXPECT_EQ(songs[0].assetID, song) << note;
        EXPECT_NEAR(songs[0].start, row.from, 0.05) << note;
        EXPECT_NEAR(songs[0].end(), row.to, 0.05) << note;
        EXPECT_FALSE(shotSound.contains(songs[0].trackID)) << "not on the shots' own sound track: " << note;
        for (const Clip& c : before.clips) EXPECT_TRUE(keptUnderSong(c, model.project())) << "every shot stays: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A song or a title put "there", "on it" or "over it" goes with the shot the clause before
// named, where that shot is once the change asked of it is made (slowed, it lies under all of
// it); the shot named gets its own change and no other shot moves or changes but for what a
// longer shot pushes on. With no shot named before, "there" is named back and nothing changes.
TEST_F(LocalAsksEndToEnd, ASongOrATitlePutThereGoesWithTheShotNamedBefore) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid song = asset(model, "song.wav").id;
    struct Row {
        const char* request;
        const char* shot;                  // the file named in the clause before; none: nothing changes
        std::pair<double, double> under;   // where the song or the title lies afterwards
        double pushed;                     // how far the shots after it move on
        const char* title;                 // the title's words, when a title is asked
    };
    const std::vector<Row> rows{
        {"mute the beach and put the song under it", "beach.mp4", {5, 9}, 0, nullptr},
        {"slow the city down and lay the song over it", "city.mp4", {9, 17}, 4, nullptr},
        {"brighten the photo and play the song there", "photo.png", {17, 20}, 0, nullptr},
        {"darken the street traffic and put a title saying Rush hour on it", "street-traffic.mp4", {13, 16}, 0,
         "Rush hour"},
        {"add the song there", nullptr, {0, 0}, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        if (!row.shot) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(mentions(note, {"there"})) << note;
            continue;
        }
        const Uuid named = asset(model, row.shot).id;
        if (row.title) {
            const std::vector<Clip> written = texts(after);
            ASSERT_EQ(written.size(), 1u) << note;
            EXPECT_EQ(written.front().text.string, row.title) << note;
            EXPECT_NEAR(written.front().start, row.under.first, 0.05) << note;
            EXPECT_TRUE(MusicBed::songs(after).empty()) << note;
        } else {
            const std::vector<Clip> laid = MusicBed::songs(after);
            ASSERT_FALSE(laid.empty()) << note;
            for (const Clip& c : laid) {
                EXPECT_EQ(c.assetID, song) << note;
                EXPECT_GE(c.start, row.under.first - 0.05) << note;
                EXPECT_LE(c.end(), row.under.second + 0.05) << note;
            }
            EXPECT_NEAR(laid.front().start, row.under.first, 0.05) << note;
            EXPECT_GT(laid.back().end(), row.under.second - MusicBed::kNotLoopedFor) << "under all of it: " << note;
        }
        // The shot named changed; every other clip kept what it had, moved on only past a longer shot.
        bool namedChanged = false;
        Project expected = before;
        double namedEnd = 0;
        for (const Clip& c : before.clips)
            if (c.assetID == named) namedEnd = std::max(namedEnd, c.end());
        std::vector<Clip> pushed(before.clips.begin(), before.clips.end());
        for (Clip& c : pushed)
            if (c.assetID != named && c.start >= namedEnd - 1e-6) c.start += row.pushed;
        expected.clips = pushed;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << "every shot is still there: " << note;
            if (c.assetID == named) {
                namedChanged = namedChanged || !(*now == c);
                continue;
            }
            EXPECT_TRUE(keptUnderSong(*clipById(expected, c.id), after)) << "only the shot named: " << note;
        }
        EXPECT_TRUE(namedChanged) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// Titles asked with how their words stand, and several asks of one request, on real media:
// a lower third with its second line under it is one title of two lines, low on the picture;
// words asked in big letters over a shot are one title over it, bigger than a title's usual
// size; a look, a speed and a dissolve between two shots each go only where asked, the dissolve
// on the one cut where those shots meet; a fade to black at the end takes the song under it
// down with the picture. Nothing else changes, and one undo takes it back.
TEST_F(LocalAsksEndToEnd, TitlesStandAsAskedAndJoinedAsksEachGoOnlyWhereSaid) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid song = asset(model, "song.wav").id;
    makeEdit(model, song);
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id,
               traffic = asset(model, "street-traffic.mp4").id, photo = asset(model, "photo.png").id;
    const auto picture = [](const Project& p, const Uuid& item) {
        for (const Clip& c : p.clips)
            if (c.assetID == item && (c.kind == ClipKind::video || c.kind == ClipKind::image)) return c;
        return Clip{};
    };
    struct Row {
        const char* request;
        // What the project holds afterwards; every clip the row doesn't name is checked unchanged.
        std::function<void(const Project& before, const Project& after, const std::string& note)> check;
        std::set<Uuid> changed;  // the library items whose clips may change
    };
    const std::vector<Row> rows{
        {"put a lower third on the beach with \"Sam Lee\" and under it \"Lifeguard\"",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Sam Lee\nLifeguard") << note;
             EXPECT_NEAR(written.front().start, 5, 0.05) << "over the beach: " << note;
             EXPECT_GT(written.front().text.y, 0.7) << "low on the picture: " << note;
             for (const char* said : {"lower third", "sam lee", "lifeguard"}) EXPECT_TRUE(mentions(note, {said})) << note;
         },
         {}},
        {"put SUMMER in big letters over the city",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "SUMMER") << note;
             EXPECT_NEAR(written.front().start, 9, 0.05) << "over the city: " << note;
             EXPECT_GT(written.front().text.size, 130) << note;
             EXPECT_TRUE(mentions(note, {"big letters"})) << note;
         },
         {}},
        {"make the beach black and white, speed the street traffic up, and put a 1 second crossfade between the "
         "beach and the city",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_TRUE(lookOf(picture(after, beach)).has_value()) << note;
             EXPECT_GT(picture(after, traffic).speed, 1.0) << note;
             long dissolves = 0;
             for (const Clip& c : after.clips)
                 if (c.transitionIn && (c.kind == ClipKind::video || c.kind == ClipKind::image)) ++dissolves;
             EXPECT_EQ(dissolves, 1) << note;
             EXPECT_TRUE(picture(after, city).transitionIn.has_value()) << "into the city from the beach: " << note;
             EXPECT_FALSE(mentions(note, {"can't"})) << note;
         },
         {beach, city, traffic, photo, song}},
        {"add a fade out to black at the end",
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_NEAR(picture(after, photo).fadeOut, 1, 1e-6) << note;
             const std::vector<Clip> songs = MusicBed::songs(after);
             ASSERT_FALSE(songs.empty()) << note;
             const Clip last = *std::max_element(songs.begin(), songs.end(),
                                                 [](const Clip& a, const Clip& b) { return a.end() < b.end(); });
             EXPECT_NEAR(last.end(), 20, 0.05) << "the song ends with the picture: " << note;
             EXPECT_GE(last.fadeOut, 1 - 1e-6) << "and goes down with it: " << note;
             EXPECT_TRUE(mentions(note, {"fades out with the picture"})) << note;
         },
         {photo, song}},
        // A title over a shot slowed in the same request covers the shot as it now plays, and
        // keeps the words as typed, their "!" too.
        {"slow the beach down a bit, and put a title on it saying Look up!",
         [&](const Project&, const Project& after, const std::string& note) {
             const Clip shot = picture(after, beach);
             EXPECT_LT(shot.speed, 1.0) << note;
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Look up!") << note;
             EXPECT_NEAR(written.front().start, shot.start, 0.05) << note;
             EXPECT_NEAR(written.front().end(), shot.end(), 0.05) << "to the slowed shot's end: " << note;
         },
         {beach, city, traffic, photo, song}},
        // Words without quotes end where the next ask begins; how long they stay is the title's.
        {"put a title on the city saying Hi and have it stay on for 5 seconds",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Hi") << note;
             EXPECT_NEAR(written.front().start, 9, 0.05) << note;
             EXPECT_NEAR(written.front().duration, 5, 0.05) << note;
         },
         {}},
        // Seconds said of the title, before its noun or on their own after it, are how long it
        // stays: every shot keeps its length and the edit its end.
        {"add a 4 second title saying Hi over the city",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Hi") << note;
             EXPECT_NEAR(written.front().start, 9, 0.05) << note;
             EXPECT_NEAR(written.front().duration, 4, 0.05) << note;
         },
         {}},
        {"put a title saying Hi over the city, 2 seconds long",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_NEAR(written.front().start, 9, 0.05) << note;
             EXPECT_NEAR(written.front().duration, 2, 0.05) << note;
         },
         {}},
        // The fade asked after a new title is the title's own, never the picture's.
        {"add a title saying Hello there and let it fade out",
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Hello there") << note;
             EXPECT_GT(written.front().fadeOut, 0) << note;
             EXPECT_EQ(picture(after, photo).fadeOut, picture(before, photo).fadeOut) << note;
         },
         {}},
        // A question mark ending a request put as a question is the request's; one inside is the title's.
        {"could you put a title over the photo saying Welcome?",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Welcome") << note;
             EXPECT_NEAR(written.front().start, 17, 0.05) << note;
         },
         {}},
        {"add a title saying Ready? over the talk",
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> written = texts(after);
             ASSERT_EQ(written.size(), 1u) << note;
             EXPECT_EQ(written.front().text.string, "Ready?") << note;
             EXPECT_NEAR(written.front().start, 0, 0.05) << note;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        row.check(before, after, note);
        for (const Clip& c : before.clips) {
            if (c.assetID && row.changed.contains(*c.assetID)) continue;
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_TRUE(untouched(c, after)) << "only what was asked changes: " << note;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot split in two is cut where asked, its picture and its sound alike, into two pieces
// that play on as one (the second picks up where the first stops); every other clip stays as
// it was; one undo puts the shot back whole.
TEST_F(LocalAsksEndToEnd, ASplitCutsTheShotNamedInTwoAndMovesNothingElse) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    struct Row {
        const char* request;
        const char* file;
        double at;  // where on the timeline
    };
    const std::vector<Row> rows{
        {"cut the city clip in half", "city.mp4", 11},
        {"split the talk 1.5 seconds in", "talk.mp4", 1.5},
        {"split the street traffic at 16 seconds", "street-traffic.mp4", 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const Uuid file = asset(model, row.file).id;
        std::size_t ofFile = 0;
        for (const Clip& c : before.clips) {
            if (c.assetID == file) {
                ++ofFile;
                continue;
            }
            EXPECT_TRUE(untouched(c, after)) << "only the shot named: " << note;
        }
        std::vector<Clip> pieces;
        for (const Clip& c : after.clips)
            if (c.assetID == file) pieces.push_back(c);
        ASSERT_EQ(pieces.size(), 2 * ofFile) << "picture and sound each in two: " << note;
        for (const Clip& piece : pieces) {
            const bool left = std::abs(piece.end() - row.at) < 1e-3, right = std::abs(piece.start - row.at) < 1e-3;
            EXPECT_TRUE(left || right) << "cut at " << row.at << ": " << note;
            if (!right) continue;
            const auto first = std::find_if(pieces.begin(), pieces.end(), [&](const Clip& c) {
                return c.trackID == piece.trackID && std::abs(c.end() - row.at) < 1e-3;
            });
            ASSERT_NE(first, pieces.end()) << note;
            EXPECT_NEAR(piece.sourceStart, first->sourceStart + first->sourceLength(), 1e-3) << "plays on: " << note;
        }
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << "the same length: " << note;
        EXPECT_TRUE(mentions(note, {"split"})) << note;
        EXPECT_EQ(model.history().undoStack().size(), steps + 1) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot told by how its picture looks is the one that clearly has it, measured on the
// media: the darkest by a clear margin, the only vertical one. Where several could be
// meant, they are asked back and nothing changes; never the whole edit.
TEST_F(LocalAsksEndToEnd, AShotToldByHowItLooksIsTheOneThatClearlyHasIt) {
    MediaFixtures& m = MediaFixtures::shared();
    QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    // A night street, nearly black with a little grain; a phone clip held upright.
    files << m.make("late-walk.mp4", {"-f", "lavfi", "-i", "color=c=0x0a0a0e:size=320x180:rate=30:duration=4", "-vf",
                                      "noise=alls=12:allf=t", "-c:v", "libx264", "-pix_fmt", "yuv420p"})
          << m.make("phone.mp4", {"-f", "lavfi", "-i", "testsrc2=size=180x320:rate=30:duration=4", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = 0;
        for (const char* name : {"beach.mp4", "late-walk.mp4", "city.mp4", "phone.mp4", "street-traffic.mp4"})
            at = placeShot(p, asset(model, name), at, 4);
    });
    const Uuid dark = asset(model, "late-walk.mp4").id, upright = asset(model, "phone.mp4").id;
    struct Row {
        const char* request;
        std::optional<Uuid> changed;  // the one shot that changes; none: nothing does
        const char* said;
    };
    const std::vector<Row> rows{
        {"the dark clip needs to be brighter", dark, "brighter"},
        {"make the darkest shot black and white", dark, "mono"},
        {"make the vertical one warmer", upright, "warm"},
        {"the portrait video is too loud", upright, "down"},
        // Black bars complained of, or asked gone: the upright shot scaled to cover the frame, alone.
        {"the phone clip has black bars on the sides, make it fill the frame", upright, "fill the frame"},
        {"get rid of the black bars", upright, "fill the frame"},
        // Whoever is in the shot, the bars are the shot's; the note says how much is cropped.
        {"the girl in the phone clip has black bars on the sides, can it fill the screen?", upright, "fill the frame"},
        {"crop the phone clip to fill", upright, "top and bottom, 68% of its height"},
        // Sized "so it fills": the fill is what the sizing is for.
        {"blow the phone clip up so it fills", upright, "fill the frame"},
        {"make the vertical one bigger so that it fills the screen", upright, "fill the frame"},
        // A shot told by its shape is which shot: the fill is its own, the edit's frame stays wide.
        {"the vertical clip of the girl has black bars, make it fill the frame", upright, "fill the frame"},
        {"crop the portrait video to fill", upright, "fill the frame"},
        {"zoom the phone clip to fit the width", upright, "fill the frame"},
        // A mending said after the bars is the fill, never named back as undone.
        {"the phone clip has black bars, fix it", upright, "fill the frame"},
        // Four shots are wide: which is meant is asked back, and none of them changes.
        {"remove the horizontal clip", std::nullopt, "which one is the horizontal clip"},
        {"the landscape shot should be black and white", std::nullopt, "which one"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot is still there: " << note;
        EXPECT_EQ(std::pair(after.width, after.height), std::pair(before.width, before.height))
            << "the edit's frame stays: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->start, c.start, 1e-6) << "nothing moved: " << note;
            if (!row.changed || c.assetID != *row.changed) { EXPECT_EQ(*now, c) << "only the shot meant: " << note; }
        }
        if (row.changed) {
            EXPECT_FALSE(after == before) << note;
            EXPECT_FALSE(mentions(note, {"can't"})) << "what was done is not named back: " << note;
            if (std::string_view(row.said) == "fill the frame")
                for (const Clip& c : after.clips)
                    if (c.assetID == upright && c.kind == ClipKind::video) {
                        ASSERT_TRUE(c.transform) << note;
                        // 180 × 320 in 1920 × 1080: fitted to 1080 high, it must grow by 1920 ÷ 607.5.
                        EXPECT_NEAR(c.transform->scale, (1920.0 / 180) / (1080.0 / 320), 1e-6) << note;
                        EXPECT_FALSE(c.transform->zoom) << "held still: " << note;
                    }
            EXPECT_TRUE(mentions(note, {asset(model, *row.changed == dark ? "late-walk.mp4" : "phone.mp4").name.c_str()}))
                << note;
        }
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// An edit of mixed shapes, an upright phone clip and an old 4:3 one among wide shots: a fill
// said of one shot, or of "it" after a clause naming one, scales that shot alone; said of no
// shot it is every short one only when the words say all, else which is asked back.
TEST_F(LocalAsksEndToEnd, AFillScalesOnlyTheShotsItMeansAndAsksWhichWhenSeveralCould) {
    MediaFixtures& m = MediaFixtures::shared();
    QStringList files = editFiles();
    files << m.make("phone.mp4", {"-f", "lavfi", "-i", "testsrc2=size=180x320:rate=30:duration=4", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p"})
          << m.make("old-camcorder.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=4", "-c:v",
                                          "libx264", "-pix_fmt", "yuv420p"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = 0;
        for (const char* name : {"beach.mp4", "old-camcorder.mp4", "city.mp4", "phone.mp4"})
            at = placeShot(p, asset(model, name), at, 4);
    });
    const Uuid phone = asset(model, "phone.mp4").id, old = asset(model, "old-camcorder.mp4").id;
    // Each scaled to cover 1920 × 1080: the upright one by its width, the 4:3 one by its width too.
    const std::map<Uuid, double> cover{{phone, (1920.0 / 180) / (1080.0 / 320)}, {old, (16.0 / 9) / (4.0 / 3)}};
    struct Row {
        const char* request;
        std::set<Uuid> filled;  // the shots scaled to fill; none: nothing changes
        const char* said;
    };
    const std::vector<Row> rows{
        // "It" after a clause that names one shot is that shot, "the whole frame" no whole edit.
        {"@phone is vertical, make it fill the whole frame instead of having black bars", {phone}, "phone"},
        {"the phone clip is upright, can you make it fill the whole screen", {phone}, "phone"},
        {"the old camcorder shot has bars on the sides, get rid of them", {old}, "old-camcorder"},
        {"the camcorder clip looks boxed in, crop it to fill", {old}, "old-camcorder"},
        // The bars or the frame said again beside the shot asked to fill it, before or after, are
        // that one ask, never a question of which.
        {"@phone should fill the frame, no black bars at the sides", {phone}, "phone"},
        {"the phone clip should fill the screen, without the bars", {phone}, "phone"},
        {"no black bars please, make the camcorder clip fill the frame", {old}, "old-camcorder"},
        {"make the old camcorder shot fill the frame. no letterboxing", {old}, "old-camcorder"},
        // No shot named, two could be meant: asked back, both named, nothing done.
        {"make it fill the frame, no black bars", {}, "which shot"},
        {"get rid of the black bars", {}, "old-camcorder"},
        {"can it fill the whole screen please", {}, "phone"},
        // "Any" said of the bars, or the bars not wanted, is no "all": still asked.
        {"make it fill the whole frame without any black bars", {}, "which shot"},
        {"I do not want any black bars, fill the screen", {}, "which shot"},
        {"i don't want black bars", {}, "which shot"},
        {"can you get rid of any black edges", {}, "which shot"},
        // "Them" beside the bars alone is the bars.
        {"there are black bars, get rid of them", {}, "which shot"},
        // All said: every shot short of the frame's edges.
        {"get rid of all the black bars", {phone, old}, "phone"},
        {"make every shot fill the frame", {phone, old}, "old-camcorder"},
        // "Any" said of the shots, "them" told to fill: every one of them.
        {"any shot with black bars should fill the frame", {phone, old}, "phone"},
        {"fill the screen on any clip that has bars", {phone, old}, "old-camcorder"},
        {"if any of the videos show black bars, blow them up to fill", {phone, old}, "phone"},
        {"they have black bars, make them fill the frame", {phone, old}, "phone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (!c.assetID || !row.filled.contains(*c.assetID) || c.kind != ClipKind::video) {
                EXPECT_EQ(*now, c) << "only the shots meant: " << note;
                continue;
            }
            ASSERT_TRUE(now->transform) << note;
            EXPECT_NEAR(now->transform->scale, cover.at(*c.assetID), 1e-6) << note;
            EXPECT_NEAR(now->start, c.start, 1e-6) << note;
        }
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (!row.filled.empty()) {
            EXPECT_FALSE(mentions(note, {"which shot", "left as it was"})) << note;
        }
        if (row.filled.empty()) {
            // Asked once, as a question, never as something Local can't do.
            EXPECT_TRUE(mentions(note, {"which shot should fill the frame"})) << note;
            EXPECT_FALSE(mentions(note, {"can't"})) << note;
            const QString text = QString::fromStdString(note).toLower();
            EXPECT_EQ(text.count(QStringLiteral("which shot")), 1) << note;
            // One list of the shots, the last choice both of them.
            EXPECT_TRUE(mentions(note, {"old-camcorder, phone or both?"})) << note;
            EXPECT_FALSE(mentions(note, {"add black bars"})) << note;
        }
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A name's words said bare where a request opens, right before the change asked ("drying pots
// in slow motion", "kiln room warmer please"), name that shot alone, never the whole edit; a
// request opening with a word of a name that is its verb ("slow motion on everything") or
// naming the edit still changes every shot.
TEST_F(LocalAsksEndToEnd, ANameSaidBareWhereTheRequestOpensIsTheShotChanged) {
    MediaFixtures& m = MediaFixtures::shared();
    QStringList files;
    for (const char* name : {"drying-shelf.mp4", "kiln-room.mp4", "first-bowl.mp4", "slow-pan.mp4"})
        files << m.make(name, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = 0;
        for (const char* name : {"slow-pan.mp4", "drying-shelf.mp4", "kiln-room.mp4", "first-bowl.mp4"})
            at = placeShot(p, asset(model, name), at, 4);
    });
    const Uuid drying = asset(model, "drying-shelf.mp4").id, kiln = asset(model, "kiln-room.mp4").id,
               bowl = asset(model, "first-bowl.mp4").id, pan = asset(model, "slow-pan.mp4").id;
    struct Row {
        const char* request;
        std::set<Uuid> changed;  // the shots changed; every one of them and no other
    };
    const std::vector<Row> rows{
        {"drying pots in slow motion please, half speed", {drying}},
        {"kiln room warmer please", {kiln}},
        {"first bowl a bit shorter", {bowl}},
        {"Lovely edit. Kiln room brighter, thanks", {kiln}},
        {"shelf a bit shorter", {drying}},
        {"kiln glow warmer please", {kiln}},
        {"bowl faster please", {bowl}},
        // The edit itself said, or a name's word that is the change asked: every shot.
        {"slow motion on everything please", {pan, drying, kiln, bowl}},
        {"make the whole video warmer", {pan, drying, kiln, bowl}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::set<Uuid> changed;
        for (const Clip& c : before.clips) {
            if (c.kind != ClipKind::video || !c.assetID) continue;
            // A shot moved along by one before it lengthened is no shot changed.
            const Clip* now = clipById(after, c.id);
            if (!now) {
                changed.insert(*c.assetID);
                continue;
            }
            Clip same = *now;
            same.start = c.start;
            if (!(same == c)) changed.insert(*c.assetID);
        }
        EXPECT_EQ(changed, row.changed) << note;
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A length that takes whole shots out to be met names each shot taken out, so nothing leaves
// the edit unnamed.
TEST_F(LocalAsksEndToEnd, EveryShotALengthTakesOutIsNamedInTheNote) {
    const QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    for (const char* request : {"make it 8 seconds long", "give me a 9 second version"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        const Project after = model.project();
        std::set<Uuid> left;
        for (const Clip& c : pictures(after)) left.insert(*c.assetID);
        int gone = 0;
        for (const Clip& c : pictures(before))
            if (!left.contains(*c.assetID)) {
                ++gone;
                const std::string name = before.asset(*c.assetID)->name;
                EXPECT_NE(note.find(QFileInfo(QString::fromStdString(name)).completeBaseName().toStdString()),
                          std::string::npos)
                    << name << " went without being named: " << note;
            }
        EXPECT_GE(gone, 1) << "the length takes a shot out: " << note;
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
    }
}

// A shot taken out beside a length of the whole edit goes with the cut that gives the length:
// the edit left is that long, never that long and then a shot shorter; the note names the shot.
TEST_F(LocalAsksEndToEnd, AShotTakenOutBesideALengthLeavesAnEditOfThatLength) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid city = asset(model, "city.mp4").id;
    for (const char* request : {"take out the city and make it 12 seconds", "cut the city clip and make it 12 seconds long"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t undo = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        for (const Clip& c : pictures(after)) EXPECT_NE(*c.assetID, city) << note;
        EXPECT_NEAR(pictureEnd(after), 12, 0.1) << note;
        EXPECT_TRUE(mentions(note, {"city"})) << note;
        EXPECT_EQ(model.history().undoStack().size(), undo + 1) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot said to stay, an opinion of a shot, and shots left out of a change by their place:
// every shot is still in the edit afterwards, and a change asked of the rest leaves the shot
// left out as it was.
TEST_F(LocalAsksEndToEnd, AShotKeptOrJudgedIsNeverTakenOut) {
    const QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid talk = asset(model, "talk.mp4").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::optional<Uuid> leftAsItWas;  // the one shot a look on the rest leaves out, if any
        const char* look;                 // the look the other shots get, if any
        bool warmer = false;              // the other shots' colours made warmer
    };
    const std::vector<Row> rows{
        {"the photo is lovely, keep it", std::nullopt, nullptr},
        {"the beach looks bad, fix it", std::nullopt, nullptr},
        {"make it black and white but keep the city", city, "Mono"},
        {"make everything warmer except the first shot", talk, nullptr, true},
        {"give it a vintage look apart from the bride", std::nullopt, nullptr},
        // Quoted words to take out of a shot: no shot goes and no title comes.
        {"erase the words \"last summer\" from the talk clip", std::nullopt, nullptr},
        {"remove the text \"draft\" from the beach", std::nullopt, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto shots = [](const Project& p) {
            std::multiset<Uuid> out;
            for (const Clip& c : pictures(p)) out.insert(*c.assetID);
            return out;
        };
        EXPECT_EQ(shots(after), shots(before)) << "every shot is still there: " << note;
        EXPECT_EQ(texts(after).size(), texts(before).size()) << "no title added: " << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
        for (const Clip& c : pictures(after)) {
            const bool left = row.leftAsItWas && c.assetID == *row.leftAsItWas;
            EXPECT_EQ(lookOf(c), left || !row.look ? std::nullopt : std::optional<std::string>(row.look)) << note;
            EXPECT_EQ(kelvinOf(c) > 6500, row.warmer && !left) << note;
        }
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// One thing of a shot to go and another of that same shot to stay: the street-traffic shot told
// by its two words, or a sound kept while the shot goes. Nothing here parts one sound of a mix
// from another, so nothing changes and the note names the request back; a request that keeps
// another shot, or takes the whole shot's sound, is still done.
TEST_F(LocalAsksEndToEnd, OneThingOfAShotKeptWhileAnotherGoesChangesNothing) {
    const QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid traffic = asset(model, "street-traffic.mp4").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        bool changes;  // false: the project stays as it was and the note says what it can't do
    };
    const std::vector<Row> rows{
        {"remove the traffic but keep the sound of the street", false},
        {"get rid of the traffic, keep the street", false},
        {"mute the traffic but not the street", false},
        {"I don't want to hear the traffic, just the street", false},
        {"take the traffic out but keep the sound", false},
        {"remove the traffic but keep the city", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        if (!row.changes) {
            EXPECT_EQ(after.clips, before.clips) << "the shot and its sound stay as they were: " << note;
            EXPECT_TRUE(mentions(note, {"can't"}) && mentions(note, {"traffic"})) << "named back: " << note;
            EXPECT_FALSE(mentions(note, {"Took out"})) << note;
            continue;
        }
        const auto held = [&after](const Uuid& id) {
            return std::any_of(after.clips.begin(), after.clips.end(),
                               [&id](const Clip& c) { return c.assetID == id; });
        };
        EXPECT_FALSE(held(traffic)) << "the traffic shot goes: " << note;
        EXPECT_TRUE(held(city)) << "the city shot kept: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A level said twice, once as how it is with a softener and once with its amount: the amount
// typed is what the clip's sound goes down by, once.
TEST_F(LocalAsksEndToEnd, AnAmountTypedIsTheChangeMadeOverASoftenerSaidBesideIt) {
    const QStringList files = editFiles();
    ASSERT_EQ(files.size(), 7);
    EditorModel& model = openEdit(files);
    const Uuid traffic = asset(model, "street-traffic.mp4").id;
    const auto gainOf = [&traffic](const Project& p) {
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::audio && c.assetID == traffic) return c.gainDB;
        return 99.0;
    };
    const Project before = model.project();
    const std::string note = ask(model, "the traffic's a bit loud, take it down 6 dB");
    EXPECT_NEAR(gainOf(model.project()), gainOf(before) - 6, 1e-6) << note;
    EXPECT_TRUE(mentions(note, {"down 6 db"})) << note;
    model.history().undo();
    processEvents();
    EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
}

// Requests whose words would reach past what they ask: music to be made (with what it is
// to be like), a shot told by what is in it and then cut, a word two files share, a place
// said of what a shot is had do ("at the end"), someone to take out of a shot. Each
// changes only the shot it means, or nothing and says so; every shot is still there, and
// nothing else moves but what follows a shot made shorter.
TEST_F(LocalAsksEndToEnd, WordsThatReachPastTheAskChangeOnlyWhatTheyMean) {
    QStringList files = editFiles();
    files << MediaFixtures::shared().make("street-map.png",
                                          {"-f", "lavfi", "-i", "gradients=size=320x180:seed=11", "-frames:v", "1"});
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid map = asset(model, "street-map.png").id, city = asset(model, "city.mp4").id,
               traffic = asset(model, "street-traffic.mp4").id, beach = asset(model, "beach.mp4").id;
    model.mutate([&](Project& p) { placeShot(p, asset(model, "street-map.png"), pictureEnd(p), 4); });
    struct Row {
        const char* request;
        std::optional<Uuid> changed;  // the one file whose clips change; none: nothing does
        const char* said;
    };
    const std::vector<Row> rows{
        {"compose a new song for the beach", std::nullopt, "compose a new song"},
        {"write me a tune like the groove song but faster", std::nullopt, "faster"},
        {"the bit with the seagulls is too long, cut a second off the end", std::nullopt, "seagulls"},
        {"make the street photo only 2 secs", map, "street-map"},
        {"the street noise is too loud", traffic, "street-traffic"},
        {"the city clip looks flat, add some contrast", city, "contrast"},
        // A place said of what a shot is had do is no move of the shot.
        {"make the beach flash at the end", std::nullopt, "flash"},
        {"have the girl on the beach say goodbye at the start", std::nullopt, "goodbye"},
        // Someone or something taken out of a shot is no shot taken out.
        {"get rid of the jogger running across the beach clip", std::nullopt, "jogger"},
        {"take the bus out of the city clip", std::nullopt, "bus"},
        // A name after a mistyped "the", and praise said of someone: the shot named, never all.
        {"warmer colours on teh beach pls", beach, "beach"},
        {"make my best friend's voice louder", std::nullopt, "voice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot is still there: " << note;
        double shortened = 0, from = 1e9;
        for (const Clip& c : before.clips)
            if (row.changed && c.assetID == *row.changed && c.kind != ClipKind::audio) {
                const Clip* now = clipById(after, c.id);
                ASSERT_TRUE(now) << note;
                shortened = c.duration - now->duration;
                from = c.end();
            }
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (row.changed && c.assetID == *row.changed) continue;
            Clip moved = c;
            if (c.start >= from - 1e-6) moved.start -= shortened;
            EXPECT_EQ(*now, moved) << "only the shot meant: " << note;
        }
        if (!row.changed) { EXPECT_EQ(after.clips, before.clips) << note; }
        else { EXPECT_FALSE(after == before) << note; }
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// Shots made for what is heard in them: a host who talks after a second and a
// half of room and leaves two seconds of it after his last word, a grotto
// where water drips (a plink every second or so, falling in pitch, over a
// faint hiss), a beach of surf-like noise and a photo.
// A length asked with the end it comes off is cut at that end alone: from the end, the
// last shots' tails (a shot wholly in the cut taken out, its sound with it); from the start,
// the first shots' heads, the rest moving up as they were. The song under the edit ends with
// the picture; every other clip keeps its length and its place in the file; one undo.
TEST_F(LocalAsksEndToEnd, ALengthCutAtOneEndChangesOnlyTheShotsAtThatEnd) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid song = asset(model, "song.wav").id;
    makeEdit(model, song);
    struct Row {
        const char* request;
        double length;                   // the edit afterwards
        bool fromEnd;                    // where the time comes off
        std::vector<const char*> gone;   // shots taken out whole
        std::vector<const char*> cut;    // shots shortened at that end
    };
    // The edit: talk 0–5, beach 5–9, city 9–13, street-traffic 13–17, photo 17–20.
    const std::vector<Row> rows{
        {"trim the end so the video is 16 seconds", 16, true, {"photo.png"}, {"street-traffic.mp4"}},
        {"cut the end so it's 18.5 seconds", 18.5, true, {}, {"photo.png"}},
        {"shorten it by 8 seconds from the end", 12, true, {"street-traffic.mp4", "photo.png"}, {"city.mp4"}},
        {"cut the beginning so it's 14 seconds", 14, false, {"talk.mp4"}, {"beach.mp4"}},
        {"trim the intro so the whole thing is 17 seconds", 17, false, {}, {"talk.mp4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const double was = pictureEnd(before), cut = was - row.length;
        const double at = row.fromEnd ? row.length : cut;  // the cut's place on the timeline before
        EXPECT_NEAR(pictureEnd(after), row.length, 1.0 / 30 + 1e-6) << note;
        const auto named = [&](const Clip& c) { return QFileInfo(QString::fromStdString(before.asset(c.assetID)->path)).fileName().toStdString(); };
        const auto listed = [](const std::vector<const char*>& list, const std::string& file) {
            return std::any_of(list.begin(), list.end(), [&](const char* f) { return file == f; });
        };
        for (const Clip& c : before.clips) {
            const std::string file = named(c), stem = file.substr(0, file.rfind('.'));
            // This edit holds each file once on a track, so a clip is found by its track and file.
            std::vector<Clip> now;
            for (const Clip& k : after.clips)
                if (k.trackID == c.trackID && k.assetID == c.assetID) now.push_back(k);
            if (c.assetID == song) {
                ASSERT_EQ(now.size(), 1u) << note;
                EXPECT_NEAR(now[0].end(), pictureEnd(after), 1e-3) << "the song ends with the picture: " << note;
                continue;
            }
            if (listed(row.gone, file)) {
                EXPECT_TRUE(now.empty()) << file << " taken out, its sound with it: " << note;
                EXPECT_TRUE(mentions(note, {stem.c_str()})) << note;
                continue;
            }
            ASSERT_EQ(now.size(), 1u) << file << ": " << note;
            const Clip& k = now[0];
            if (listed(row.cut, file)) {
                EXPECT_TRUE(mentions(note, {stem.c_str()})) << note;
                if (row.fromEnd) {
                    EXPECT_NEAR(k.start, c.start, 1e-6) << file;
                    EXPECT_NEAR(k.sourceStart, c.sourceStart, 1e-6) << file;
                    EXPECT_NEAR(k.duration, at - c.start, 1e-3) << file;
                } else {
                    EXPECT_NEAR(k.start, 0, 1e-6) << file;
                    EXPECT_NEAR(k.sourceStart, c.sourceStart + (at - c.start), 1e-3) << file;
                    EXPECT_NEAR(k.duration, c.end() - at, 1e-3) << file;
                }
                continue;
            }
            // Every other clip as it was, moved up by the cut when it came off the start.
            EXPECT_FALSE(mentions(note, {stem.c_str()})) << "only what changed is named: " << note;
            EXPECT_NEAR(k.start, row.fromEnd ? c.start : c.start - cut, 1e-3) << file << ": " << note;
            EXPECT_NEAR(k.duration, c.duration, 1e-6) << file << ": " << note;
            EXPECT_NEAR(k.sourceStart, c.sourceStart, 1e-6) << file << ": " << note;
            EXPECT_EQ(k.speed, c.speed) << file;
            EXPECT_EQ(lookOf(k), lookOf(c)) << file;
            EXPECT_EQ(k.gainDB, c.gainDB) << file;
        }
        // Each shot's sound stays with its picture.
        for (const Clip& v : pictures(after)) {
            if (!v.linkID) continue;
            const auto sound = std::find_if(after.clips.begin(), after.clips.end(), [&](const Clip& c) {
                return c.kind == ClipKind::audio && c.linkID == v.linkID;
            });
            ASSERT_NE(sound, after.clips.end()) << named(v) << ": " << note;
            EXPECT_NEAR(sound->start, v.start, 1e-6) << named(v);
            EXPECT_NEAR(sound->duration, v.duration, 1e-6) << named(v);
            EXPECT_NEAR(sound->sourceStart, v.sourceStart, 1e-6) << named(v);
        }
        EXPECT_TRUE(mentions(note, {row.fromEnd ? "off the end" : "off the start"})) << note;
        EXPECT_EQ(model.history().undoStack().size(), steps + 1) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A cut said at both ends is shared between them: the first shot loses its head, the last its
// tail, each by half; the shots between only move up, and the note says both amounts.
TEST_F(LocalAsksEndToEnd, ALengthCutAtBothEndsIsSharedBetweenThem) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid song = asset(model, "song.wav").id;
    makeEdit(model, song);
    struct Row {
        const char* request;
        double length;  // the edit afterwards; half of what comes off is off each end
    };
    // The edit: talk 0–5, beach 5–9, city 9–13, street-traffic 13–17, photo 17–20.
    const std::vector<Row> rows{
        {"trim the start and the end so it's 16 seconds", 16},
        {"cut a bit off both ends", 17},
        {"trim a second off each end", 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const double each = (pictureEnd(before) - row.length) / 2;
        EXPECT_NEAR(pictureEnd(after), row.length, 1.0 / 30 + 1e-6) << note;
        const auto named = [&](const Clip& c) {
            return QFileInfo(QString::fromStdString(before.asset(c.assetID)->path)).fileName().toStdString();
        };
        for (const Clip& c : before.clips) {
            if (c.assetID == song) continue;
            const std::string file = named(c);
            std::vector<Clip> now;
            for (const Clip& k : after.clips)
                if (k.trackID == c.trackID && k.assetID == c.assetID) now.push_back(k);
            ASSERT_EQ(now.size(), 1u) << file << ": " << note;
            const Clip& k = now[0];
            if (file == "talk.mp4") {
                EXPECT_NEAR(k.start, 0, 1e-6) << note;
                EXPECT_NEAR(k.sourceStart, c.sourceStart + each, 1.0 / 30) << note;
                EXPECT_NEAR(k.duration, c.duration - each, 1.0 / 30) << note;
            } else if (file == "photo.png") {
                EXPECT_NEAR(k.start, c.start - each, 1.0 / 30) << note;
                EXPECT_NEAR(k.duration, c.duration - each, 1.0 / 30) << note;
            } else {
                EXPECT_NEAR(k.start, c.start - each, 1.0 / 30) << file << ": " << note;
                EXPECT_NEAR(k.duration, c.duration, 1e-6) << file << ": " << note;
                EXPECT_NEAR(k.sourceStart, c.sourceStart, 1e-6) << file << ": " << note;
                EXPECT_FALSE(mentions(note, {file.substr(0, file.rfind('.')).c_str()})) << note;
            }
        }
        for (const char* said : {"talk", "photo", "off the start", "off the end"})
            EXPECT_TRUE(mentions(note, {said})) << said << ": " << note;
        EXPECT_EQ(model.history().undoStack().size(), steps + 1) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

class HeardShots : public LocalAsksEndToEnd {
protected:
    static QStringList files() {
        MediaFixtures& m = MediaFixtures::shared();
        const QString said = m.folder() + "/host-said.wav";
        if (!QFileInfo::exists(said)) {
            QProcess espeak;
            espeak.start("espeak-ng", {"-v", "en+m3", "-s", "150", "-w", said,
                                       "Good evening and welcome to the river walk. Tonight we follow the water."});
            espeak.waitForFinished(60000);
        }
        QString drops;
        const double at[] = {0.2, 1.1, 1.9, 3.2, 3.9, 5.0, 5.8};
        for (int i = 0; i < 7; ++i)
            drops += QString("%1between(t,%2,%3)*sin(2*PI*800*(t-%2)*(1-0.25*(t-%2)/0.3))*exp(-9*(t-%2))")
                         .arg(i ? "+" : "")
                         .arg(at[i])
                         .arg(at[i] + 0.3);
        const QStringList video = MediaFixtures::h264Video(), sound = MediaFixtures::aacSound();
        return {m.make("host.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=9", "-i", said,
                                               "-af", "adelay=1500:all=1,apad", "-t", "9"} +
                                       video + sound),
                m.make("grotto.mp4", QStringList{"-f", "lavfi", "-i", "color=c=0x101014:size=320x180:rate=30:duration=6",
                                                 "-f", "lavfi", "-i", "aevalsrc='0.5*(" + drops + ")':d=6:s=44100",
                                                 "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.01:d=6:seed=3",
                                                 "-filter_complex", "[1][2]amix=inputs=2:normalize=0:duration=first"} +
                                         video + sound),
                m.make("shore.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=5", "-f",
                                                "lavfi", "-i", "anoisesrc=color=brown:amplitude=0.3:duration=5:seed=5"} +
                                        video + sound),
                m.make("lantern.png", {"-f", "lavfi", "-i", "gradients=size=320x180:seed=8", "-frames:v", "1"})};
    }
    EditorModel& open(const std::vector<std::pair<const char*, double>>& laid) {
        const QStringList made = files();
        for (const QString& f : made) EXPECT_FALSE(f.isEmpty());
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        importAndOpen(model, made);
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = 0;
            for (const auto& [name, length] : laid) at = placeShot(p, asset(model, name), at, length);
        });
        return model;
    }
    // Every clip as it was but the ones in `changed`; those after `from` on the timeline moved
    // by `shift`, the rest where they were.
    static void onlyThese(const Project& before, const Project& after, const std::set<Uuid>& changed, double from,
                          double shift, const std::string& note) {
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "every shot is still there: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (changed.contains(c.id)) continue;
            Clip moved = c;
            if (c.start >= from - 1e-6) moved.start -= shift;
            EXPECT_NEAR(now->start, moved.start, 1e-6) << note;
            Clip same = *now;
            same.start = moved.start;
            EXPECT_EQ(same, moved) << "nothing else changed: " << note;
        }
    }
};

// A shot cut where its talking starts or stops: the cut falls a breath before the first word
// or after the last, never inside one; the shot's sound goes with its picture; the clips after
// close up by what was cut and nothing else moves; a shot where no one talks stays, and says so.
TEST_F(HeardShots, ACutWhereTheTalkingStartsOrStopsMovesOnlyThatShot) {
    EditorModel& model = open({{"shore.mp4", 4}, {"host.mp4", 9}, {"grotto.mp4", 6}, {"lantern.png", 3}});
    const MediaAsset host = asset(model, "host.mp4");
    const auto words = heard(model, host);
    ASSERT_TRUE(words && !words->words.empty()) << "the host is heard";
    ASSERT_TRUE(heard(model, asset(model, "grotto.mp4")));
    const double first = words->words.front().start, last = words->words.back().end;
    ASSERT_GT(first, 1.2) << "the room before him is no word";
    ASSERT_LT(last, 8.0) << "the room after him is no word";
    struct Row {
        const char* request;
        const char* side;  // "start", "end", or none: nothing changes
        const char* said;
    };
    const std::vector<Row> rows{
        {"cut the host clip so it ends right when he stops talking", "end", "ends as the talking does"},
        {"make the host end when the guy is done speaking", "end", "ends as the talking does"},
        {"start the host where he starts talking", "start", "starts as the talking does"},
        {"trim the beginning of the host clip before his first words", "start", "starts as the talking does"},
        {"trim the grotto so it ends when the talking stops", nullptr, "no one is heard talking in grotto"},
        // No shot named: the edit's last, a photo, where no one talks.
        {"trim the end after she finishes speaking", nullptr, "no one is heard talking in lantern"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (!row.side) {
            EXPECT_EQ(after.clips, before.clips) << note;
            continue;
        }
        const auto was = of(before, host.id), now = of(after, host.id);
        ASSERT_EQ(now.size(), 2u) << "picture and sound: " << note;
        std::set<Uuid> trimmed;
        for (std::size_t i = 0; i < now.size(); ++i) {
            trimmed.insert(now[i].id);
            EXPECT_NEAR(now[i].start, was[i].start, 1e-6) << note;
            EXPECT_NEAR(now[i].duration, now[0].duration, 1e-6) << "the sound goes with the picture: " << note;
            EXPECT_NEAR(now[i].sourceStart, now[0].sourceStart, 1e-6) << note;
        }
        const double from = now[0].sourceStart, to = from + now[0].duration;
        if (std::string_view(row.side) == "end") {
            EXPECT_NEAR(from, 0, 1e-6) << note;
            EXPECT_GE(to, last) << "the last word stays whole: " << note;
            EXPECT_LE(to, last + 0.35) << "a breath, not the room: " << note;
        } else {
            EXPECT_NEAR(to, 9, 1e-6) << note;
            EXPECT_LE(from, first) << "the first word stays whole: " << note;
            EXPECT_GE(from, first - 0.3) << "a breath, not the room: " << note;
        }
        onlyThese(before, after, trimmed, was[0].end(), was[0].duration - now[0].duration, note);
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A cut asked to keep what is said keeps every word of the host, the edit shorter for it by the
// other shots and the pauses, and nothing but the lengths changes; a talking shot cut shorter by
// no seconds said ends between two sentences, never inside one.
TEST_F(HeardShots, ACutOfTalkEndsBetweenSentencesAndKeepsThemWholeWhenAsked) {
    // An announcer: three sentences with clear pauses between them, in room noise after.
    MediaFixtures& m = MediaFixtures::shared();
    const QString said = m.folder() + "/announcer-said.wav";
    if (!QFileInfo::exists(said)) {
        QProcess espeak;
        espeak.start("espeak-ng", {"-m", "-s", "160", "-w", said,
                                   "<speak>the riders are back. <break time=\"900ms\"/> it was a long day on the "
                                   "hill. <break time=\"900ms\"/> thank you all for coming.</speak>"});
        espeak.waitForFinished(60000);
    }
    const QString announcer =
        m.make("announcer.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=9", "-i", said,
                                            "-af", "adelay=300:all=1,apad", "-t", "9"} +
                                    MediaFixtures::h264Video() + MediaFixtures::aacSound());
    ASSERT_FALSE(announcer.isEmpty());
    QStringList made = files();
    made << announcer;
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, made);
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = 0;
        for (const auto& [name, length] :
             std::vector<std::pair<const char*, double>>{{"shore.mp4", 4}, {"announcer.mp4", 9}, {"grotto.mp4", 6},
                                                         {"lantern.png", 3}})
            at = placeShot(p, asset(model, name), at, length);
    });
    const MediaAsset host = asset(model, "announcer.mp4");
    const auto words = heard(model, host);
    ASSERT_TRUE(words && words->words.size() > 4) << "the announcer is heard";
    const auto sentences = words->sentences(0.8);
    ASSERT_GE(sentences.size(), 2u) << "two sentences";
    const auto inside = [&](double at) {
        return std::any_of(sentences.begin(), sentences.end(),
                           [&](const Transcript::Sentence& s) { return s.start < at - 0.05 && s.end > at + 0.05; });
    };
    for (const char* request : {"make it shorter without cutting anyone off", "shorten it but keep what she says",
                                "tighten it up, dont cut the talking"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        const Project after = model.project();
        EXPECT_LT(pictureEnd(after), pictureEnd(before) - 1) << note;
        const auto now = of(after, host.id);
        ASSERT_EQ(now.size(), 2u) << note;
        EXPECT_LE(now[0].sourceStart, words->words.front().start) << "the first word stays: " << note;
        EXPECT_GE(now[0].sourceStart + now[0].duration * now[0].speed, words->words.back().end)
            << "the last word stays: " << note;
        EXPECT_TRUE(mentions(note, {"kept whole"})) << note;
        for (const Clip& c : after.clips) {
            const Clip* was = clipById(before, c.id);
            ASSERT_TRUE(was) << "no shot is taken out: " << note;
            EXPECT_EQ(c.grade, was->grade) << "no look: " << note;
            EXPECT_EQ(c.gainDB, was->gainDB) << "no level: " << note;
            EXPECT_EQ(c.speed, was->speed) << note;
            EXPECT_EQ(c.transitionIn.has_value(), was->transitionIn.has_value()) << note;
        }
        model.history().undo();
        processEvents();
        ASSERT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
    // What is said of the talking ("but dont cut her off mid sentence", "let her finish") is how
    // the trim is made, never an ask named back.
    for (const char* request : {"cut the announcer shot shorter", "make the announcer clip shorter please",
                                "trim the announcer a bit but dont cut her off mid sentence",
                                "shorten the announcer but let her finish"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        const auto now = of(model.project(), host.id);
        ASSERT_EQ(now.size(), 2u) << note;
        EXPECT_LT(now[0].duration, 9 - 0.5) << "shorter: " << note;
        EXPECT_GE(now[0].duration, 9 * 0.75 - 3) << "near the usual step: " << note;
        EXPECT_FALSE(inside(now[0].sourceStart + now[0].duration)) << "ends between sentences: " << note;
        EXPECT_FALSE(mentions(note, {"middle of a sentence", "can't", "cut her off", "let her finish"})) << note;
        model.history().undo();
        processEvents();
        ASSERT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
    // The shot said not to be cut stays as it is; the others are cut shorter.
    for (const char* request : {"make it shorter but not the announcer", "make it shorter, dont trim the announcer"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        const Project after = model.project();
        const auto kept = of(after, host.id), was = of(before, host.id);
        ASSERT_EQ(kept.size(), was.size()) << note;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].duration, was[i].duration) << note;
            EXPECT_EQ(kept[i].sourceStart, was[i].sourceStart) << note;
        }
        EXPECT_LT(of(after, asset(model, "grotto.mp4").id).at(0).duration, 6 - 0.5) << note;
        EXPECT_FALSE(mentions(note, {"can't"})) << note;
        model.history().undo();
        processEvents();
        ASSERT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// Water dripping is no one talking: captions land only over the host and the note counts the
// captions the project shows; the shot "with someone talking" is the host; and every count a
// note gives is the count of what the project now holds.
TEST_F(HeardShots, ANoteCountsWhatTheProjectHoldsAndDripsAreNoVoice) {
    EditorModel& model = open({{"host.mp4", 9}, {"grotto.mp4", 6}, {"shore.mp4", 4}, {"lantern.png", 3}});
    const MediaAsset host = asset(model, "host.mp4"), grotto = asset(model, "grotto.mp4");
    ASSERT_TRUE(heard(model, host));
    ASSERT_TRUE(heard(model, grotto));
    const auto count = [](const std::string& note, const char* noun) -> std::optional<int> {
        const std::regex said("(\\d+) " + std::string(noun) + "s?\\b");
        std::smatch m;
        if (!std::regex_search(note, m, said)) return std::nullopt;
        return std::stoi(m[1]);
    };
    struct Row {
        const char* request;
        std::function<void(const Project& before, const Project& after, const std::string& note)> check;
    };
    const std::vector<Row> rows{
        {"add captions",
         [&](const Project&, const Project&, const std::string& note) {
             const auto blocks = model.captionBlocks();
             ASSERT_FALSE(blocks.empty()) << note;
             for (const CaptionBlock& b : blocks) EXPECT_EQ(b.assetID, host.id) << "only the host talks: " << note;
             EXPECT_EQ(count(note, "caption"), int(blocks.size())) << note;
         }},
        {"turn up the clip with someone talking",
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID == host.id && c.kind == ClipKind::audio) {
                     EXPECT_GT(now->gainDB, c.gainDB) << note;
                 } else {
                     EXPECT_EQ(*now, c) << "only the host: " << note;
                 }
             }
         }},
        {"add a crossfade between every clip",
         [&](const Project&, const Project& after, const std::string& note) {
             int cuts = 0;
             for (const Clip& c : pictures(after)) cuts += c.transitionIn.has_value();
             EXPECT_EQ(count(note, "cut"), cuts) << note;
         }},
        {"make it 15 seconds long",
         [&](const Project& before, const Project& after, const std::string& note) {
             int changed = 0;
             for (const Clip& c : pictures(before))
                 for (const Clip& n : pictures(after))
                     if (n.id == c.id && std::abs(n.duration - c.duration) > 1e-6) ++changed;
             ASSERT_GE(changed, 1) << note;
             if (const auto said = count(note, "shot")) { EXPECT_EQ(*said, changed) << note; }
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << note;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        row.check(before, model.project(), note);
        if (!(model.project() == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// Two talking shots made here, one whose sound already peaks near full level (a judge at about
// -3 dBFS) and one well below it (a crowd at about -20 dBFS): a raise asked of the loud one is
// held to what its peaks can take and the note says so; one asked of the quiet one is made as
// asked; a clip already at the edge keeps its level and says why.
class LoudShots : public WindowPopoverFixture {
protected:
    LoudShots() { LocalMagic::setRoutesForTesting(std::nullopt); }
    static QStringList files() {
        MediaFixtures& m = MediaFixtures::shared();
        const QStringList video = MediaFixtures::h264Video(), sound = MediaFixtures::aacSound();
        return {m.make("judge-scores.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=6",
                                                       "-f", "lavfi", "-i", "aevalsrc='0.95*sin(2*PI*330*t)':d=6:s=44100"} +
                                               video + sound),
                m.make("crowd-cheering.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6",
                                                         "-f", "lavfi", "-i", "aevalsrc='0.1*sin(2*PI*500*t)':d=6:s=44100"} +
                                                 video + sound)};
    }
};

TEST_F(LoudShots, ARaiseIsHeldToWhatTheClipsPeaksCanTake) {
    const QStringList made = files();
    for (const QString& f : made) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, made);
    const MediaAsset judge = asset(model, "judge-scores.mp4"), crowd = asset(model, "crowd-cheering.mp4");
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, crowd, placeShot(p, judge, 0, 6), 6);
    });
    MediaStore& media = model.library().media();
    ASSERT_TRUE(runUntil([&] { return media.waveformOf(judge.id) && media.waveformOf(crowd.id); }, 60)) << "waveforms";
    const auto soundOf = [](const Project& p, const Uuid& file) -> const Clip* {
        for (const Clip& c : p.clips)
            if (c.assetID == file && c.kind == ClipKind::audio) return &c;
        return nullptr;
    };
    ASSERT_TRUE(soundOf(model.project(), judge.id) && soundOf(model.project(), crowd.id));
    const auto judgePeak = AudioLevels::peakDB(*soundOf(model.project(), judge.id), media);
    const auto crowdPeak = AudioLevels::peakDB(*soundOf(model.project(), crowd.id), media);
    ASSERT_TRUE(judgePeak && crowdPeak);
    ASSERT_GT(*judgePeak, -4.0);
    ASSERT_LT(*crowdPeak, -15.0);
    struct Row {
        const char* request;
        const MediaAsset* raised;
        double asked;  // the raise asked; a held one is less and said so
        bool held;
    };
    for (const Row& row : std::vector<Row>{
             {"I can barely hear the judge, make her louder", &judge, 6, true},
             {"turn the judge clip up 10 dB", &judge, 10, true},
             {"make the crowd cheering a lot louder", &crowd, 10, false},
             {"turn up the crowd by 6 dB", &crowd, 6, false},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Clip* now = soundOf(model.project(), row.raised->id);
        ASSERT_TRUE(now) << note;
        const double peak = row.raised == &judge ? *judgePeak : *crowdPeak;
        const Uuid other = row.raised == &judge ? crowd.id : judge.id;
        EXPECT_EQ(*soundOf(model.project(), other), *soundOf(before, other)) << "the other is as it was: " << note;
        if (row.held) {
            EXPECT_GT(now->gainDB, 0.4) << note;
            EXPECT_LT(now->gainDB, row.asked - 1) << note;
            EXPECT_LE(now->gainDB + peak, -0.9) << "its peaks stay short of full level: " << note;
            EXPECT_TRUE(mentions(note, {"without distorting"})) << note;
            char given[32];
            std::snprintf(given, sizeof given, "up %g dB", now->gainDB);
            EXPECT_NE(note.find(given), std::string::npos) << "the note gives the raise made: " << note;
            // The amount asked is named only when the request gave one.
            char asked[32];
            std::snprintf(asked, sizeof asked, "%g dB was asked", row.asked);
            EXPECT_EQ(note.find(asked) != std::string::npos, std::string(row.request).find(" dB") != std::string::npos)
                << "no amount put in the user's mouth: " << note;
        } else {
            EXPECT_NEAR(now->gainDB, row.asked, 0.05) << note;
            EXPECT_FALSE(mentions(note, {"distort"})) << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
    // Both raised and both held, each by its own peaks: the note gives each the raise it got.
    {
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, "turn the judge and the crowd up 24 dB");
        const Clip* judged = soundOf(model.project(), judge.id);
        const Clip* cheered = soundOf(model.project(), crowd.id);
        ASSERT_TRUE(judged && cheered) << note;
        ASSERT_GT(cheered->gainDB, judged->gainDB + 1) << note;
        ASSERT_LT(cheered->gainDB, 24 - 1) << "the crowd held too: " << note;
        for (const Clip* c : {judged, cheered}) {
            char given[32];
            std::snprintf(given, sizeof given, "%g dB", c->gainDB);
            EXPECT_NE(note.find(given), std::string::npos) << "each clip's own raise: " << note;
        }
        EXPECT_TRUE(mentions(note, {"without distorting"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
    // Already as loud as it goes: nothing changes, and the note says why.
    const double edge = std::floor((-1 - *judgePeak) * 2) / 2;
    model.mutate([&](Project& p) {
        std::vector<Clip> clips(p.clips.begin(), p.clips.end());
        for (Clip& c : clips)
            if (c.assetID == judge.id && c.kind == ClipKind::audio) c.gainDB = edge;
        p.clips = clips;
    });
    const Project before = model.project();
    const std::string note = ask(model, "make the judge louder");
    EXPECT_EQ(model.project().clips, before.clips) << note;
    EXPECT_TRUE(mentions(note, {"without distorting"})) << note;
}

// Shots taken out with "the rest" would leave nothing: nothing moves and the note asks which
// others go. Closing the gap beside a removal takes out only the shot named, the rest moving up,
// and the note says nothing was left undone. A shot the edit is to start with moves to the start
// and no shot is lost.
TEST_F(LocalAsksEndToEnd, TheRestBesideARemovalIsAskedBackAndAGapClosedIsTheRemovals) {
    const QStringList files = editFiles();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    EditorModel& model = openEdit(files);
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    const auto order = [](const Project& p) {
        std::vector<Clip> shots = pictures(p);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Uuid> out;
        for (const Clip& c : shots) out.push_back(*c.assetID);
        return out;
    };
    const auto undoIfChanged = [&](const Project& before) {
        if (!(model.project() == before)) {
            model.history().undo();
            processEvents();
        }
        ASSERT_EQ(model.project().clips, before.clips);
    };
    for (const char* request : {"take out the beach and the rest", "delete the city, and everything else"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, before.clips) << note;
        EXPECT_TRUE(mentions(note, {"which others should go?", "left your video as it was"})) << note;
    }
    for (const char* request : {"take out the beach and close the gap", "remove the beach, no gaps please",
                                "take out the beach and leave the rest as it is"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        std::vector<Uuid> expected = order(before);
        expected.erase(std::find(expected.begin(), expected.end(), beach));
        EXPECT_EQ(order(model.project()), expected) << note;
        EXPECT_NEAR(pictureEnd(model.project()), pictureEnd(before) - 4, 1e-6) << "the gap closed: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        undoIfChanged(before);
    }
    {
        const Project before = model.project();
        const std::string note = ask(model, "start the video with the city instead");
        std::vector<Uuid> expected = order(before);
        expected.erase(std::find(expected.begin(), expected.end(), city));
        expected.insert(expected.begin(), city);
        EXPECT_EQ(order(model.project()), expected) << note;
        EXPECT_NEAR(pictureEnd(model.project()), pictureEnd(before), 1e-6) << note;
        undoIfChanged(before);
    }
}

}  // namespace
}  // namespace qf::test
