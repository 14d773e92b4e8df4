// The voice-isolation pipeline and the polishing of the isolated voice:
// levelling under a true-peak ceiling, the voice EQ, compression with
// downward expansion, and the room's air added back while the voice speaks.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "analysis/audio_enhancer.h"
#include "analysis/voice_effects.h"
#include "media/loudness/loudness_meter.h"
#include "media/loudness/peak_limiter.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_isolator.h"
#include "platform/core/uuid.h"

namespace qf {

namespace {

using Format = SoundFileWriter::Format;

constexpr std::int64_t kScaleBlock = 32768;
constexpr std::int64_t kAirBlock = 16384;
constexpr int kAirWindow = 2400;  // 50 ms

constexpr const char* kWorkPrefix = "quillframe-enhance-";
constexpr const char* kHeldName = ".held";
// A work folder nobody holds is taken once nothing was made in it for this
// long (a render about to take its lock is never caught), and one without a
// lock file at all once it is older than that by far.
constexpr int kUnheldWorkAge = 60;
constexpr int kUnlockedWorkAge = 600;

// Removes the work folders a render of a killed copy left: those whose lock
// file no running render holds.
void sweepWorkFolders(const QString& within) {
    const QDir temporary(within);
    for (const QString& name : temporary.entryList({QString(kWorkPrefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = temporary.filePath(name);
        // A symbolic link is left alone even when its name carries the prefix.
        if (QFileInfo(folder).isSymLink()) continue;
        const QByteArray held = QFile::encodeName(folder + "/" + kHeldName);
        const int fd = ::open(held.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // Seconds since an entry was last added to or removed from the folder; writing into a file
        // already there does not renew it.
        const qint64 age = QFileInfo(folder).lastModified().secsTo(QDateTime::currentDateTime());
        bool stale = false;
        if (fd >= 0)
            stale = age > kUnheldWorkAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        else
            stale = errno == ENOENT && age > kUnlockedWorkAge;
        // The lock is still held during the removal and released by the close after it, so no one
        // else can take the same folder meanwhile.
        if (stale) QDir(folder).removeRecursively();
        if (fd >= 0) ::close(fd);
    }
}

// A folder of its own for one render, removed with its files however the
// render ends; a render of a copy that was killed leaves it, and the next
// render takes it. While the render runs it holds the folder's lock file.
struct WorkFolder {
    QString path;
    int held = -1;
    // Leftovers are swept before this render's own folder exists. The destructor does not run when
    // a constructor throws, so the failure path below closes the file and removes the folder
    // itself.
    WorkFolder() {
        const QString within = QDir::tempPath();
        sweepWorkFolders(within);
        path = within + "/" + kWorkPrefix + QString::fromStdString(Uuid::random().toString());
        if (!QDir().mkpath(path))
            throw SoundFileError(("Couldn't create the folder \u201C" + path + "\u201D.").toStdString());
        held = ::open(QFile::encodeName(path + "/" + kHeldName).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) {
            if (held >= 0) ::close(held);
            QDir(path).removeRecursively();
            throw SoundFileError(("Couldn't create the folder \u201C" + path + "\u201D.").toStdString());
        }
    }
    // The files go first and the lock last, so a sweep by another render finds the folder held
    // until it is gone.
    ~WorkFolder() {
        QDir(path).removeRecursively();
        ::close(held);
    }
    // A copy would remove the folder and close the descriptor a second time.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    QString file(const char* name) const { return path + "/" + name; }
};

// Cancelling is an exception, so it unwinds through the WorkFolder and takes the intermediate
// files with it.
void check(const AudioEnhancer::CancelCheck& cancelled) {
    if (cancelled && cancelled()) throw AudioEnhancer::Cancelled();
}

void copyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw SoundFileError(("Couldn't copy \u201C" + from + "\u201D: " + source.errorString()).toStdString());
}

}  // namespace

// Runs the same second-order section twice in series. Each stage owns four values of `state`: its
// last two inputs, then its last two outputs. The older value is moved before the newer one is
// overwritten, and the first stage's output becomes the second's input.
double AudioEnhancer::AirFilter::process(double x) {
    for (int stage = 0; stage < 2; ++stage) {
        double* s = state.data() + 4 * stage;
        const double y = b0 * x + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        x = y;
    }
    return x;
}

// None stands for both an unreadable file and one whose loudness is not finite, so callers need a
// fallback for either.
std::optional<double> AudioEnhancer::loudness(const QString& path) {
    try {
        SoundFileReader in(path);
        std::vector<float> l(kScaleBlock), r(kScaleBlock);
        auto result = LoudnessMeter::measureSamples([&](std::vector<float>& block) {
            const std::int64_t n = in.read(l.data(), r.data(), kScaleBlock);
            if (n == 0) return false;
            // Sized to the frames actually read, so a short last block carries no samples left
            // from the one before.
            block.resize(static_cast<std::size_t>(2 * n));
            for (std::int64_t i = 0; i < n; ++i) {
                block[2 * i] = l[i];
                block[2 * i + 1] = r[i];
            }
            return true;
        });
        if (!result || !std::isfinite(result->lufs)) return std::nullopt;
        return result->lufs;
    } catch (const SoundFileError&) {
        return std::nullopt;  // unreadable counts as unmeasurable
    }
}

// ---- levelling ---------------------------------------------------------------------------------

void AudioEnhancer::scale(const QString& input, double dB, const QString& output) {
    SoundFileReader in(input);
    SoundFileWriter out(output, Format::working);
    // Decibels to a linear factor: 6 dB gives about 2, 0 dB gives 1.
    const auto g = static_cast<float>(std::pow(10.0, dB / 20));
    PeakLimiter limiter(-1);
    const std::int64_t delay = limiter.ahead + (PeakLimiter::kLatency - PeakLimiter::kAhead);
    std::int64_t skipped = 0;
    std::vector<float> l(kScaleBlock), r(kScaleBlock);
    // The limiter's output lags by its delay: the first `delay` frames out
    // are its initial silence and are dropped, and as many frames of silence
    // after the end push the input's last frames out.
    const auto pass = [&](std::int64_t n) {
        // `skipped` counts across blocks, since an input may be shorter than the delay. With a
        // delay of 300 and 200 frames of input, the first pass drops all 200 and the flush drops
        // 100 and writes 200, so the output is as long as the input.
        const std::int64_t k = std::max<std::int64_t>(0, std::min(delay - skipped, n));
        skipped += k;
        if (n - k >= 1) out.append(l.data() + k, r.data() + k, n - k);
    };
    while (!in.atEnd()) {
        const std::int64_t n = in.read(l.data(), r.data(), kScaleBlock);
        if (n == 0) break;
        for (std::int64_t i = 0; i < n; ++i) std::tie(l[i], r[i]) = limiter.step(l[i] * g, r[i] * g);
        pass(n);
    }
    // The flush reuses the block buffers, so the delay must not exceed kScaleBlock.
    for (std::int64_t i = 0; i < delay; ++i) std::tie(l[i], r[i]) = limiter.step(0, 0);
    pass(delay);
    out.close();
}

// ---- EQ and dynamics ---------------------------------------------------------------------------

double AudioEnhancer::shelfCut(const Balance& balance) {
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < bandCentres.size(); ++i)
        if (bandCentres[i] >= 2000) {
            sum += balance[i] - studioVoice[i];
            ++count;
        }
    return std::clamp(count ? 0.25 * sum / count : 0.0, 0.0, 3.0);
}

std::shared_ptr<AudioEffect> AudioEnhancer::equalizer(const Balance& balance) {
    using T = Equalizer::FilterType;
    const double cut = shelfCut(balance);
    // Each row gives type, hertz, width or slope, and gain; the high-pass ignores its 0.7. The
    // last row is the only one that depends on the balance, and it is bypassed when the cut is
    // under 0.1 dB.
    return std::make_shared<Equalizer>(std::vector<Equalizer::Band>{
        {T::highPass, 100, 0.7, 0},
        {T::parametric, 500, 1.0, 2.5},
        {T::parametric, 1400, 1.2, 5.5},
        {T::parametric, 3200, 1.0, 4.0},
        {T::highShelf, 7000, 1.0, 4.0},
        {T::highShelf, 4000, 1.0, -cut, cut < 0.1},
    });
}

// The thresholds follow the measured level. At -20 compression starts at -14 and its output
// approaches -4, while expansion starts below -44. At -50 the lower bound holds compression at
// -40, and expansion starts below -74.
std::shared_ptr<AudioEffect> AudioEnhancer::dynamics(double level) {
    DynamicsProcessor::Parameters p;
    p.compressionThreshold = std::min(0.0, std::max(level + 6, -40.0));
    p.headRoom = 10;
    p.expansionRatio = 2;
    p.expansionThreshold = std::max(level - 24, -80.0);
    p.attackTime = 0.004;
    p.releaseTime = 0.12;
    return std::make_shared<DynamicsProcessor>(p);
}

// ---- air ---------------------------------------------------------------------------------------

double AudioEnhancer::airInPauses(const QString& source, const QString& voice) {
    SoundFileReader src(source);
    SoundFileReader vox(voice);
    std::vector<float> sl(kAirBlock), sr(kAirBlock), vl(kAirBlock), vr(kAirBlock);
    AirFilter air;
    struct Window {
        double voice, air;
    };
    std::vector<Window> windows;
    double sumVoice = 0, sumAir = 0;
    // The sums and this counter live outside the read loop because windows run across blocks:
    // 16384 frames hold six windows and 1984 frames of the next.
    int filled = 0;
    while (!src.atEnd()) {
        const std::int64_t ns = src.read(sl.data(), sr.data(), kAirBlock);
        // The voice is asked for no more frames than the source gave, and only frames present in
        // both are used.
        const std::int64_t n = std::min(ns, vox.read(vl.data(), vr.data(), ns));
        if (n == 0) break;
        for (std::int64_t i = 0; i < n; ++i) {
            const double s = air.process((double(sl[i]) + sr[i]) * 0.5);
            const double v = (double(vl[i]) + vr[i]) * 0.5;
            sumAir += s * s;
            sumVoice += v * v;
            if (++filled == kAirWindow) {
                windows.push_back({sumVoice / kAirWindow, sumAir / kAirWindow});
                sumVoice = sumAir = 0;
                filled = 0;
            }
        }
    }
    // Sound shorter than one window has no measurement, so a tiny positive power is returned. A
    // last window that is not full is dropped in the same way.
    if (windows.empty()) return 1e-12;
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.voice < b.voice; });
    // One minute makes 1200 windows, of which 180 are used; with 6 or fewer the share rounds down
    // to 0 and is raised to 1.
    const std::size_t take = std::max<std::size_t>(1, windows.size() * 15 / 100);
    double sum = 0;
    for (std::size_t i = 0; i < take; ++i) sum += windows[i].air;
    return sum / static_cast<double>(take);
}

// Adds the source's filtered air to the polished voice, frame by frame, so the three inputs must
// already be aligned. The gain is the product of two ramps, one for the voice speaking and one for
// the air rising above its level in pauses; if either is 0, nothing is added.
void AudioEnhancer::addAir(const QString& rough, const QString& source, const QString& voice, double level,
                           const QString& output) {
    // Kept above zero because the air power is divided by it below.
    const double floor = std::max(airInPauses(source, voice), 1e-14);
    SoundFileReader in(rough);
    SoundFileReader src(source);
    SoundFileReader vox(voice);
    SoundFileWriter out(output, Format::working);
    std::vector<float> l(kAirBlock), r(kAirBlock), sl(kAirBlock), sr(kAirBlock), vl(kAirBlock), vr(kAirBlock);
    // One filter per channel, since each remembers its past samples. They run on every frame, even
    // while the gain is 0, so the air comes in without a break in the filter's history.
    AirFilter airL, airR;
    double env = 0, power = 0;
    // The nearer a coefficient is to 1, the slower the value moves: the envelope rises faster than
    // it falls.
    constexpr double kAttack = 0.99584200184511, kRelease = 0.9997396172388102, kSmooth = 0.9995834201268338;
    while (!in.atEnd()) {
        std::int64_t n = in.read(l.data(), r.data(), kAirBlock);
        // Each read narrows n to the shortest input so far, so the output ends with the shortest
        // of the three files.
        n = std::min(n, src.read(sl.data(), sr.data(), n));
        n = std::min(n, vox.read(vl.data(), vr.data(), n));
        if (n == 0) break;
        for (std::int64_t i = 0; i < n; ++i) {
            const double x = std::max(std::abs(vl[i]), std::abs(vr[i]));
            env = x + (env - x) * (x > env ? kAttack : kRelease);
            // Ramps over 10 dB, starting 25 dB under the voice's level. For a level of -20 it is 0
            // up to -45, 0.5 at -40 and 1 from -35.
            const double speaking = std::clamp((20 * std::log10(env + 0.000000001) - (level - 25)) / 10, 0.0, 1.0);
            const double hl = airL.process(sl[i]), hr = airR.process(sr[i]);
            const double p = (hl * hl + hr * hr) / 2;
            power = p + (power - p) * kSmooth;
            // Air at its pause level gives 0, 2.5 times that power gives 0.5, and four times or
            // more gives 1, so a steady room noise is not brought back.
            const double above = std::clamp((power / floor - 1) / 3, 0.0, 1.0);
            const auto gain = static_cast<float>(speaking * above);
            l[i] += static_cast<float>(hl) * gain;
            r[i] += static_cast<float>(hr) * gain;
        }
        out.append(l.data(), r.data(), n);
    }
    out.close();
}

// ---- the pipeline ------------------------------------------------------------------------------

void AudioEnhancer::render(const std::shared_ptr<const av::MediaFile>& asset, int track, const Stems& to,
                           const Progress& progress, const CancelCheck& cancelled) {
    const auto report = [&](double x) {
        if (progress) progress(x);
    };
    // Declared before any file is written, so every exit, including the early return and
    // exceptions, removes the intermediate files.
    WorkFolder work;
    const QString original = work.file("original.caf"), unaligned = work.file("voice-unaligned.caf"),
                  isolated = work.file("voice-isolated.caf"), rest = work.file("rest.caf"),
                  leveled = work.file("voice-leveled.caf"), roughUnaligned = work.file("rough-unaligned.caf"),
                  roughLined = work.file("rough-lined.caf"), rough = work.file("rough.caf"),
                  polished = work.file("polished.caf");

    decode(asset, track, original, cancelled);
    check(cancelled);
    report(0.1);

    // The isolator's own 0…1 is mapped onto 0.1…0.5 of the whole.
    run(original, unaligned, {std::make_shared<VoiceIsolator>()}, [&](double f) { report(0.1 + 0.4 * f); },
        cancelled);
    check(cancelled);

    // The isolated voice is lined up with the original first, because addAir later reads the two
    // frame for frame.
    shift(unaligned, offset(unaligned, original), isolated);
    check(cancelled);

    const Balance balance = subtract(original, isolated, rest);
    check(cancelled);
    report(0.55);

    const std::optional<double> voice = loudness(isolated);
    if (!voice) {
        // No voice to measure: the isolated voice is the voice stem as it is.
        copyFile(isolated, polished);
        finish(polished, rest, to);
        return;
    }
    // The original's loudness is aimed at twice: here before the effects, and again after the air
    // is added, since both change the loudness. If the original cannot be measured, the voice's
    // own loudness is the target and the first gain is 0 dB.
    const double target = loudness(original).value_or(*voice);

    // With the original at -20 and the voice at -23, this raises the voice by 3 dB.
    scale(isolated, target - *voice, leveled);
    check(cancelled);

    run(leveled, roughUnaligned, {equalizer(balance), dynamics(*voice)}, [&](double f) { report(0.6 + 0.3 * f); },
        cancelled);
    check(cancelled);

    // Lined up against the file that went into the effects, which removes the delay they may have
    // added before the air is mixed in.
    shift(roughUnaligned, offset(roughUnaligned, leveled), roughLined);
    check(cancelled);

    addAir(roughLined, original, isolated, *voice, rough);
    check(cancelled);

    // From here on the work completes once begun.
    scale(rough, target - loudness(rough).value_or(*voice), polished);
    report(0.98);

    finish(polished, rest, to);
    report(1.0);
}

}  // namespace qf
