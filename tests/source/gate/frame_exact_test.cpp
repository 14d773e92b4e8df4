// Which frame each way of reading a video answers at a time, on the kinds of
// files cameras, phones, broadcast recorders and archives write, checked
// against the frame list the ffprobe program gives for the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include <QProcess>

#include "platform/av/frame_generator.h"
#include "platform/av/video_reader.h"
#include "source/gate/video_frame_sampler.h"
#include "source/reverse_frames.h"
#include "support/media_fixtures.h"

using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {

// Frame n of the source: the left half's luma 16 + 8 × (n ÷ 25), the right
// half's 16 + 8 × (n mod 25), so a lossy decoded picture still tells n.
QString numbered(const QString& size, const QString& rate, double seconds) {
    return QString("nullsrc=s=%1:r=%2:d=%3,format=yuv420p,"
                   "geq=lum='16+8*if(lt(X,W/2),floor(N/25),mod(N,25))':cb=128:cr=128")
        .arg(size, rate, QString::number(seconds));
}

int numberOf(const av::FramePtr& f) {
    if (!f) return -1;
    auto level = [&](int x) {
        const double g = av::componentAt(*f, x, f->height() / 2, 1) * 255.0;
        return static_cast<int>(std::lround(g * 219.0 / 255.0 / 8.0));
    };
    return 25 * level(f->width() / 4) + level(3 * f->width() / 4);
}

// One frame of ffprobe's list: its best-effort time exactly, in stream units.
struct Listed {
    long long ticks;
    double seconds;
};

struct Probe {
    int num = 0, den = 1;
    std::vector<Listed> frames;
};

Probe probe(const QString& path) {
    Probe out;
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=time_base,avg_frame_rate:frame=best_effort_timestamp", "-of", "default=nw=1", path});
    p.waitForFinished(60000);
    std::istringstream lines(p.readAllStandardOutput().toStdString());
    std::string line;
    double step = 1.0 / 30;
    std::vector<std::string> stamps;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "time_base") {
            std::sscanf(value.c_str(), "%d/%d", &out.num, &out.den);
        } else if (key == "avg_frame_rate") {
            int a = 0, b = 0;
            if (std::sscanf(value.c_str(), "%d/%d", &a, &b) == 2 && a > 0 && b > 0) step = static_cast<double>(b) / a;
        } else if (key == "best_effort_timestamp") {
            stamps.push_back(value);
        }
    }
    // A frame without a time shows one frame step after the one before.
    const long long stepTicks = std::max(1LL, std::llround(step * out.den / out.num));
    for (const auto& s : stamps) {
        long long t = s == "N/A" ? (out.frames.empty() ? 0 : out.frames.back().ticks + stepTicks) : std::stoll(s);
        out.frames.push_back({t, static_cast<double>(t) * out.num / out.den});
    }
    // The readers' times are on the file's own clock: a file whose every
    // stream starts late, or whose picture starts before 0 (a clock that
    // wrapped), counts from its first picture.
    QProcess starts;
    starts.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,start_time,start_pts", "-of", "csv=p=0", path});
    starts.waitForFinished(60000);
    std::istringstream rows(starts.readAllStandardOutput().toStdString());
    bool allLate = true;
    long long pictureStart = 0;
    bool havePicture = false;
    while (std::getline(rows, line)) {
        std::istringstream row(line);
        std::string type, pts, seconds;
        std::getline(row, type, ',');
        std::getline(row, pts, ',');
        std::getline(row, seconds, ',');
        if (type != "video" && type != "audio") continue;
        if (!(seconds != "N/A" && std::stod(seconds) > 0)) allLate = false;
        if (type == "video" && !havePicture && pts != "N/A") {
            pictureStart = std::stoll(pts);
            havePicture = true;
        }
    }
    if ((allLate || pictureStart < 0) && havePicture)
        for (auto& f : out.frames) {
            f.ticks -= pictureStart;
            f.seconds = static_cast<double>(f.ticks) * out.num / out.den;
        }
    return out;
}

struct Sweep {
    const char* name;
    QString path;
    Probe list;
    double end;  // the stream's end
    std::vector<double> times;
};

// Frames' exact starts and the middles of their times on screen, the last
// frame's included, a time before the first frame, and the stream's end.
Sweep sweep(const char* name, const QString& path) {
    Sweep s{name, path, probe(path), 0, {}};
    auto file = av::MediaFile::open(path.toStdString());
    EXPECT_TRUE(file) << name;
    if (!file) return s;
    s.end = file->firstTrack(av::MediaType::video)->timeRange.end();
    const auto& f = s.list.frames;
    EXPECT_GE(f.size(), 20u) << name;
    if (f.empty()) return s;
    s.times.push_back(std::max(0.0, f.front().seconds - 0.2));
    // Every third frame, and each of the last four (the file's end is where
    // readers run out of packets).
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (k % 3 != 0 && k + 4 < f.size()) continue;
        const double next = k + 1 < f.size() ? f[k + 1].seconds : s.end;
        s.times.push_back(f[k].seconds);
        if (next > f[k].seconds) s.times.push_back((f[k].seconds + next) / 2);
    }
    s.times.push_back(s.end);
    return s;
}

// Index in the list of the frame on screen at t (the latest starting at or
// before it; the first before any), or of the latest starting strictly before
// it (the first when none does).
int onScreen(const Sweep& s, double t, bool strictlyBefore = false) {
    int found = 0;
    for (std::size_t k = 0; k < s.list.frames.size(); ++k) {
        const double start = s.list.frames[k].seconds;
        if (strictlyBefore ? start < t : start <= t) found = static_cast<int>(k);
    }
    return found;
}

std::string where(const Sweep& s, double t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at %.6f s", s.name, t);
    return buf;
}

class FrameExact : public ::testing::Test {
protected:
    static std::vector<Sweep>& sweeps() {
        static std::vector<Sweep> all = [] {
            auto& m = MediaFixtures::shared();
            const QString n30 = numbered("64x36", "30", 6), n30short = numbered("64x36", "30", 3);
            // Steps of 1/30, then 1/10, then 1/60 s, in a 1 ms time base whose
            // packets all carry the default 33 ms duration.
            const QString vfrPts = "settb=1/600,setpts='if(lt(N,10),N/30,if(lt(N,20),1/3+(N-10)/10,4/3+(N-20)/60))/TB'";
            std::vector<Sweep> out;
            out.push_back(sweep("MPEG-TS, 1.48 s start, 5 s GOP",
                                m.make("offset.ts", {"-f", "lavfi", "-i", n30, "-c:v", "libx264", "-qp", "10", "-g", "150",
                                                     "-bf", "2", "-muxdelay", "0", "-muxpreload", "0", "-output_ts_offset",
                                                     "1.48"})));
            out.push_back(sweep("M2TS, 1 s GOP, B-frames",
                                m.make("gops.m2ts", {"-f", "lavfi", "-i", n30short, "-c:v", "libx264", "-qp", "10", "-g",
                                                     "30", "-bf", "3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"})));
            out.push_back(sweep("MPEG-TS whose timestamps wrap",
                                m.make("wrap.ts", {"-f", "lavfi", "-i", n30short, "-c:v", "libx264", "-qp", "10", "-g", "30",
                                                   "-bf", "2", "-muxdelay", "0", "-muxpreload", "0", "-output_ts_offset",
                                                   "95442.5"})));
            out.push_back(sweep("VFR Matroska", m.make("vfr.mkv", {"-f", "lavfi", "-i", numbered("64x36", "30", 2), "-vf",
                                                                   vfrPts, "-fps_mode", "passthrough", "-enc_time_base",
                                                                   "1/600", "-c:v", "libx264", "-qp", "10", "-bf", "2",
                                                                   "-g", "20"})));
            out.push_back(sweep("MPEG-4 Part 2 AVI, B-frames",
                                m.make("bframes.avi", {"-f", "lavfi", "-i", n30short, "-c:v", "mpeg4", "-bf", "2", "-q:v",
                                                       "2", "-g", "30"})));
            out.push_back(sweep("VP8 WebM", m.make("vp8.webm", {"-f", "lavfi", "-i", n30short, "-c:v", "libvpx", "-g", "60",
                                                                "-b:v", "1M", "-crf", "4"})));
            out.push_back(sweep("23.976 fps AVI", m.make("ntsc.avi", {"-f", "lavfi", "-i",
                                                                      numbered("64x36", "24000/1001", 2), "-c:v", "mpeg4",
                                                                      "-q:v", "2", "-g", "24"})));
            out.push_back(sweep("15 fps AVI", m.make("fifteen.avi", {"-f", "lavfi", "-i", numbered("64x36", "15", 2), "-c:v",
                                                                     "mpeg4", "-q:v", "2", "-g", "15"})));
            out.push_back(sweep("23.976 fps MP4", m.make("ntsc.mp4", {"-f", "lavfi", "-i",
                                                                      numbered("64x36", "24000/1001", 2), "-c:v", "libx264",
                                                                      "-qp", "10", "-bf", "2", "-g", "24"})));
            return out;
        }();
        return all;
    }
};

TEST_F(FrameExact, TheListedFramesAreTheSourceFramesInOrder) {
    // The sweeps read a frame's number from its picture: each file's frames
    // decode, from the start, as ffprobe lists them.
    for (const auto& s : sweeps()) {
        auto file = av::MediaFile::open(s.path.toStdString());
        ASSERT_TRUE(file) << s.name;
        const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
        auto reader = av::VideoReader::open(file, v->index, av::TimeRange::toEnd(v->timeRange.start), {});
        ASSERT_TRUE(reader) << s.name;
        std::size_t k = 0;
        while (av::FramePtr f = reader->next()) {
            ASSERT_LT(k, s.list.frames.size()) << s.name;
            EXPECT_EQ(numberOf(f), static_cast<int>(k)) << s.name << " frame " << k;
            EXPECT_EQ(f->time.ticks, s.list.frames[k].ticks) << s.name << " frame " << k;
            ++k;
        }
        EXPECT_EQ(k, s.list.frames.size()) << s.name;
    }
}

TEST_F(FrameExact, ReaderStartsWithTheFrameOnScreenAndSkipsNothing) {
    for (const auto& s : sweeps()) {
        auto file = av::MediaFile::open(s.path.toStdString());
        ASSERT_TRUE(file);
        const int track = file->firstTrack(av::MediaType::video)->index;
        for (double t : s.times) {
            auto reader = av::VideoReader::open(file, track, av::TimeRange::toEnd(t), {});
            ASSERT_TRUE(reader) << where(s, t);
            const int k = onScreen(s, t);
            av::FramePtr first = reader->next();
            ASSERT_TRUE(first) << where(s, t);
            EXPECT_EQ(numberOf(first), k) << where(s, t);
            EXPECT_EQ(first->time.ticks, s.list.frames[k].ticks) << where(s, t);
            if (static_cast<std::size_t>(k) + 1 < s.list.frames.size()) {
                av::FramePtr second = reader->next();
                ASSERT_TRUE(second) << where(s, t);
                EXPECT_EQ(numberOf(second), k + 1) << where(s, t);
            }
        }
    }
}

TEST_F(FrameExact, GeneratorGivesTheFrameOnScreenInAnyOrder) {
    for (const auto& s : sweeps()) {
        auto file = av::MediaFile::open(s.path.toStdString());
        ASSERT_TRUE(file);
        av::FrameGenerator generator(file, {});
        // Shuffled: some requests read on forwards, others seek back or far.
        std::vector<double> times = s.times;
        std::shuffle(times.begin(), times.end(), std::mt19937(7));
        for (double t : times) {
            double actual = -1;
            std::string error;
            av::FramePtr f = generator.generate(t, &actual, &error);
            ASSERT_TRUE(f) << where(s, t) << ": " << error;
            const int k = onScreen(s, t);
            EXPECT_EQ(numberOf(f), k) << where(s, t);
            EXPECT_DOUBLE_EQ(actual, s.list.frames[k].seconds) << where(s, t);
        }
    }
}

// The sampler and backward decoding take times from 0 on; a file whose
// timestamps wrap shows its first frames before 0, out of their reach.
std::vector<double> fromZero(std::vector<double> times) {
    std::erase_if(times, [](double t) { return t < 0; });
    return times;
}

TEST_F(FrameExact, SamplerGivesTheFrameOnScreen) {
    for (const auto& s : sweeps()) {
        const std::vector<double> times = fromZero(s.times);
        auto samples = qf::VideoFrameSampler::read(s.path, times, 64, 64, 10);
        ASSERT_EQ(samples.size(), times.size()) << s.name;
        for (const auto& sample : samples) EXPECT_EQ(numberOf(sample.image), onScreen(s, sample.time)) << where(s, sample.time);
    }
}

TEST_F(FrameExact, BackwardDecodingGivesTheLatestFrameStrictlyBefore) {
    for (const auto& s : sweeps()) {
        auto file = av::MediaFile::open(s.path.toStdString());
        ASSERT_TRUE(file);
        const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
        auto frames = qf::ReverseFrames::make(file, v->index, v->width, v->height, false);
        // As a reversed clip plays: from the end to the start.
        std::vector<double> times = fromZero(s.times);
        std::sort(times.rbegin(), times.rend());
        for (double t : times) {
            av::FramePtr f = frames->frameBefore(t, 1920);
            ASSERT_TRUE(f) << where(s, t);
            EXPECT_EQ(numberOf(f), onScreen(s, t, true)) << where(s, t);
        }
        // Forwards through the same object, as a decoded source plays.
        std::sort(times.begin(), times.end());
        for (double t : times) EXPECT_EQ(numberOf(frames->frameAt(t, 1920)), onScreen(s, t)) << where(s, t) << " (forwards)";
    }
}

}  // namespace
