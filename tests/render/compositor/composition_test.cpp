#include <gtest/gtest.h>

#include <set>

#include "analysis/subject_mattes.h"
#include "compositor_fixture.h"
#include "platform/core/app_paths.h"
#include "render/caption_image.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::pixel;

// Composes an instruction at a time with frames by track, recording which
// layers the provider was asked for.
struct Composer {
    std::map<av::TrackID, av::FramePtr> frames;
    std::vector<int> asked;
    RenderContext context;

    image::Frame at(const TimelineInstruction& instruction, double t, QSize output = {8, 4}) {
        asked.clear();
        const TimelineCompositor::FrameProvider provider = [&](int index, const RenderLayer& layer) -> av::FramePtr {
            asked.push_back(index);
            auto it = frames.find(*layer.trackID());
            return it == frames.end() ? nullptr : it->second;
        };
        const image::Picture p = TimelineCompositor::compose(instruction, t + kFrameTimeBias, output, provider, context);
        EXPECT_EQ(p.extent(), (image::IntRect{0, 0, output.width(), output.height()}));
        return TimelineCompositor::output(p, instruction.hdr, image::PixelFormat::bgra8);
    }
};

TEST(FrameComposition, NothingInForceIsBlack) {
    Composer c;
    const auto i = test::instructionOf({test::colorLayer(5, 1, {1, 1, 1, 1})});
    EXPECT_EQ(pixel(c.at(*i, 1), 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(FrameComposition, TheOutputFrameIsTheCallersOwnWithoutASpareCopy) {
    // A picture drawn into its own buffer is handed on: rendering leaves no
    // frame-sized buffer idle in the pool (a size no other case uses).
    RenderContext context;
    const auto black = test::instructionOf({}, {200, 3});
    const TimelineCompositor::FrameProvider none = [](int, const RenderLayer&) -> av::FramePtr { return nullptr; };
    const std::size_t idle = image::pooledBytes();
    const image::Frame out = TimelineCompositor::render(*black, 1, {200, 3}, none, context, image::PixelFormat::bgra8);
    EXPECT_EQ(pixel(out, 199, 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(image::pooledBytes(), idle);

    image::Frame drawn = image::Frame::make(8, 4, image::PixelFormat::bgra8);
    const std::uint8_t* pixels = drawn.row(0);
    EXPECT_EQ(TimelineCompositor::output({std::move(drawn)}, false, image::PixelFormat::bgra8).row(0), pixels);

    // Pixels another holder shares (a decoded frame) or outside memory are copied.
    const av::FramePtr decoded = test::flatFrame(8, 4, 255, 0, 0);
    const image::Frame fromDecoded = TimelineCompositor::output({decoded->picture()}, false, image::PixelFormat::bgra8);
    EXPECT_NE(fromDecoded.row(0), decoded->row(0));
    EXPECT_EQ(pixel(fromDecoded, 3, 2), pixel(decoded->picture(), 3, 2));
    std::vector<std::uint8_t> bytes(8 * 4 * 4, 255);
    const image::Frame wrapped = image::Frame::wrap(bytes.data(), 8, 4, 32, image::PixelFormat::bgra8, nullptr);
    EXPECT_NE(TimelineCompositor::output({wrapped}, false, image::PixelFormat::bgra8).row(0), bytes.data());
}

TEST(FrameComposition, OnlyTheLayersFromTheTopmostCoveringOneAreAskedFor) {
    Composer c;
    c.frames = {{1, test::flatFrame(8, 4, 255, 0, 0)}, {2, test::flatFrame(8, 4, 0, 0, 255)}};
    const auto i = test::instructionOf({test::trackLayer(1, 0, 10), test::trackLayer(2, 0, 10)});
    EXPECT_EQ(pixel(c.at(*i, 1), 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(c.asked, (std::vector<int>{1}));

    // The base's picture missing: the next layer up is drawn over black, the
    // layers under the base stay unasked.
    c.frames.erase(2);
    const auto three = test::instructionOf({test::trackLayer(1, 0, 10), test::trackLayer(2, 0, 10),
                                            test::colorLayer(0, 10, {0, 1, 0, 0.5})});
    EXPECT_EQ(pixel(c.at(*three, 1), 4, 2), (std::array<int, 4>{0, 128, 0, 255}));
    EXPECT_EQ(c.asked, (std::vector<int>{1}));
}

TEST(FrameComposition, ADissolveDrawsBothLayersMixedAndACutShowsTheIncomingClip) {
    Composer c;
    c.frames = {{1, test::flatFrame(8, 4, 255, 0, 0)}, {2, test::flatFrame(8, 4, 0, 0, 255)}};
    TransitionPlan in;
    in.head = 1;
    in.reveal = TransitionEdge{4, 6, TransitionKind::dissolve};
    const auto dissolve = test::instructionOf({test::trackLayer(1, 0, 6), test::trackLayer(2, 5, 5, in)});
    const auto mid = pixel(c.at(*dissolve, 5), 4, 2);
    EXPECT_NEAR(mid[0], 128, 2);
    EXPECT_NEAR(mid[2], 127, 2);
    EXPECT_EQ(c.asked, (std::vector<int>{0, 1}));
    // A quarter in, the incoming clip has a quarter of its opacity.
    EXPECT_NEAR(pixel(c.at(*dissolve, 4.5), 4, 2)[2], 64, 2);

    // A cut: the frame at the cut, and up to 0.0001 s before it, shows the clip that starts there.
    const auto cut = test::instructionOf({test::trackLayer(1, 0, 5), test::trackLayer(2, 5, 5)});
    EXPECT_EQ(pixel(c.at(*cut, 5), 1, 1), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(c.at(*cut, 5 - 0.00005), 1, 1), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(c.at(*cut, 4.99), 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(FrameComposition, PicturesAreFittedAndTheOutputWindowIsCut) {
    Composer c;
    // A 4:2 picture on an 8:2 canvas: fitted to the height, centred, bands left and right.
    c.frames = {{1, test::flatFrame(4, 2, 255, 255, 255)}};
    const auto wide = test::instructionOf({test::trackLayer(1, 0, 10, {}, false)}, {8, 2});
    const image::Frame f = c.at(*wide, 1, {8, 2});
    EXPECT_EQ(pixel(f, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 4, 1), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(f, 7, 0), (std::array<int, 4>{0, 0, 0, 255}));

    // A frame whose left half is red and right half blue, on a canvas with an
    // output window of its right half.
    auto halves = av::VideoFrame::allocate(8, 4, av::PixelFormat::bgra8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = halves->row(y) + 4 * x;
            p[0] = x < 4 ? 0 : 255, p[1] = 0, p[2] = x < 4 ? 255 : 0, p[3] = 255;
        }
    c.frames = {{1, halves}};
    const auto window = test::instructionOf({test::trackLayer(1, 0, 10)}, {8, 4}, false, {4, 0});
    const image::Frame right = c.at(*window, 1, {4, 4});
    EXPECT_EQ(right.width(), 4);
    EXPECT_EQ(pixel(right, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));

    // The top row of a source frame is the top row of the output.
    auto topRed = std::const_pointer_cast<av::VideoFrame>(test::flatFrame(8, 4, 0, 0, 255));
    std::memcpy(topRed->row(0), test::flatFrame(8, 1, 255, 0, 0)->row(0), 32);
    c.frames = {{1, topRed}};
    const image::Frame upright = c.at(*test::instructionOf({test::trackLayer(1, 0, 10)}), 1);
    EXPECT_EQ(pixel(upright, 2, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(upright, 2, 3), (std::array<int, 4>{0, 0, 255, 255}));
}

// Sources larger than the canvas may come out of the decoder already at the
// size they are drawn at, but only where that draws the same picture: the
// shrunk size fits exactly, on whole pixels, and nothing after the fit
// (a move, a mask, a key, HDR working) needs the source's own pixels.
TEST(FrameComposition, LargeSourcesAreDecodedAtTheSizeTheyAreDrawnAt) {
    const auto plain = test::instructionOf({test::trackLayer(1, 0, 10)}, {1920, 1080});
    const RenderLayer& layer = plain->layers.at(0);
    struct Case {
        QSize natural, expected;
    } cases[] = {
        {{3840, 2160}, {1920, 1080}},  // a quarter of a 4K frame
        {{5760, 3240}, {1920, 1080}},
        {{3840, 1600}, {1920, 800}},   // bands above and below, whole pixels each
        {{1920, 1080}, {}},            // already the canvas's size
        {{1280, 720}, {}},             // enlarged, not shrunk
        {{4000, 2160}, {1920, 1037}},  // drawn centred, whatever bands are left
        {{0, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineCompositor::decodeSize(*plain, layer, c.natural), c.expected) << c.natural.width();

    // A transform that keeps its scale draws the source at the fit times that scale.
    struct Moved {
        ClipTransform transform;
        QSize expected;
    } moves[] = {
        {ClipTransform{}, {1920, 1080}},
        {ClipTransform{.scale = 0.45, .x = 0.22, .y = -0.2}, {864, 486}},
        {ClipTransform{.scale = 1.5, .x = 0.1}, {2880, 1620}},
        {ClipTransform{.scale = 2.5}, {}},  // drawn larger than the source
        {ClipTransform{.scale = 0.5, .zoom = ZoomMove{}}, {}},  // a zoom moves the scale
    };
    for (const auto& m : moves) {
        RenderLayer moved = layer;
        moved.transform = m.transform;
        EXPECT_EQ(TimelineCompositor::decodeSize(*plain, moved, {3840, 2160}), m.expected) << m.transform.scale;
    }
    RenderLayer masked = layer;
    masked.mask = ClipMask{};
    RenderLayer keyed = layer;
    keyed.greenScreen = ChromaKey{};
    for (const RenderLayer* l : {&masked, &keyed})
        EXPECT_TRUE(TimelineCompositor::decodeSize(*plain, *l, {3840, 2160}).isEmpty());
    const auto hdr = test::instructionOf({test::trackLayer(1, 0, 10)}, {1920, 1080}, true);
    EXPECT_TRUE(TimelineCompositor::decodeSize(*hdr, hdr->layers.at(0), {3840, 2160}).isEmpty());

    // A shrunk source draws exactly as a source of the canvas's size.
    Composer c;
    c.frames = {{1, test::flatFrame(1920, 1080, 10, 200, 30)}};
    const image::Frame f = c.at(*plain, 1, {1920, 1080});
    EXPECT_EQ(pixel(f, 0, 0), (std::array<int, 4>{10, 200, 30, 255}));
    EXPECT_EQ(pixel(f, 1919, 1079), (std::array<int, 4>{10, 200, 30, 255}));
}

TEST(FrameComposition, CaptionsShowFromTheirStartUntilBeforeTheirEnd) {
    Composer c;
    CaptionStyle style;
    const std::vector<CaptionLayer> captions = {{2, 3, {"HELLO", "THERE"}, std::nullopt, style}};
    auto i = std::make_shared<TimelineInstruction>(av::TickRange::seconds(0, 10), std::vector<RenderLayer>{},
                                                   std::vector<av::TrackID>{}, QSizeF(320, 180), QPointF(0, 0), captions,
                                                   false, false);
    auto lit = [&](double t) {
        const image::Frame f = c.at(*i, t, {320, 180});
        int bright = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) bright += pixel(f, x, y)[0] > 128;
        return bright;
    };
    EXPECT_GT(lit(2 - kFrameTimeBias), 0);
    EXPECT_GT(lit(2.5), 0);
    EXPECT_EQ(lit(3 - kFrameTimeBias), 0);
    EXPECT_EQ(lit(1), 0);
}

TEST(FrameComposition, ValuesOutOfRangeDrawAsTheNearestSaneOnes) {
    Composer c;
    c.frames = {{1, test::flatFrame(8, 4, 255, 255, 255)}};
    struct Case {
        const char* name;
        std::function<void(Clip&)> set;
    } cases[] = {
        {"huge scale", [](Clip& k) { k.transform = ClipTransform{.scale = 1e12}; }},
        {"not-a-number scale", [](Clip& k) { k.transform = ClipTransform{.scale = std::nan("")}; }},
        {"far offset", [](Clip& k) { k.transform = ClipTransform{.scale = 1, .x = 1e15, .y = -1e15}; }},
        {"huge shadow", [](Clip& k) { k.dropShadow = TextShadow{.on = true, .opacity = 1, .blur = 1e9, .distance = 1e12}; }},
        {"huge feather", [](Clip& k) { k.mask = ClipMask{.feather = 1e9}; }},
    };
    for (const Case& k : cases) {
        Clip clip{.kind = ClipKind::video, .start = 0, .duration = 10};
        k.set(clip);
        RenderLayer layer(clip, RenderLayer::TrackSource{1, 1}, std::nullopt, SourceColor::standard(), {}, std::nullopt, true);
        const auto i = test::instructionOf({layer});
        const image::Frame f = c.at(*i, 1);
        EXPECT_EQ(f.width(), 8) << k.name;
    }
}

TEST(FrameComposition, SubjectMasksCutByTheStoredMatteNearestTheSourceTime) {
    test::TempDir temp;
    // Mattes of the 8 × 4 source: the left half at 2 s, the right half at 3 s.
    const Uuid subject = Uuid::random();
    const auto store = std::make_shared<SubjectMattes>(temp.path());
    SubjectMattes& mattes = *store;
    auto track = mattes.begin(subject, 8, 4);
    for (const auto& [at, left] : {std::pair{2.0, true}, std::pair{3.0, false}}) {
        std::vector<std::uint8_t> matte(32, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) matte[y * 8 + x] = (x < 4) == left ? 255 : 0;
        mattes.add(std::move(matte), at, *track, subject);
    }
    mattes.finish(*track, subject, {0, 10});

    Composer c;
    c.frames = {{1, test::flatFrame(8, 4, 255, 0, 0)}};
    const std::array<int, 4> red{255, 0, 0, 255}, black{0, 0, 0, 255};
    const struct {
        const char* name;
        Uuid subject;
        bool keepOutside;
        int orientation;
        double t;
        std::array<int, 4> left, right;
        bool given = true;  // the layer holds the store's mattes
    } cases[] = {
        {"source 2.2 s: the matte of 2 s", subject, false, 1, 0.2, red, black},
        {"source 2.9 s: the matte of 3 s", subject, false, 1, 0.9, black, red},
        {"kept outside", subject, true, 1, 0.2, black, red},
        {"a source shown upside down turns its matte too", subject, false, 3, 0.2, black, red},
        {"no stored matte: the picture whole", Uuid::random(), false, 1, 0.2, red, red},
        {"no matte source: the picture whole", subject, false, 1, 0.2, red, red, false},
    };
    for (const auto& k : cases) {
        Clip clip{.kind = ClipKind::video, .start = 0, .duration = 10, .sourceStart = 2};
        clip.mask = ClipMask{.keepOutside = k.keepOutside, .subject = SubjectPick(k.subject, 0.25, 0.5, 2)};
        RenderLayer layer(clip, RenderLayer::TrackSource{1, k.orientation}, std::nullopt, SourceColor::standard(), {},
                          std::nullopt, true);
        if (k.given) layer.mattes = mattesFrom(store);
        const image::Frame f = c.at(*test::instructionOf({layer}), k.t);
        EXPECT_EQ(pixel(f, 1, 1), k.left) << k.name;
        EXPECT_EQ(pixel(f, 6, 2), k.right) << k.name;
    }
}

TEST(FrameComposition, HdrFramesAreHlgEncodedFromALinearBt2020WorkingSpace) {
    Composer c;
    // A Rec. 709 grey and an HLG source frame (half floats, as decoded) side by side.
    auto hlg = av::VideoFrame::allocate(8, 4, av::PixelFormat::rgba16f);
    for (int y = 0; y < 4; ++y) {
        auto* p = reinterpret_cast<std::uint16_t*>(hlg->row(y));
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 4; ++k) p[4 * x + k] = av::floatToHalf(k == 3 ? 1.0f : 0.5f);
    }
    c.frames = {{1, hlg}};
    Clip clip{.kind = ClipKind::video, .start = 0, .duration = 10};
    RenderLayer layer(clip, RenderLayer::TrackSource{1, 1}, std::nullopt, SourceColor::hlg(), {}, std::nullopt, true);
    const auto i = test::instructionOf({layer}, {8, 4}, true);
    const image::Picture p = TimelineCompositor::compose(*i, 1 + kFrameTimeBias, {8, 4},
                                                         [&](int, const RenderLayer&) { return c.frames[1]; }, c.context);
    const image::Frame out = TimelineCompositor::output(p, true, image::PixelFormat::rgbaF32);
    // HLG in, HLG out: the values come back as they went in.
    EXPECT_NEAR(out.rowAs<float>(1)[4 * 3], 0.5f, 1e-4);
    EXPECT_NEAR(out.rowAs<float>(1)[4 * 3 + 3], 1.0f, 1e-6);
}

}  // namespace
}  // namespace qf
