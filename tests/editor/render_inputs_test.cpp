// What a tab renders from: the record its builds, its exports, its stills and
// its playback fingerprint read.

#include <gtest/gtest.h>

#include "analysis/subject_mattes.h"
#include "commands_fixture.h"
#include "editor/command_services.h"
#include "editor/library_upkeep.h"
#include "editor/render_inputs.h"
#include "media/media_store.h"

namespace qf::test {
namespace {

class RenderInputsTest : public CommandsFixture {};

TEST_F(RenderInputsTest, ATabRendersFromItsOwnMediaTranscriptsAndMatteStore) {
    EditorModel& m = model();
    const auto mattes = std::make_shared<SubjectMattes>(temp.file("Subjects"));
    services->mattes = mattes;
    Transcript said;
    said.words = {{0.1, 0.4, "hello"}};
    fakeTranscripts.give("/media/said.mov", said);

    const CompositionInputs inputs = renderInputs(m);
    EXPECT_EQ(&inputs.media, &m.library().media());
    EXPECT_EQ(&inputs.context, &m.library().media().renderContext());
    ASSERT_TRUE(inputs.transcripts);
    EXPECT_EQ(inputs.transcripts("/media/said.mov"), said);
    EXPECT_FALSE(inputs.transcripts("/media/unheard.mov"));
    ASSERT_TRUE(inputs.mattes);
    const std::uint64_t before = inputs.mattes->revision();
    mattes->raise();
    EXPECT_EQ(inputs.mattes->revision(), before + 1) << "the store the tab's searches fill";
}

TEST_F(RenderInputsTest, ATabWithoutServicesOfItsOwnFollowsTheStandardMatteStore) {
    // The app hands its tabs no services: their subject searches fill the
    // standard store, so their pictures and fingerprints must read it too.
    EditorEnvironment env = environment(&fakeTranscripts);
    env.launchTask = [](EditorModel&) {};
    models.push_back(std::make_unique<EditorModel>("", false, env));
    clock.runDue();
    const CompositionInputs inputs = renderInputs(*models.back());
    const auto standard = CommandServices::standard().mattes;
    ASSERT_TRUE(standard);
    ASSERT_TRUE(inputs.mattes);
    const std::uint64_t before = inputs.mattes->revision();
    standard->raise();
    EXPECT_EQ(inputs.mattes->revision(), before + 1);
}

}  // namespace
}  // namespace qf::test
