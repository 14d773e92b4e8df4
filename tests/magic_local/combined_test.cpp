// Combined requests run their parts in a fixed order on one working copy.

#include <gtest/gtest.h>

#include "local_fixtures.h"
#include "magic/local/local_combined.h"

namespace qf {
namespace {

using namespace local_test;
using Part = LocalCombined::Part;

TEST(LocalCombinedTest, FindsThePartsInTheirOwnOrder) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
    e.media("Heli.mov", MediaKind::video, 20);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    struct Case {
        const char* request;
        std::vector<Part> parts;
    } cases[] = {
        {"add one more clip to end and add captions and a title at the end", {Part::add, Part::title, Part::captions}},
        {"add captions and a title and one more clip at the end", {Part::add, Part::title, Part::captions}},
        {"add captions", {Part::captions}},
        {"add a title", {Part::title}},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalCombined::parts(c.request, e.p), c.parts) << c.request;
}

TEST(LocalCombinedTest, LaterPartsSeeTheEarlierOnesAndThePlanStartsFromTheBase) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
    e.media("Heli.mov", MediaKind::video, 20);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    const std::string request = "add one more clip to end and add captions and a title at the end";
    LocalCombined::Run run(e.p);
    auto none = [](const MediaAsset&) { return std::optional<Transcript>(); };
    for (auto part : LocalCombined::parts(request, e.p)) run.step(part, request, request, {}, none);
    const auto o = run.outcome();
    ASSERT_TRUE(o.plan);
    EXPECT_EQ(o.plan->base, e.p);
    EXPECT_EQ(o.said,
              "Added Heli.mov at the end, 5.0 seconds. Added a title, \u201cTitle\u201d, over the last 3 seconds. "
              "Added a caption track, but no speech was heard in that clip.");
    const Project p = applied(o);
    EXPECT_EQ(p, run.work);
    EXPECT_NEAR(p.duration(), 13, 1e-9);
    const auto titles = onTrack(p, e.v2);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NEAR(titles[0].start, 10, 1e-9);  // over the end of the edit with the added clip
    EXPECT_TRUE(p.captions);

    // A part that refuses still says why, in its place.
    Edit bare;
    bare.shot(bare.media("only.mov", MediaKind::video, 20), 0, 8);
    LocalCombined::Run refused(bare.p);
    refused.step(Part::add, "add another clip", "add another clip", {}, none);
    refused.step(Part::captions, "remove the captions", "remove the captions", {}, none);
    EXPECT_FALSE(refused.outcome().plan);
    EXPECT_EQ(refused.outcome().said,
              "Every clip in your library is already in the edit. Import more, or name the one to use with @. "
              "There are no captions to remove.");
}

}  // namespace
}  // namespace qf
