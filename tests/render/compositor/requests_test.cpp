/*
 * Runs TestRequest objects through TimelineCompositor and checks how each is answered (finished,
 * cancelled or failed), along with the pixels, format and colour tags of finished frames. The
 * queueing tests first occupy the compositor with a held request, so that those started next are
 * still waiting when a cancel or the destructor comes. The hold is lifted before drain(), or from
 * a second thread while the destructor runs.
 */
#include <gtest/gtest.h>

#include "compositor_fixture.h"

namespace qf {
namespace {

using test::TestRequest;

// A compositor busy with a request held at its first frame, so that later
// requests wait behind it.
struct Busy {
    std::shared_ptr<const TimelineInstruction> instruction =
        test::instructionOf({test::trackLayer(1, 0, 10)});
    std::shared_ptr<TestRequest> first = std::make_shared<TestRequest>(1, instruction);

    // The frame and the hold are set before startRequest(), since the compositor may take the
    // request up at once. Waiting for the start matters too: a cancel sent earlier could still
    // find this request in the queue.
    explicit Busy(TimelineCompositor& compositor) {
        first->frames[1] = test::flatFrame(8, 4, 200, 0, 0);
        first->hold = true;
        compositor.startRequest(first);
        EXPECT_TRUE(first->waitStarted());
    }
    // Only builds the request; the caller starts it. Its frame is green where the held one is red,
    // so a pixel tells which of them was composed.
    std::shared_ptr<TestRequest> waiting(double time) {
        auto r = std::make_shared<TestRequest>(time, instruction);
        r->frames[1] = test::flatFrame(8, 4, 0, 200, 0);
        return r;
    }
};

TEST(TimelineCompositorRequests, ACancelEndsTheWaitingRequestsAndALaterOneIsComposed) {
    TimelineCompositor compositor;
    Busy busy(compositor);
    std::vector<std::shared_ptr<TestRequest>> waiting = {busy.waiting(2), busy.waiting(3), busy.waiting(4)};
    for (auto& r : waiting) compositor.startRequest(r);
    // Three requests are queued here and `after` is not yet started, so the cancel must reach
    // exactly those three.
    compositor.cancelAllPendingVideoCompositionRequests();
    auto after = busy.waiting(5);
    compositor.startRequest(after);
    busy.first->release();
    compositor.drain();

    // The request already under way when the cancel came is finished.
    EXPECT_EQ(busy.first->answer(), TestRequest::Answer::finished);
    EXPECT_EQ(test::pixel(busy.first->frame.frame, 0, 0), (std::array<int, 4>{200, 0, 0, 255}));
    for (auto& r : waiting) {
        EXPECT_EQ(r->answer(), TestRequest::Answer::cancelled);
        // A count of one shows that a cancelled request is not answered again once the queue moves
        // on.
        EXPECT_EQ(r->answers(), 1);
    }
    ASSERT_EQ(after->answer(), TestRequest::Answer::finished);
    EXPECT_EQ(test::pixel(after->frame.frame, 3, 2), (std::array<int, 4>{0, 200, 0, 255}));
    // Five requests and one cancel leave the generation at 1, so it follows cancels, not requests.
    EXPECT_EQ(compositor.generation(), 1u);
}

TEST(TimelineCompositorRequests, QueuedRequestsAreAnsweredCancelledWhenTheCompositorGoes) {
    std::vector<std::shared_ptr<TestRequest>> waiting;
    std::shared_ptr<TestRequest> first;
    {
        auto compositor = std::make_unique<TimelineCompositor>();
        Busy busy(*compositor);
        first = busy.first;
        for (double t : {2.0, 3.0}) {
            waiting.push_back(busy.waiting(t));
            compositor->startRequest(waiting.back());
        }
        // Released while the compositor is going: its destructor waits.
        std::thread releaser([first] {
            // The pause lets reset() below begin while the request is still held. The thread must
            // exist before reset(), which otherwise would wait for a release that nobody makes.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            first->release();
        });
        compositor.reset();
        releaser.join();
    }
    EXPECT_EQ(first->answers(), 1);
    for (auto& r : waiting) {
        EXPECT_EQ(r->answer(), TestRequest::Answer::cancelled);
        EXPECT_EQ(r->answers(), 1);
    }
}

TEST(TimelineCompositorRequests, AnInstructionOfAnotherKindOrNoOutputFailsWithCodeOne) {
    TimelineCompositor compositor;
    auto foreign = std::make_shared<av::VideoCompositionInstruction>();
    // The range covers time 1, so the kind of instruction is what gets this request refused.
    foreign->timeRange = av::TickRange::seconds(0, 10);
    auto wrongKind = std::make_shared<TestRequest>(1, foreign);
    auto noSize = std::make_shared<TestRequest>(1, test::instructionOf({test::colorLayer(0, 10, {1, 0, 0, 1})}), QSize(0, 0));
    auto none = std::make_shared<TestRequest>(1, nullptr);
    auto fine = std::make_shared<TestRequest>(1, test::instructionOf({test::colorLayer(0, 10, {1, 0, 0, 1})}));
    // The sound request goes last, behind all three failing ones.
    for (auto& r : {wrongKind, noSize, none, fine}) compositor.startRequest(r);
    compositor.drain();
    for (auto& r : {wrongKind, noSize, none}) {
        EXPECT_EQ(r->answer(), TestRequest::Answer::failed);
        EXPECT_EQ(r->errorDomain, "Quillframe");
        EXPECT_EQ(r->errorCode, 1);
    }
    // The next request is handled normally.
    EXPECT_EQ(fine->answer(), TestRequest::Answer::finished);
}

TEST(TimelineCompositorRequests, OutputFramesCarryTheTagsOfTheirInstruction) {
    struct Case {
        TimelineCompositor::Kind kind;
        bool hdrInstruction;
        image::PixelFormat format;
        av::ColorTags tags;
    } cases[] = {
        {TimelineCompositor::Kind::sdr, false, image::PixelFormat::bgra8, av::ColorTags::rec709()},
        // An SDR compositor given an HDR instruction still writes HLG, in its own format.
        {TimelineCompositor::Kind::sdr, true, image::PixelFormat::bgra8, av::ColorTags::hlg2020()},
        {TimelineCompositor::Kind::hdr, true, image::PixelFormat::rgbaF32, av::ColorTags::hlg2020()},
        {TimelineCompositor::Kind::hdr, false, image::PixelFormat::rgbaF32, av::ColorTags::rec709()},
    };
    for (const Case& c : cases) {
        TimelineCompositor compositor(c.kind);
        auto white = test::instructionOf({test::colorLayer(0, 10, {1, 1, 1, 1})}, {8, 4}, c.hdrInstruction);
        auto r = std::make_shared<TestRequest>(1, white);
        compositor.startRequest(r);
        ASSERT_TRUE(r->waitAnswered());
        ASSERT_EQ(r->answer(), TestRequest::Answer::finished);
        // In these cases the format follows the compositor's kind, while the tags follow the
        // instruction.
        EXPECT_EQ(r->frame.frame.format(), c.format);
        EXPECT_EQ(r->frame.color, c.tags);
        // SDR white stays 255; in HLG it is reference white, 75 % of the signal.
        const int expected = c.hdrInstruction ? 191 : 255;
        // 0.75 * 255 is 191.25, hence 191. White has equal channels, so looking at one is enough.
        EXPECT_NEAR(test::pixel(r->frame.frame, 4, 2)[1], expected, 2) << c.hdrInstruction;
    }
}

}  // namespace
}  // namespace qf
