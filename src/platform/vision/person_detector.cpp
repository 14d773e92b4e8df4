/*
 * Looks for people in stages, surest evidence first. The constructor loads three cascades and the
 * HOG people detector into Impl, each usable without the others. detect() merges frontal and
 * profile faces and returns at once if there are any; otherwise it tries upper bodies, then
 * figures on a picture that may be enlarged. overlapShare() keeps one person from being listed
 * twice, by profile against the faces and by figure against the bodies.
 */
#include "platform/vision/person_detector.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace qf::vision {

namespace {

// Boxes overlapping by more than this share of the smaller one are one person.
constexpr double kSamePerson = 0.4;

// An exception counts as a failed load, so one bad file doesn't stop the constructor from trying
// the rest.
bool load(cv::CascadeClassifier& c, const char* name) {
    try {
        return c.load(std::string(QF_HAAR_FOLDER "/") + name);
    } catch (const cv::Exception&) {
        return false;
    }
}

// Dividing by the smaller area lets a box inside a larger one count as the same: 40×40 within
// 100×100 scores 1, where a share of their union would be 0.16. The floor of 1 avoids dividing by
// zero for an empty box.
double overlapShare(const cv::Rect& a, const cv::Rect& b) {
    const double both = double((a & b).area());
    return both / double(std::max(1, std::min(a.area(), b.area())));
}

}  // namespace

struct PersonDetector::Impl {
    cv::CascadeClassifier frontal, profile, upper;
    bool frontalLoaded = false, profileLoaded = false, upperLoaded = false;
    cv::HOGDescriptor figures;
};

PersonDetector::PersonDetector() : impl_(std::make_unique<Impl>()) {
    impl_->frontalLoaded = load(impl_->frontal, "haarcascade_frontalface_default.xml");
    impl_->profileLoaded = load(impl_->profile, "haarcascade_profileface.xml");
    impl_->upperLoaded = load(impl_->upper, "haarcascade_upperbody.xml");
    try {
        impl_->figures.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
    } catch (const cv::Exception&) {
    }
}

PersonDetector::~PersonDetector() = default;

// Only the face cascades count here. detect() doesn't ask this method; it checks each cascade's
// own flag.
bool PersonDetector::loaded() const { return impl_->frontalLoaded || impl_->profileLoaded; }

std::vector<PersonDetector::Person> PersonDetector::detect(const ImageView& image) {
    std::vector<Person> people;
    if (image.empty()) return people;
    try {
        cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.bgra), image.stride);
        cv::Mat grey;
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(grey, grey);
        const int side = std::min(image.width, image.height);
        const cv::Size smallest(std::max(12, side / 20), std::max(12, side / 20));

        std::vector<cv::Rect> faces;
        if (impl_->frontalLoaded) impl_->frontal.detectMultiScale(grey, faces, 1.1, 4, 0, smallest);
        if (impl_->profileLoaded) {
            // The cascade knows faces turned one way; the mirrored picture shows the other.
            std::vector<cv::Rect> turned, mirrored;
            impl_->profile.detectMultiScale(grey, turned, 1.1, 5, 0, smallest);
            cv::Mat flipped;
            cv::flip(grey, flipped, 1);
            impl_->profile.detectMultiScale(flipped, mirrored, 1.1, 5, 0, smallest);
            for (cv::Rect r : mirrored) {
                // Maps a hit back from the mirrored picture: at width 640, a box at x 100 and 50
                // wide belongs at 640 - 100 - 50 = 490.
                r.x = grey.cols - r.x - r.width;
                turned.push_back(r);
            }
            // faces grows inside this loop, so a profile is also compared with the profiles
            // already accepted. Where a frontal and a profile box coincide, the frontal one stays.
            for (const cv::Rect& r : turned)
                if (std::none_of(faces.begin(), faces.end(), [&](const cv::Rect& f) { return overlapShare(f, r) > kSamePerson; }))
                    faces.push_back(r);
        }
        const auto box = [&](Kind kind, const cv::Rect& r) {
            return Person{kind, double(r.x) / image.width, double(r.y) / image.height, double(r.width) / image.width,
                          double(r.height) / image.height};
        };
        for (const cv::Rect& r : faces) people.push_back(box(Kind::face, r));
        if (!people.empty()) return people;

        // No face shows: a person turned away or too far off for one. Bodies
        // are found less surely, so they must be large and clearly found.
        if (impl_->upperLoaded) {
            std::vector<cv::Rect> bodies;
            // A 1920×1080 picture asks for upper bodies of at least 216×180 pixels, far above the
            // 54 asked of a face.
            const cv::Size large(std::max(24, side / 5), std::max(20, side / 6));
            impl_->upper.detectMultiScale(grey, bodies, 1.05, 8, 0, large);
            for (const cv::Rect& r : bodies) people.push_back(box(Kind::upperBody, r));
        }
        if (!impl_->figures.svmDetector.empty()) {
            // The detector looks for figures 128 pixels tall: a small picture
            // is enlarged so that a figure of a third of its height counts.
            constexpr int kFigureHeight = 384;
            // A picture 192 pixels high is doubled; from 384 up the factor is 1 and nothing is
            // resized.
            const double enlarged = std::max(1.0, double(kFigureHeight) / image.height);
            cv::Mat bgr;
            cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
            if (enlarged > 1) cv::resize(bgr, bgr, cv::Size(), enlarged, enlarged, cv::INTER_LINEAR);
            std::vector<cv::Rect> found;
            std::vector<double> weights;
            impl_->figures.detectMultiScale(bgr, found, weights, 0, cv::Size(8, 8), cv::Size(), 1.05, 2);
            constexpr double kSureFigure = 0.8;
            for (std::size_t i = 0; i < found.size(); ++i) {
                if (i >= weights.size() || weights[i] < kSureFigure) continue;
                // Found boxes are in enlarged pixels; dividing brings them back to the picture's
                // own before they are compared or normalised.
                const cv::Rect r(int(found[i].x / enlarged), int(found[i].y / enlarged), int(found[i].width / enlarged),
                                 int(found[i].height / enlarged));
                // people holds fractions, so each entry is turned back into pixels first. It
                // includes the figures added earlier in this loop, which removes repeats among
                // them too.
                const bool known = std::any_of(people.begin(), people.end(), [&](const Person& p) {
                    const cv::Rect o(int(p.x * image.width), int(p.y * image.height), int(p.width * image.width),
                                     int(p.height * image.height));
                    return overlapShare(o, r) > kSamePerson;
                });
                // Clipping to the picture keeps the normalised box within 0…1.
                if (!known) people.push_back(box(Kind::figure, r & cv::Rect(0, 0, image.width, image.height)));
            }
        }
    } catch (const cv::Exception&) {
        people.clear();  // a failed request finds nothing
    }
    return people;
}

}  // namespace qf::vision
