// The inspector's writes through the editor model: the add-effect menu, the
// section menus (copy, paste, reset, remove), the effect sections' eyes, the
// Playback edits, and the rule that a clip on a locked track is never changed.

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "inspector_fixture.h"

namespace qf::test {
namespace {

using inspector::AddEffectMenu;
using inspector::EffectSection;

QStringList entryTitles(const AddEffectMenu& m) {
    QStringList out;
    for (const auto& e : inspector::menuEntries(m)) out << (e.separator ? "—" : e.title);
    return out;
}

const EffectSection* find(const std::vector<EffectSection>& sections, const QString& title) {
    for (const auto& s : sections)
        if (s.title == title) return &s;
    return nullptr;
}

class InspectorEditsTest : public InspectorFixture {};

TEST_F(InspectorEditsTest, AddEffectItemsFollowTheTargets) {
    // One video alone: Mask, Smart Mask and Green Screen; no sound effect.
    EXPECT_EQ(entryTitles(edits->addEffectMenu({video}, {}, EditorPage::cut)),
              (QStringList{"Mask", "Smart Mask (Follows a Subject)", "Green Screen"}));
    // With its sound: Voice Isolation too, changing only the sound.
    auto menu = edits->addEffectMenu({video}, {sound}, EditorPage::cut);
    ASSERT_TRUE(menu.voiceIsolation);
    menu.voiceIsolation();
    EXPECT_TRUE(clip(sound).voiceIsolation);
    EXPECT_FALSE(clip(video).voiceIsolation);
    EXPECT_EQ(clip(sound).voiceIsolation->amount, 100);
    // A solid: Mask only.
    EXPECT_EQ(entryTitles(edits->addEffectMenu({solid}, {}, EditorPage::cut)), (QStringList{"Mask"}));
    // Two videos, one masked: Mask adds to the other only; no Smart Mask.
    change(video, [](Clip& c) { c.mask = ClipMask{.width = 0.3}; });
    menu = edits->addEffectMenu({clip(video), video2}, {}, EditorPage::cut);
    EXPECT_FALSE(menu.smartMask);
    ASSERT_TRUE(menu.mask);
    menu.mask();
    EXPECT_EQ(clip(video).mask->width, 0.3);
    EXPECT_EQ(clip(video2).mask, ClipMask{});
    // A mask that follows a subject: neither Mask nor Smart Mask.
    change(video, [](Clip& c) { c.mask->subject = SubjectPick(0.5, 0.5, 1); });
    menu = edits->addEffectMenu({clip(video)}, {}, EditorPage::cut);
    EXPECT_FALSE(menu.mask);
    EXPECT_FALSE(menu.smartMask);
}

TEST_F(InspectorEditsTest, AddingHueSaturationResetsTheRangeOpensAndRevealsItsSection) {
    QString revealed;
    edits->onReveal = [&](const QString& t) { revealed = t; };
    edits->hueRange = HueSaturation::Range::blues;
    edits->setCollapsed("Hue/Saturation", true);
    auto menu = edits->addEffectMenu({image}, {}, EditorPage::color);
    EXPECT_FALSE(menu.mask);
    ASSERT_TRUE(menu.hueSaturation);
    const auto before = steps();
    menu.hueSaturation();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(edits->hueRange, HueSaturation::Range::master);
    EXPECT_FALSE(edits->collapsed("Hue/Saturation", true));
    EXPECT_EQ(revealed, "Hue/Saturation");
    EXPECT_EQ(clip(image).hueSaturation, inspector::newHueSaturation());
}

TEST_F(InspectorEditsTest, PastesAndTheirMultiClipRule) {
    change(image, [](Clip& c) { c.levels = LevelsAdjust{.black = 10}; });
    model->state().setSectionCopies({{"Levels", clip(image)}});
    // One photo that already has Levels: no Paste Levels, only Hue/Saturation offered.
    auto menu = edits->addEffectMenu({clip(image)}, {}, EditorPage::color);
    EXPECT_EQ(entryTitles(menu), (QStringList{"Hue/Saturation"}));
    // Two videos that both have Levels: offered, overwrites both.
    change(video, [](Clip& c) { c.levels = LevelsAdjust{.black = 50}; });
    change(video2, [](Clip& c) { c.levels = LevelsAdjust{.white = 200}; });
    menu = edits->addEffectMenu({clip(video), clip(video2)}, {}, EditorPage::color);
    ASSERT_EQ(menu.pastes.size(), 1u);
    EXPECT_EQ(menu.pastes[0].first, "Paste Levels");
    menu.pastes[0].second();
    EXPECT_EQ(clip(video).levels->black, 10);
    EXPECT_EQ(clip(video2).levels->black, 10);
    EXPECT_EQ(clip(video2).levels->white, 255);

    // Paste Grade with no hue/saturation removes the target's; an empty copy offers nothing.
    change(video2, [](Clip& c) { c.hueSaturation = inspector::newHueSaturation(); });
    EditorState::GradeCopy copy;
    copy.color = gradeOf(1);
    model->state().setCopiedGrade(copy);
    menu = edits->addEffectMenu({clip(video), clip(video2)}, {}, EditorPage::color);
    ASSERT_FALSE(menu.pastes.empty());
    EXPECT_EQ(menu.pastes[0].first, "Paste Grade");
    menu.pastes[0].second();
    EXPECT_EQ(clip(video2).grade->exposure, 1);
    EXPECT_FALSE(clip(video2).hueSaturation);
    EXPECT_FALSE(clip(video2).levels);
    model->state().setCopiedGrade(EditorState::GradeCopy{});
    menu = edits->addEffectMenu({video}, {}, EditorPage::color);
    for (const auto& [title, action] : menu.pastes) EXPECT_NE(title, "Paste Grade");
}

TEST_F(InspectorEditsTest, VoiceIsolationPasteCountsSoundClips) {
    // Two sound clips that both carry isolation, with one picture: the paste is
    // offered because there are two sound targets.
    Clip sound2 = sound;
    sound2.id = Uuid::random();
    sound2.linkID.reset();
    sound2.start = 10;
    Project p = model->project();
    p.clips.push_back(sound2);
    EditorModelTestAccess::assign(*model, p);
    change(sound, [](Clip& c) { c.voiceIsolation = VoiceIsolation{.amount = 30}; });
    change(sound2, [](Clip& c) { c.voiceIsolation = VoiceIsolation{.amount = 80}; });
    model->state().setSectionCopies({{"Voice Isolation", clip(sound)}});
    auto menu = edits->addEffectMenu({video}, {clip(sound), clip(sound2)}, EditorPage::cut);
    ASSERT_EQ(menu.pastes.size(), 1u);
    EXPECT_EQ(menu.pastes[0].first, "Paste Voice Isolation");
    menu.pastes[0].second();
    EXPECT_EQ(clip(sound2).voiceIsolation->amount, 30);
    // Two pictures and one sound clip that already has it: nothing to paste.
    menu = edits->addEffectMenu({video, video2}, {clip(sound)}, EditorPage::cut);
    EXPECT_TRUE(menu.pastes.empty());
}

TEST_F(InspectorEditsTest, LockedClipsAreNeverChanged) {
    change(video, [](Clip& c) { c.mask = ClipMask{}; });
    change(video2, [](Clip& c) { c.mask = ClipMask{.feather = 5}; });
    lockTrackOf(video);  // V1: every picture of the fixture
    auto menu = edits->addEffectMenu({clip(video)}, {}, EditorPage::cut);
    EXPECT_FALSE(menu.shown());

    const auto sections = edits->effectSections({clip(video), clip(video2)}, EditorPage::cut);
    const EffectSection* mask = find(sections, "Mask");
    ASSERT_TRUE(mask);
    model->state().setSectionCopies({{"Mask", clip(video2)}});
    const auto again = edits->effectSections({clip(video), clip(video2)}, EditorPage::cut);
    EXPECT_FALSE(find(again, "Mask")->menu.paste);  // every carrier locked
    const Project before = model->project();
    mask->eye();
    if (mask->menu.reset) mask->menu.reset();
    mask->menu.remove();
    edits->liveEffect(mask->ids, [](Clip& c) { c.mask->corners = 50; });
    edits->commit();
    EXPECT_EQ(model->project(), before);
    EXPECT_TRUE(clip(video).mask);
}

TEST_F(InspectorEditsTest, EffectSectionsEyeResetRemoveAndCopy) {
    change(video, [](Clip& c) { c.greenScreen = ChromaKey{.on = true, .blue = true, .threshold = 40, .feather = 10}; });
    change(video2, [](Clip& c) { c.greenScreen = ChromaKey{.on = false, .threshold = 70, .feather = 10}; });
    auto sections = edits->effectSections({clip(video), clip(video2), image}, EditorPage::cut);
    ASSERT_EQ(sections.size(), 1u);  // no mask, no shadow: only the key
    const EffectSection& key = sections[0];
    EXPECT_EQ(key.title, "Green Screen");
    EXPECT_EQ(key.carriers.size(), 2u);
    EXPECT_FALSE(key.menu.copy);  // two carriers
    ASSERT_TRUE(key.menu.reset);  // blue
    key.eye();  // each flips its own
    EXPECT_FALSE(clip(video).greenScreen->on);
    EXPECT_TRUE(clip(video2).greenScreen->on);
    const auto before = steps();
    key.menu.reset();  // takes first's `on` as it was when built
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video).greenScreen, (ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}));
    EXPECT_EQ(clip(video2).greenScreen, (ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}));
    EXPECT_FALSE(clip(image).greenScreen);
    key.menu.remove();
    EXPECT_FALSE(clip(video).greenScreen);
    EXPECT_FALSE(clip(video2).greenScreen);
    model->history().undo();
    EXPECT_TRUE(clip(video).greenScreen);
    EXPECT_TRUE(clip(video2).greenScreen);

    // The colour page shows only its own two; drop shadows never offer Reset.
    change(video, [](Clip& c) {
        c.dropShadow = TextShadow{.opacity = 0.6};
        c.levels = LevelsAdjust{};
    });
    EXPECT_EQ(edits->effectSections({clip(video)}, EditorPage::color).size(), 1u);
    auto cut = edits->effectSections({clip(video)}, EditorPage::cut);
    const EffectSection* shadow = find(cut, "Drop Shadow");
    ASSERT_TRUE(shadow);
    EXPECT_FALSE(shadow->menu.resettable);
    ASSERT_TRUE(shadow->menu.copy);
    shadow->menu.copy();
    EXPECT_TRUE(model->state().sectionCopies().contains("Drop Shadow"));
}

TEST_F(InspectorEditsTest, DroppingASubjectStopsItsAnalysis) {
    const SubjectPick pick(0.4, 0.5, 1);
    change(video, [&](Clip& c) { c.mask = ClipMask{.subject = pick}; });
    // A running analysis shows as progress under its pick's id.
    model->state().setSubjectProgress({{pick.id, 0.5}});
    auto mask = *find(edits->effectSections({clip(video)}, EditorPage::cut), "Mask");
    ASSERT_TRUE(mask.menu.reset);
    mask.menu.reset();
    EXPECT_FALSE(clip(video).mask->subject);
    EXPECT_FALSE(model->state().subjectProgress().contains(pick.id));

    const SubjectPick second(0.2, 0.2, 0);
    change(video, [&](Clip& c) { c.mask = ClipMask{.subject = second}; });
    model->state().setSubjectProgress({{second.id, 0.1}});
    mask = *find(edits->effectSections({clip(video)}, EditorPage::cut), "Mask");
    mask.menu.remove();
    EXPECT_FALSE(clip(video).mask);
    EXPECT_FALSE(model->state().subjectProgress().contains(second.id));
}

TEST_F(InspectorEditsTest, SectionMenusCopyPasteResetPerSection) {
    // Transform: copy from one clip, paste into two in one step, undo restores both.
    change(video, [](Clip& c) { c.transform = ClipTransform{.scale = 0.5}; });
    auto menu = edits->transformMenu({clip(video)});
    ASSERT_TRUE(menu.copy);
    menu.copy();
    menu = edits->transformMenu({video2, image});
    EXPECT_FALSE(menu.copy);
    EXPECT_FALSE(menu.reset);
    ASSERT_TRUE(menu.paste);
    const auto before = steps();
    menu.paste();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(clip(video2).transform->scale, 0.5);
    EXPECT_EQ(clip(image).transform->scale, 0.5);
    model->history().undo();
    EXPECT_FALSE(clip(video2).transform);
    EXPECT_FALSE(clip(image).transform);
    menu = edits->transformMenu({clip(video)});
    ASSERT_TRUE(menu.reset);
    menu.reset();
    EXPECT_FALSE(clip(video).transform);

    // A title's position is kept apart from picture transforms.
    change(title, [](Clip& c) { c.text.y = 0.8; });
    edits->titlePositionMenu(clip(title)).copy();
    EXPECT_TRUE(model->state().sectionCopies().contains("Title position"));
    EXPECT_EQ(model->state().sectionCopies().at("Transform").id, video.id);
    edits->titlePositionMenu(clip(title)).reset();
    EXPECT_EQ(clip(title).text.y, 0.5);

    // Fades: "Video fade" copies stay apart from "Audio fade"; the pasted fades fit the clip.
    change(video, [](Clip& c) {
        c.fadeIn = 2;
        c.fadeOut = 1.5;
    });
    edits->fadeMenu("Video fade", {clip(video)}).copy();
    EXPECT_FALSE(edits->fadeMenu("Audio fade", {sound}).paste);
    change(image, [](Clip& c) { c.duration = 3; });
    edits->fadeMenu("Video fade", {clip(image)}).paste();
    EXPECT_EQ(clip(image).fadeIn, 2);
    EXPECT_EQ(clip(image).fadeOut, 1);
    edits->fadeMenu("Video fade", {clip(image)}).reset();
    EXPECT_EQ(clip(image).fadeIn, 0);

    // Text: paste takes font, weight, size and colour, keeps the words and place.
    Clip other = title;
    other.text = TextStyle{.string = "Source", .fontName = "Courier", .bold = false, .size = 60,
                           .color = RGBA{1, 0, 0, 1}, .x = 0.1};
    model->state().setSectionCopies({{"Text", other}});
    edits->textMenu(clip(title)).paste();
    EXPECT_EQ(clip(title).text.fontName, "Courier");
    EXPECT_EQ(clip(title).text.size, 60);
    EXPECT_EQ(clip(title).text.string, "Hello\nworld");
    EXPECT_EQ(clip(title).text.x, 0.5);

    // Solid: copy and paste of the fill; no Reset.
    auto solidMenu = edits->solidMenu(solid);
    EXPECT_FALSE(solidMenu.resettable);

    // Voice isolation: Reset only off 100, Remove always.
    change(sound, [](Clip& c) { c.voiceIsolation = VoiceIsolation{.on = false, .amount = 40}; });
    auto voice = edits->voiceIsolationSection({clip(sound)});
    ASSERT_TRUE(voice && voice->menu.reset && voice->menu.remove);
    voice->menu.reset();
    EXPECT_EQ(clip(sound).voiceIsolation, (VoiceIsolation{.on = false, .amount = 100}));
    EXPECT_FALSE(edits->voiceIsolationSection({clip(sound)})->menu.reset);
}

TEST_F(InspectorEditsTest, ColorSectionEyeResetAndPaste) {
    change(video, [](Clip& c) { c.grade = gradeOf(1, 0, true); });
    change(video2, [](Clip& c) { c.grade = gradeOf(0, 0.2); });
    auto color = edits->colorSection({clip(video), clip(video2), image});
    EXPECT_FALSE(color.on);
    EXPECT_FALSE(color.menu.copy);
    color.eye();  // one was off: all on
    EXPECT_FALSE(clip(video).grade->off);
    EXPECT_FALSE(clip(video2).grade->off);
    EXPECT_FALSE(clip(image).grade);
    change(video, [](Clip& c) { c.grade->off = true; });
    color = edits->colorSection({clip(video)});
    ASSERT_TRUE(color.menu.reset);
    color.menu.reset();
    EXPECT_EQ(clip(video).grade, ColorGrade{});
    EXPECT_FALSE(edits->colorSection({clip(image)}).menu.reset);
    // Nothing to paste when the copy's grade equals the first target's.
    edits->colorSection({clip(video2)}).menu.copy();
    EXPECT_FALSE(edits->colorSection({clip(video2)}).menu.paste);
    auto paste = edits->colorSection({clip(image)}).menu.paste;
    ASSERT_TRUE(paste);
    paste();
    EXPECT_EQ(clip(image).grade, clip(video2).grade);
}

TEST_F(InspectorEditsTest, PlaybackSpeedVolumeAndRamp) {
    // A drag of Speed: one undo step for the clip and its linked sound.
    const auto before = steps();
    edits->beginSpeed();
    for (double percent : {150.0, 180.0, 200.0}) edits->speedChanged(percent, {video.id});
    edits->endSpeed();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(video).speed, 2);
    EXPECT_DOUBLE_EQ(clip(sound).speed, 2);
    EXPECT_NEAR(clip(video).duration, 2, 1e-9);
    model->history().undo();
    EXPECT_DOUBLE_EQ(clip(video).speed, 1);
    EXPECT_DOUBLE_EQ(clip(video).duration, 4);

    // Volume: only the sound clips, rounded to 0.1 dB.
    edits->setVolume({sound}, -3.04);
    edits->commit();
    EXPECT_DOUBLE_EQ(clip(sound).gainDB, -3);
    EXPECT_DOUBLE_EQ(clip(video).gainDB, 0);

    // The ramp at 100 % eases down to 50 %.
    edits->toggleRamp(clip(video), {video.id});
    ASSERT_TRUE(clip(video).ramp);
    EXPECT_DOUBLE_EQ(clip(video).speed, 0.5);
    edits->toggleRamp(clip(video), {video.id});
    EXPECT_FALSE(clip(video).ramp);

    // Copy needs one item (the linked pair counts once); paste skips locked clips.
    auto menu = edits->playbackMenu({clip(video), clip(sound)}, {clip(video), clip(sound)}, {clip(sound)}, {});
    ASSERT_TRUE(menu.copy);
    menu.copy();
    EXPECT_TRUE(model->state().sectionCopies().contains("Playback"));
    EXPECT_TRUE(model->state().sectionCopies().contains("Playback volume"));
    EXPECT_FALSE(edits->playbackMenu({video, video2}, {video, video2}, {}, {}).copy);
    lockTrackOf(video2);
    menu = edits->playbackMenu({clip(video2)}, {clip(video2)}, {}, {});
    EXPECT_FALSE(menu.paste);
}

TEST_F(InspectorEditsTest, RampGraphDragIsOneStepAndSendsTheViewerBack) {
    model->transport().seek(1);
    const auto before = steps();
    inspector::InspectorEdits::RampShape shape{.mid = 2, .p1 = 0, .p2 = 0.2, .p3 = 1, .p4 = 1, .start = 1, .end = 2};
    edits->rampChanged(shape, 0.5, video.id, {video.id});  // no drag under way: ignored
    EXPECT_FALSE(clip(video).ramp);
    edits->rampBegan();
    EXPECT_TRUE(model->state().showPlayheadTime());
    edits->rampChanged(shape, 0.5, video.id, {video.id});
    shape.p2 = 0.3;
    edits->rampChanged(shape, 0.6, video.id, {video.id});
    EXPECT_EQ(edits->rampPlayhead, 1);
    ASSERT_TRUE(clip(video).ramp);
    EXPECT_TRUE(clip(sound).ramp);  // the linked sound follows
    edits->rampEnded();
    EXPECT_FALSE(model->state().showPlayheadTime());
    EXPECT_FALSE(edits->rampPlayhead);
    EXPECT_EQ(steps(), before + 1);
    edits->rampFinal(shape, {video.id});
    EXPECT_DOUBLE_EQ(clip(video).speed, 2);
}

TEST_F(InspectorEditsTest, TypedSequenceSizeRefusedOutsideItsRange) {
    const auto before = steps();
    EXPECT_TRUE(edits->typeSequenceSize(0, 1080));
    EXPECT_TRUE(edits->typeSequenceSize(1920, 9000));
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(edits->typeSequenceSize(1280, 720));
    EXPECT_EQ(model->project().width, 1280);
    EXPECT_TRUE(model->project().settingsLocked);
}

}  // namespace
}  // namespace qf::test
