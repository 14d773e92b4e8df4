/*
 * Checks the prompt text handed to the agent by cutting it at blank lines and comparing
 * paragraphs. The brief has a fixed frame of introduction, request, timeline state and closing
 * steps; a paragraph on what the person pointed at goes in third place when there is something to
 * say. Tests of that paragraph mostly call pointing() directly, with a hand-built timeline and a
 * snapshot of playhead, selection and range. Expected texts are compared word for word, so a
 * change of wording in the prompt has to be repeated here.
 */
#include <gtest/gtest.h>

#include "../model/edit_fixtures.h"
#include "magic/core/magic_times.h"
#include "magic/magic_agent.h"

namespace qf {
namespace {

using testing::Timeline;

QStringList paragraphs(const QString& prompt) { return prompt.split(QStringLiteral("\n\n")); }

// Without a path the asset lands in /loose/, outside the folder that the folder test mentions.
MediaAsset named(const std::string& name, const std::string& path = "") {
    return MediaAsset{.path = path.empty() ? "/loose/" + name : path, .name = name};
}

QString id(const Uuid& u) { return QString::fromStdString(u.toString()); }

TEST(AgentBrief, DefaultRequestsAndTimelineFollowThePictureClips) {
    const QString library = "They didn't ask for anything in particular: make the best short video you can from the "
                            "library, the way a skilled editor would cut it to share.";
    const QString better = "They didn't ask for anything in particular: make the edit on the timeline better, the "
                           "way a skilled editor would.";
    const QString empty = "The timeline is empty: build the video from the library.";

    // The cases below hold references to these projects, so the timelines must stay alive until
    // the loop ends.
    Timeline none;
    Timeline audioOnly;
    audioOnly.audio(audioOnly.a1, 0, 5);
    Timeline pictures;
    pictures.video(pictures.v1, 0, 4);
    // This clip starts at 4 and lasts 6.4 s, so the edit ends at 10.4 and is reported as about 10
    // seconds. The sound clip is not counted, which leaves 2 clips.
    pictures.video(pictures.v1, 4, 6.4);
    pictures.audio(pictures.a1, 0, 3);
    Timeline oneShot;
    oneShot.video(oneShot.v1, 0, 1.2);

    const struct {
        const char* name;
        const Project& project;
        QString request;
        QString second, fourth;
    } cases[] = {
        {"empty timeline", none.p, "", library, empty},
        {"spaces and line feeds are empty", none.p, "  \n \n", library, empty},
        {"audio only counts as empty", audioOnly.p, "", library, empty},
        {"picture clips", pictures.p, "",
         better, "The timeline already has an edit (2 clips, about 10 seconds). Work on that edit: change it to do "
                 "what they asked, and keep what already works. Don't delete it and start again unless they asked "
                 "for something new."},
        {"one short clip is counted in the singular", oneShot.p, "",
         better, "The timeline already has an edit (1 clip, about 1 second). Work on that edit: change it to do "
                 "what they asked, and keep what already works. Don't delete it and start again unless they asked "
                 "for something new."},
        {"typed request trimmed and unescaped", none.p, "  make it \"pop\"\n", "What they asked for: \"make it \"pop\"\"",
         empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MagicPointers pointers{};
        const QStringList parts = paragraphs(MagicAgent::brief(c.request, c.project, &pointers));
        ASSERT_GE(parts.size(), 4);
        EXPECT_TRUE(parts[0].startsWith("You're the editor in Quillframe, the video editor open on this computer."));
        EXPECT_EQ(parts[1], c.second);
        // Counted from the end because projects with clips gain a pointing paragraph at index 2,
        // which moves the timeline paragraph from index 2 to 3.
        EXPECT_EQ(parts[parts.size() - 2], c.fourth);
        EXPECT_TRUE(parts.back().endsWith("Plain words, no lists, no ids."));
        EXPECT_TRUE(parts.back().contains("8. Check a few moments with get_frame and fix what's wrong."));
    }
}

TEST(AgentBrief, PointingParagraphOnlyWithClipsOrMentions) {
    Timeline none;
    const MagicPointers pointers{};
    EXPECT_EQ(paragraphs(MagicAgent::brief("tidy up", none.p, &pointers)).size(), 4);
    EXPECT_FALSE(MagicAgent::pointing(pointers, "tidy up", none.p).has_value());
    // A mention is enough for the paragraph even on an empty timeline, and then the playhead,
    // selection and range lines are left out.
    EXPECT_EQ(MagicAgent::pointing(pointers, "@playhead", none.p),
              "They pointed with @: @playhead means the playhead above. Act on exactly what they pointed at.");

    Timeline t;
    t.video(t.v1, 0, 4);
    const QStringList parts = paragraphs(MagicAgent::brief("tidy up", t.p, &pointers));
    ASSERT_EQ(parts.size(), 5);
    EXPECT_TRUE(parts[2].startsWith("Where they were in the editor when they asked:\n- Playhead: 0.00s, over "));
    EXPECT_TRUE(parts[2].contains("\n- Selected: nothing\n- In/out range: none\n"));
    EXPECT_TRUE(parts[2].endsWith("Otherwise the request is about the whole edit, whatever happens to be selected."));
    EXPECT_EQ(paragraphs(MagicAgent::brief("tidy up", t.p, nullptr)).size(), 4) << "no snapshot, no paragraph";
}

TEST(AgentBrief, PositionLinesDescribeClipsAtTheCutSelectionAndRange) {
    Timeline t;
    const MediaAsset beach = named("Beach.mov");
    t.p.assets.push_back(beach);
    const Uuid first = t.video(t.v1, 0, 12);
    const Uuid second = t.video(t.v1, 12, 3.5);
    const Uuid title = t.add(t.v2, 10, 5, ClipKind::text);
    t.mut(second).assetID = beach.id;
    t.mut(title).text.string = "Hello\nthere";
    t.mut(first).assetID = std::nullopt;

    // The playhead sits on the cut at 12. A clip covers its start but not its end, so the 0–12
    // clip is out and the 12–15.5 clip is in, together with the title at 10–15.
    MagicPointers at{.playhead = 12, .selected = {second, title}, .range = MagicPointers::Range{1, 2.5}};
    const QString text = *MagicAgent::pointing(at, "", t.p);
    const QString beachText = "\"Beach.mov\" on V1 12.00s-15.50s (id " + id(second) + ")";
    const QString titleText = "\"Hello there\" on V2 10.00s-15.00s (id " + id(title) + ")";
    // The playhead line names the title on V2 before the clip on V1, while the selection line
    // below has the reverse order. The line feed in the title's text appears as a space, which
    // keeps the entry on one line.
    EXPECT_TRUE(text.contains("- Playhead: 12.00s, over " + titleText + "; " + beachText + "\n")) << text.toStdString();
    EXPECT_FALSE(text.contains(id(first))) << "the clip ending at the cut is not under the playhead";
    EXPECT_TRUE(text.contains("- Selected: 2 clips: " + beachText + "; " + titleText + "\n"));
    EXPECT_TRUE(text.contains("- In/out range: 1.00s to 2.50s\n"));
}

TEST(AgentBrief, MentionLinesCollapseAndSortByText) {
    Timeline t;
    const MediaAsset intro = named("Intro.mov");
    t.p.assets.push_back(intro);
    const Uuid clip = t.video(t.v1, 0, 4);
    t.mut(clip).assetID = intro.id;
    const MagicPointers nothing{};

    const QString twice = *MagicAgent::pointing(nothing, "@selected @selected", t.p);
    EXPECT_EQ(twice.count("@selected"), 1);
    EXPECT_TRUE(twice.contains("@selected: nothing was selected, so do the best you can from the rest of what they "
                               "said."));

    const QString both = *MagicAgent::pointing(nothing, "@playhead @clip:Intro.mov", t.p);
    const qsizetype clipLine = both.indexOf("@clip:Intro.mov means exactly one clip on the timeline: ");
    const qsizetype playheadLine = both.indexOf("@playhead means the playhead above.");
    ASSERT_GE(clipLine, 0);
    ASSERT_GE(playheadLine, 0);
    // In the request @playhead comes first, yet the @clip line leads, because the lines are sorted
    // by mention text and not by position.
    EXPECT_LT(clipLine, playheadLine);
}

TEST(AgentBrief, TimesSkipThoseInsideTheSpan) {
    Timeline t;
    t.video(t.v1, 0, 20);
    // The span takes both of its times, and the later 0:05 gets no line of its own, as 5 s already
    // lies within 5 s to 10 s.
    const QString text = *MagicAgent::pointing(MagicPointers{}, "between 0:05 and 0:10 trim 0:05", t.p);
    EXPECT_TRUE(text.contains("Times in their request: \"between 0:05 and 0:10\" is 5.00s to 10.00s on the timeline, "
                              "over "))
        << text.toStdString();
    EXPECT_FALSE(text.contains("\"0:05\" is")) << text.toStdString();
}

TEST(AgentBrief, LargeFolderListsSixtyAndCountsTheRest) {
    Timeline t;
    t.p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m/Trips"}};
    for (int i = 0; i < 75; ++i) {
        // The leading zero makes name order equal to the order of adding. The first 60 names are
        // f00 to f59, and 75 − 60 = 15 are left to be counted.
        const std::string name = QString::asprintf("f%02d.mov", i).toStdString();
        t.p.assets.push_back(named(name, "/m/Trips/" + name));
    }
    const auto text = MagicAgent::pointing(MagicPointers{}, "use @folder:Trips", t.p);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains("@folder:Trips means the 75 library files in the Media folder \"Trips\" and the "
                               "folders inside it (list_media gives each file's folder). Directly in \"Trips\": "))
        << text->toStdString();
    EXPECT_TRUE(text->contains("f59.mov (asset_id "));
    EXPECT_FALSE(text->contains("f60.mov"));
    EXPECT_TRUE(text->contains(", and 15 more."));
}

}  // namespace
}  // namespace qf
