// A fresh project, nothing heard in it yet, whose edit opens on a clip of
// someone talking (made with espeak-ng, its sentences a pause apart) before
// a clip of surf-like noise and one of a tone. A request to shorten the edit
// hears where the voice is from the sound before it plans, without waiting
// for recognition, and cuts the talking clip only between the words the
// recogniser hears of it afterwards; one undo takes the change back.


#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "media/media_store.h"
#include "magic/local/road/local_magic.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class TalkTrimsEndToEnd : public WindowPopoverFixture {
protected:
    TalkTrimsEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // Talking, surf and a tone, made once per build folder.
    static QStringList media() {
        MediaFixtures& m = MediaFixtures::shared();
        const QStringList video = MediaFixtures::h264Video();
        const QStringList sound = MediaFixtures::aacSound();
        const QString said = m.folder() + "/interview_said.wav";
        if (!QFileInfo::exists(said)) {
            QProcess espeak;
            espeak.start("espeak-ng",
                         {"-m", "-s", "150", "-w", said,
                          "<speak>thank you all for coming out here this morning. <break time=\"1500ms\"/> we built "
                          "the first boat in my father's garden. <break time=\"1500ms\"/> next year we hope to sail "
                          "it around the whole island.</speak>"});
            espeak.waitForFinished(60000);
        }
        return {m.make("interview.mp4",
                       QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=30", "-i", said, "-af",
                                   "apad=pad_dur=1"} +
                           video + sound),
                m.make("surf.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8", "-f",
                                               "lavfi", "-i", "anoisesrc=color=brown:amplitude=0.3:duration=8"} +
                                       video + sound),
                m.make("hum.mp4", QStringList{"-f", "lavfi", "-i", "smptebars=size=320x180:rate=30:duration=8", "-f",
                                              "lavfi", "-i", "sine=frequency=330:duration=8,volume=0.05"} +
                                      video + sound)};
    }

    // Each file whole on V1, one after another, its sound linked on A1.
    static void makeEdit(EditorModel& model) {
        model.mutate([](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = 0;
            for (const MediaAsset& a : std::vector<MediaAsset>(p.assets.begin(), p.assets.end())) {
                const Uuid link = Uuid::random();
                p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                       .start = at, .duration = a.duration, .linkID = link});
                p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                                       .start = at, .duration = a.duration, .linkID = link});
                at += a.duration;
            }
        });
    }

};

double pictureEnd(const Project& p) {
    double end = 0;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::image) end = std::max(end, c.end());
    return end;
}

TEST_F(TalkTrimsEndToEnd, ShorteningListensFirstAndCutsOnlyBetweenWords) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    const QStringList files = media();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    ASSERT_EQ(model.project().assets.size(), 3u);
    const MediaAsset talk = model.project().assets[0];
    ASSERT_EQ(talk.name, "interview");
    const auto sound = model.library().media().soundURL(talk.id);
    ASSERT_TRUE(sound);
    ASSERT_NE(model.transcripts().state(*sound), Transcripts::State::ready) << "nothing heard before the request";

    // The first request finds nothing recognised yet, the second what was heard since.
    for (const char* request : {"make it shorter", "tighten it"}) {
        SCOPED_TRACE(request);
        makeEdit(model);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();

        // The words come afterwards, the talking clip queued ahead of the rest.
        std::optional<Transcript> heard;
        bool answered = false;
        model.transcripts().ready(*sound, 180, &model, [&](std::optional<Transcript> t) {
            heard = std::move(t);
            answered = true;
        });
        ASSERT_TRUE(runUntil([&] { return answered; }, 200)) << "the talking clip is heard";
        ASSERT_TRUE(heard && heard->words.size() >= 10) << "the talking clip is heard";
        EXPECT_LT(pictureEnd(after), pictureEnd(before) - 1) << note;
        EXPECT_EQ(note.find("inside a word"), std::string::npos) << note;

        // Every end of the talking clip's pieces lies between words.
        int pieces = 0;
        for (const Clip& c : after.clips) {
            if (c.assetID != talk.id) continue;
            ++pieces;
            for (const double cut : {c.sourceStart, c.sourceStart + c.sourceLength()})
                for (const Transcript::Word& w : heard->words)
                    EXPECT_FALSE(cut > w.start + 0.01 && cut < w.end - 0.01)
                        << (c.kind == ClipKind::audio ? "sound" : "picture") << " cut at " << cut << " inside \"" << w.text << "\" (" << w.start << "–" << w.end
                        << "): " << note;
        }
        EXPECT_GE(pieces, 2) << "the talking shot is kept: " << note;

        ASSERT_EQ(model.history().undoStack().size(), steps + 1) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

}  // namespace
}  // namespace qf::test
