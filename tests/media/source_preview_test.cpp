// The hover preview: cached frames through the engine, one sharp-frame
// request at a time for the newest time, dropped late pictures, and a
// request that yields no picture never stalls the preview.

#include <deque>

#include "media/source_preview_state.h"
#include "media_fixture.h"

namespace qf::test {
namespace {

// Drives a SourcePreviewState by hand: hover() calls reach a store that queues viewer-frame
// requests instead of decoding, so each test decides when a request completes and with what
// picture. Cached frames take the other path, from the scrub cache to a screen that counts stills
// and ends. The fixture wires these together and counts currentChanged signals. The last test uses
// a plain MediaStore and waits for its answer.
struct Request {
    Uuid asset;
    double time = 0;
    std::function<void(av::FramePtr)> completion;
};

// A store whose viewer frames are answered by the test.
class HeldFramesStore final : public MediaStore {
public:
    std::deque<Request> requests;
    void viewerFrame(const Uuid& asset, double time, bool, std::function<void(av::FramePtr)> completion) override {
        requests.push_back({asset, time, std::move(completion)});
    }
    void answer(av::FramePtr picture) {
        // A failed assertion here leaves only answer(); the calling test runs on.
        ASSERT_FALSE(requests.empty());
        auto r = std::move(requests.front());
        // Removed before the completion runs, since that may call viewerFrame() again at once; the
        // follow-up is then the only request in the queue.
        requests.pop_front();
        r.completion(std::move(picture));
    }
};

class CachedFrames final : public ScrubCache {
public:
    std::set<Uuid> cached;
    // The time is ignored: an asset is cached at every position or at none.
    av::FramePtr image(const Uuid& asset, double) override { return cached.contains(asset) ? frame : nullptr; }
    av::FramePtr frame = av::VideoFrame::allocate(4, 4, av::PixelFormat::bgra8);
};

class Screen final : public PreviewScreen {
public:
    // Zero stands for an empty timeline, so tests that leave it alone get their pictures from the
    // store.
    double duration = 0;
    int stills = 0;
    int ends = 0;
    double timelineDuration() const override { return duration; }
    void showStill(const av::FramePtr& picture, int orientation, double time) override {
        ++stills;
        // The base call keeps the inherited still state, such as stillShowing, in step with the
        // count.
        PreviewScreen::showStill(picture, orientation, time);
    }
    // Does no more than count, so the flags checked after clear() are not set here.
    void endScrubFrames() override { ++ends; }
};

class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() {
        auto cache = std::make_unique<CachedFrames>();
        // Taken before the move; the store owns the cache, and this pointer is good only while the
        // store keeps it.
        frames = cache.get();
        store.setScrubCaches(std::make_unique<ScrubStrips>(), std::move(cache));
        store.setRuntime(a.id, MediaRuntime{});
        store.setRuntime(b.id, MediaRuntime{});
        preview.engine = &screen;
        QObject::connect(&preview, &SourcePreviewState::currentChanged, [this] { ++published; });
    }
    static av::FramePtr picture() { return av::VideoFrame::allocate(8, 8, av::PixelFormat::bgra8); }

    MediaAsset a{.name = "A", .duration = 10};
    MediaAsset b{.name = "B", .duration = 10};
    HeldFramesStore store;
    CachedFrames* frames = nullptr;
    // Declared before preview and so destroyed after it, as preview holds a pointer to this
    // screen.
    Screen screen;
    SourcePreviewState preview;
    int published = 0;
};

TEST_F(PreviewTest, CachedFramesShowThroughTheEngineOnlyWithATimelineLoaded) {
    frames->cached = {a.id};
    preview.hover(a, 1, store);
    EXPECT_EQ(screen.stills, 0) << "an empty timeline always fetches sharp frames";
    ASSERT_EQ(store.requests.size(), 1u);

    screen.duration = 30;
    preview.hover(a, 2, store);
    EXPECT_EQ(screen.stills, 1);
    EXPECT_TRUE(preview.drawing());
    EXPECT_FALSE(preview.wanted());
    ASSERT_TRUE(preview.current());
    // The engine draws the cached frame, so the current entry carries no image of its own.
    EXPECT_FALSE(preview.current()->image);
    // The one request still held is the unanswered one for time 1.
    EXPECT_EQ(store.requests.size(), 1u) << "no new request for a cached position";

    preview.clear();
    EXPECT_EQ(screen.ends, 1);
    EXPECT_TRUE(screen.restorePlayerFrame);
    EXPECT_FALSE(screen.stillShowing);
    EXPECT_FALSE(preview.current());
}

TEST_F(PreviewTest, MovesWhileARequestIsInFlightFetchOnlyTheLastTime) {
    preview.hover(a, 1, store);
    preview.hover(a, 2, store);
    preview.hover(a, 3, store);
    preview.hover(a, 4, store);
    ASSERT_EQ(store.requests.size(), 1u);
    // Times 2 and 3 are never asked for: 1 was sent at once, and 4 replaced them while it was
    // pending.
    EXPECT_EQ(store.requests.front().time, 1);
    store.answer(picture());
    ASSERT_EQ(store.requests.size(), 1u) << "exactly one more request";
    EXPECT_EQ(store.requests.front().time, 4);
    ASSERT_TRUE(preview.current()->image) << "the earlier picture shows meanwhile";
    EXPECT_EQ(preview.current()->time, 4);

    // Moving on within the asset keeps the previous picture until the new one.
    const av::FramePtr second = picture();
    // Answers the request for time 4; nothing newer is waiting, so the queue is empty until the
    // next hover.
    store.answer(second);
    preview.hover(a, 5, store);
    EXPECT_EQ(preview.current()->image, second);
    EXPECT_EQ(store.requests.size(), 1u);
}

TEST_F(PreviewTest, APictureForAnotherTileIsDropped) {
    preview.hover(a, 1, store);
    preview.hover(b, 1, store);
    ASSERT_EQ(preview.current()->asset.id, b.id);
    EXPECT_FALSE(preview.current()->image);
    store.answer(picture());
    EXPECT_FALSE(preview.current()->image) << "A's frame is dropped";
    EXPECT_TRUE(store.requests.empty()) << "B is fetched at the next move over it";
    preview.hover(b, 2, store);
    EXPECT_EQ(store.requests.size(), 1u);
}

TEST_F(PreviewTest, ARequestWithoutAPictureNeverStallsThePreview) {
    preview.hover(a, 1, store);
    preview.hover(a, 2, store);
    store.answer(nullptr);
    EXPECT_FALSE(preview.current()->image);
    ASSERT_EQ(store.requests.size(), 1u) << "the newer time is fetched after a failed one";
    // No newer time is left this time, so fetching ends and the hover at 3 can start a new
    // request.
    store.answer(nullptr);
    EXPECT_FALSE(preview.fetching());
    preview.hover(a, 3, store);
    EXPECT_EQ(store.requests.size(), 1u);
}

TEST_F(PreviewTest, ClearingAnEmptyPreviewPublishesNothing) {
    preview.clear();
    EXPECT_EQ(published, 0);
    EXPECT_EQ(screen.ends, 0);
    preview.hover(a, 1, store);
    // The request for time 1 is still in flight here and is answered only after the clear.
    preview.clear();
    EXPECT_EQ(screen.ends, 0) << "no cached frame was drawn";
    store.answer(picture());
    EXPECT_FALSE(preview.current()) << "a frame after clear() is dropped";
}

// The real store answers a request it cannot serve without a picture.
TEST(PreviewStore, ViewerFramesOfUnopenedAssetsAnswerWithoutAPicture) {
    MediaStore store;
    bool answered = false;
    // Starts non-null, so the final check proves that the callback delivered an empty picture.
    av::FramePtr got = av::VideoFrame::allocate(2, 2, av::PixelFormat::bgra8);
    store.viewerFrame(Uuid::random(), 1, false, [&](av::FramePtr f) {
        answered = true;
        got = f;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(got);
}

}  // namespace
}  // namespace qf::test
