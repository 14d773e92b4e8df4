// Every idea of the Local tab's Ideas menu, picked in the popover of the
// shell's offscreen window and run on this computer through the program's
// own request reader, on projects made of the self-test's fixture media: one
// with an edit on the timeline, one with only sound. Each request makes an
// edit that is one undo step and leaves a note; a talking recording under
// the edit is cut only between its words.

#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTextBrowser>
#include <QThread>
#include <gtest/gtest.h>

#include "app/magic_button.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app/toolbar.h"
#include "app/workspace.h"
#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "prompt/popover/ideas_menu.h"
#include "magic/local/road/local_magic.h"
#include "prompt/popover/prompt_box.h"
#include "prompt/popover/note_view.h"
#include "media/media_store.h"
#include "window_popover_fixture.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

using Tab = MagicAgent::Tab;

// The self-test's fixture media, made once into the build folder by its own
// script and kept for later runs.
QString selfTestMedia() {
    static const QString folder = [] {
        const QString root = QString(QF_BUILD_DIR) + "/selftest-media-ideas";
        const QString media = root + "/media";
        if (QFileInfo::exists(media + "/g_speech_long.wav") && QFileInfo::exists(root + "/bars/sdr_bars.mov"))
            return media;
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start("bash", {QString(QF_SOURCE_DIR) + "/tests/fixtures/make-selftest-media.sh", root});
        if (!script.waitForFinished(300000) || script.exitCode() != 0) {
            ADD_FAILURE() << "the fixture media: " << script.readAll().toStdString();
            return QString();
        }
        return media;
    }();
    return folder;
}

class LocalIdeasEndToEnd : public WindowPopoverFixture {
protected:
    LocalIdeasEndToEnd() {
        LocalMagic::setRoutesForTesting(std::nullopt);
        Defaults::shared().set("speechLanguage", "en_US");
        transcripts.languageChanged();
    }


    std::map<QString, MediaAsset> importAndOpen(EditorModel& model, const QStringList& names) {
        QStringList files;
        for (const QString& n : names) files << selfTestMedia() + "/" + n;
        bool done = false;
        model.library().importFiles(files, false, [&](std::vector<MediaAsset>) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }, 60)) << "the import";
        EXPECT_TRUE(runUntil([&] {
            for (const MediaAsset& a : model.project().assets)
                if (model.library().media().isOffline(a)) return false;
            return true;
        }, 60)) << "the media opening";
        std::map<QString, MediaAsset> byName;
        // The library names a file without its extension; the test by its file name.
        for (const MediaAsset& a : model.project().assets)
            byName.emplace(QFileInfo(QString::fromStdString(a.path)).fileName(), a);
        return byName;
    }

    // The clip of `part` of a file from `source` at `start` on a track, with
    // its linked sound on A1 when it has sound and is a movie; the clip's length.
    static double place(Project& p, const MediaAsset& a, double start, const Uuid& track, double part = 1,
                        double source = 0) {
        const bool movie = a.kind == MediaKind::video;
        const std::optional<Uuid> link = movie && a.hasAudio ? std::optional(Uuid::random()) : std::nullopt;
        const double length = std::round(a.duration * part * 30) / 30;
        p.clips.push_back(Clip{.trackID = track, .kind = movie ? ClipKind::video : ClipKind::audio, .assetID = a.id,
                               .start = start, .duration = length, .sourceStart = source, .linkID = link});
        if (link)
            p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = a.id,
                                   .start = start, .duration = length, .sourceStart = source, .linkID = link});
        return length;
    }

    // Runs every idea, each from the same project, and undoes its edit.
    void runEveryIdea(EditorModel& model, bool hasEdit, const QString& label) {
        std::vector<std::pair<Idea, bool>> ideas;  // the idea, listed in the menu
        for (const IdeaSection& s : LocalIdeas::sections(hasEdit))
            for (const Idea& i : s.ideas) ideas.emplace_back(i, true);
        // The sections outlive the loop: the ideas are read from them.
        const std::vector<IdeaSection> withEdit = LocalIdeas::sections(true);
        if (!hasEdit)
            for (const Idea& i : withEdit.front().ideas) ideas.emplace_back(i, false);
        const Project before = model.project();
        int n = 0;
        for (const auto& [idea, listed] : ideas) {
            SCOPED_TRACE(label.toStdString() + ": " + idea.name.toStdString());
            const std::size_t steps = model.history().undoStack().size();
            const std::size_t alerts = presenter.alerts.size();
            askIdea(idea, listed);
            ASSERT_TRUE(runUntil([&] { return noteView() != nullptr || presenter.alerts.size() > alerts; }, 180))
                << "the run ends in a note";
            ASSERT_EQ(presenter.alerts.size(), alerts)
                << "an alert: " << presenter.alerts.back().text.toStdString();
            const auto note = MagicAgent::shared().note();
            ASSERT_TRUE(note);
            EXPECT_TRUE(note->changed) << note->text.toStdString();
            EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note->text.toStdString();
            EXPECT_FALSE(model.project() == before);
            picture(*button().popover(), QString("local_idea_%1_%2").arg(label).arg(++n));
            if (model.history().undoStack().size() == steps + 1) {
                click(noteView()->undoButton());
                processEvents();
            }
            EXPECT_EQ(model.project().clips, before.clips) << "Undo takes the whole edit back";
            runUntil([] { return !MagicState::shared().busy() && !MagicShow::current(); }, 10);
        }
    }

};

TEST_F(LocalIdeasEndToEnd, EveryIdeaMakesOneUndoStepOnAnEditAndOnSoundAlone) {
    ASSERT_FALSE(selfTestMedia().isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    auto media = importAndOpen(model, {"a_main.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4", "b_tone.wav",
                                       "f_speech.wav"});
    ASSERT_EQ(media.size(), 6u);
    const std::optional<Transcript> speech = heard(model, media.at("f_speech.wav"));
    ASSERT_TRUE(speech && speech->words.size() > 5) << "the speech file is heard";

    // The edit: the middles of four movies on V1 with their sound, so there
    // is more of each to take; the talking recording and the tone after it
    // under them.
    model.mutate([&](Project& p) {
        double at = 0;
        for (const char* name : {"a_main.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4"})
            at += place(p, media.at(name), at, p.videoTracks[0].id, 0.6, 0.2 * media.at(name).duration);
        place(p, media.at("f_speech.wav"), 0, p.audioTracks[1].id);
        place(p, media.at("b_tone.wav"), media.at("f_speech.wav").duration, p.audioTracks[1].id);
    });
    runEveryIdea(model, true, "edit");

    // Tightened, the edit is shorter than the talking recording under it,
    // which then ends in a pause between its words.
    askIdea({QStringLiteral("Tighten it"), {}, QStringLiteral("Make it shorter and faster.")}, true);
    ASSERT_TRUE(runUntil([&] { return noteView() != nullptr; }, 180));
    const MediaAsset& voice = media.at("f_speech.wav");
    for (const Clip& c : model.project().clips) {
        if (c.assetID != voice.id) continue;
        for (double t : {c.sourceStart, c.sourceStart + c.duration * c.speed})
            for (const Transcript::Word& w : speech->words)
                EXPECT_FALSE(w.start + 1.0 / 60 < t && t < w.end - 1.0 / 60)
                    << "the recording is cut at " << t << " inside \"" << w.text << "\" (" << w.start << "-" << w.end
                    << ")";
    }
    click(noteView()->undoButton());

    // No edit: only the sound on the timeline.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        place(p, media.at("f_speech.wav"), 0, p.audioTracks[0].id);
        place(p, media.at("b_tone.wav"), 0, p.audioTracks[1].id);
    });
    runEveryIdea(model, false, "sound");
}

}  // namespace
}  // namespace qf::test
