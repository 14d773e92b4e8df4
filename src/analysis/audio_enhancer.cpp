// The file-to-file steps of voice isolation: decoding, running effects
// offline, aligning, shifting, subtracting and finishing the stems.

#include "analysis/audio_enhancer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <QDir>
#include <QFile>

#include <fftw3.h>

#include "platform/audio/audio_effect.h"
#include "platform/audio/fft_planner.h"
#include "platform/audio/sound_file.h"
#include "platform/av/audio_reader.h"
#include "platform/core/part_file.h"

namespace qf {

namespace {

using Format = SoundFileWriter::Format;

constexpr std::int64_t kRenderBlock = 4096;
// A multiple of kRenderBlock (64 blocks): run() tests its frame count for an exact multiple of
// this, which a value that is not one would rarely or never meet.
constexpr std::int64_t kProgressEvery = 262144;
constexpr std::int64_t kShiftBlock = 32768;
constexpr std::int64_t kFinishBlock = 65536;
constexpr std::int64_t kAlignWindow = 288000;  // 6 s
constexpr std::int64_t kAlignReach = 4800;     // 0.1 s either way
constexpr int kAnalysisSize = 4096;

void check(const AudioEnhancer::CancelCheck& cancelled) {
    // An empty function means that nobody can cancel, so it is tested before it is called.
    if (cancelled && cancelled()) throw AudioEnhancer::Cancelled();
}

// (left + right) ÷ 2 of `count` frames from `from`; frames past the end are 0.
std::vector<float> mono(SoundFileReader& file, std::int64_t from, std::int64_t count) {
    // Both buffers start at zero, so whatever a short file leaves unread counts as silence.
    std::vector<float> l(static_cast<std::size_t>(count), 0.0f), r(static_cast<std::size_t>(count), 0.0f);
    file.seek(from);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t n = file.read(l.data() + done, r.data() + done, count - done);
        if (n == 0) break;
        done += n;
    }
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = (l[i] + r[i]) * 0.5f;
    return l;
}

// A second difference: transients stand out, slow swells fade.
void detail(std::vector<float>& x) {
    // Each pass runs from the end to the front so that x[i - 1] still holds its value from before
    // the pass. A step 0, 0, 1, 1, 1 becomes 0, 0, 1, 0, 0 and then 0, 0, 1, -1, 0: the edge stays
    // and the level is gone.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = x.size() - 1; i >= 1; --i) x[i] -= x[i - 1];
    // The first sample has no predecessor and comes through both passes as a raw level, so it is
    // cleared to keep it out of the correlation.
    if (!x.empty()) x[0] = 0;
}

// FFTW buffers and plans, made and destroyed under the planner's lock.
struct RealFft {
    int size;
    float* time;
    // Holds n / 2 + 1 bins: the other bins of a real signal's transform are mirrored conjugates.
    fftwf_complex* spectrum;
    fftwf_plan forward = nullptr, inverse = nullptr;
    explicit RealFft(int n, bool withInverse = false)
        : size(n),
          time(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(n)))),
          spectrum(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(n / 2 + 1)))) {
        // A failed allocation leaves both plans null, and callers learn of it through ok(), as the
        // constructor does not throw for it.
        if (!time || !spectrum) return;
        // FFTW may run different plans on several threads at once, but making and destroying plans
        // is not thread-safe by default.
        std::lock_guard guard(fftPlannerLock());
        forward = fftwf_plan_dft_r2c_1d(n, time, spectrum, FFTW_ESTIMATE);
        if (withInverse) inverse = fftwf_plan_dft_c2r_1d(n, spectrum, time, FFTW_ESTIMATE);
    }
    ~RealFft() {
        {
            std::lock_guard guard(fftPlannerLock());
            if (forward) fftwf_destroy_plan(forward);
            if (inverse) fftwf_destroy_plan(inverse);
        }
        fftwf_free(time);
        fftwf_free(spectrum);
    }
    // A copy would destroy the same plans and free the same buffers a second time.
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    bool ok(bool withInverse = false) const { return forward && (!withInverse || inverse); }
};

}  // namespace

// ---- silence and decoding ----------------------------------------------------------------------

void AudioEnhancer::writeSilence(std::int64_t frames, SoundFileWriter& to) {
    if (frames > 0) to.appendSilence(frames);
}

void AudioEnhancer::decode(const std::shared_ptr<const av::MediaFile>& asset, int track, const QString& to,
                           const CancelCheck& cancelled) {
    av::AudioOutputSettings settings;
    settings.format = av::SampleFormat::float32;
    settings.sampleRate = kSampleRate;
    settings.channels = 2;
    const av::TrackInfo* info = asset ? asset->track(track) : nullptr;
    if (!info || info->type != av::MediaType::audio) throw Failure(kCannotRead);
    auto reader = av::AudioReader::open(asset, track, av::TimeRange::toEnd(0), settings);
    if (!reader) throw Failure(kCannotRead);

    SoundFileWriter out(to, Format::working);
    std::int64_t written = 0;
    av::AudioBuffer buffer;
    std::vector<float> l, r;
    while (reader->next(buffer)) {
        if (buffer.data.empty()) continue;
        // Laid out on the asset's timeline: a gap of more than one frame is
        // filled with silence, an overlap is ignored.
        const auto start = static_cast<std::int64_t>(std::round(buffer.pts * kSampleRate));
        // With 48000 frames written, a buffer stamped 1.5 s starts at 72000, so 24000 silent
        // frames go in first. A gap of a single frame is taken as rounding of the time stamp and
        // left alone.
        if (written + 1 < start) {
            writeSilence(start - written, out);
            written = start;
        }
        // A frame is 8 bytes: two channels of 4-byte floats, as the settings above ask for. They
        // arrive interleaved and are split here, since the writer takes the channels apart.
        const std::size_t frames = buffer.data.size() / 8;
        if (frames >= 1) {
            const float* s = buffer.floats();
            l.resize(frames);
            r.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                l[i] = s[2 * i];
                r[i] = s[2 * i + 1];
            }
            out.append(l.data(), r.data(), static_cast<std::int64_t>(frames));
            written += static_cast<std::int64_t>(frames);
            if (cancelled && cancelled()) {
                reader->cancel();
                throw Cancelled();
            }
        }
    }
    // The loop ends in the same way at the end of the track and at a read error; only the status
    // tells them apart, so a decode cut short is not passed on as a whole one.
    if (reader->status() != av::ReaderStatus::completed) throw Failure(kCannotRead);
    out.close();
}

// ---- running effects offline -------------------------------------------------------------------

void AudioEnhancer::run(const QString& input, const QString& output, const Effects& effects,
                        const Progress& progress, const CancelCheck& cancelled) {
    SoundFileReader in(input);
    const std::int64_t total = in.length();
    for (const auto& e : effects)
        if (!e) throw Failure(kCannotProcess);
    SoundFileWriter out(output, Format::working);
    if (total < 1) {
        out.close();
        return;
    }
    // The chain is fed the input and then silence, block by block; its
    // output keeps coming until the delayed end of the input is out.
    std::vector<float> l(kRenderBlock), r(kRenderBlock);
    std::int64_t written = 0, rendered = 0, latency = 0;
    bool first = true;
    while (written < total) {
        const std::int64_t got = in.read(l.data(), r.data(), kRenderBlock);
        // A short or empty read is filled up with silence. After the input has ended, these silent
        // blocks push the delayed tail out of the effects.
        std::fill(l.begin() + got, l.end(), 0.0f);
        std::fill(r.begin() + got, r.end(), 0.0f);
        for (const auto& e : effects) e->process(l.data(), r.data(), static_cast<int>(kRenderBlock));
        // The delays of the effects in the chain add up. The sum is taken once, after the first
        // block has gone through, and holds for the whole file.
        if (first) {
            double seconds = 0;
            for (const auto& e : effects) seconds += e->latency();
            latency = std::llround(seconds * kSampleRate);
            first = false;
        }
        // Drops the chain's delay from the front of the output. With a latency of 5000 frames the
        // first block is skipped whole, the second loses 904 frames and gives 3192, and later
        // blocks are kept in full. The count is also held to what is still owed, so the output
        // ends at the input's length.
        const std::int64_t skip = std::clamp<std::int64_t>(latency - rendered, 0, kRenderBlock);
        const std::int64_t count = std::min(total - written, kRenderBlock - skip);
        if (count >= 1) {
            out.append(l.data() + skip, r.data() + skip, count);
            written += count;
        }
        rendered += kRenderBlock;
        if (rendered % kProgressEvery == 0) {
            if (progress) progress(static_cast<double>(written) / static_cast<double>(total));
            check(cancelled);
        }
    }
    out.close();
}

// ---- alignment and shifting --------------------------------------------------------------------

std::int64_t AudioEnhancer::offset(const QString& file, const QString& reference) {
    SoundFileReader ref(reference);
    SoundFileReader sig(file);
    const std::int64_t length = ref.length();
    const std::int64_t len = std::min(length, kAlignWindow);
    // Below 19201 frames, about 0.4 s, the search range would be large against the window, and the
    // answer is "no offset".
    if (len < 4 * kAlignReach + 1) return 0;
    // The window sits in the middle of the reference, but no earlier than the reach, because the
    // signal is read from that much before it. For a 10 s reference it starts at frame 96000, and
    // the signal's part runs over 297600 frames from 91200.
    const std::int64_t start = std::max(length / 2 - len / 2, kAlignReach);
    std::vector<float> a = mono(ref, start, len);
    std::vector<float> b = mono(sig, start - kAlignReach, len + 2 * kAlignReach);
    detail(a);
    detail(b);

    // c[k] = Σp b[k + p]·a[p] for k = 0 … 9600, by one transform each way:
    // with room for the whole of b the circular correlation never wraps
    // into those lags.
    int n = 1;
    while (n < static_cast<int>(b.size())) n *= 2;
    RealFft fa(n), fb(n, true);
    if (!fa.ok() || !fb.ok(true)) throw Failure(kCannotAnalyse);
    // The buffers come uninitialised from FFTW, and the part beyond the copied samples has to be
    // zero for the padding to work.
    std::fill_n(fa.time, n, 0.0f);
    std::fill_n(fb.time, n, 0.0f);
    std::copy(a.begin(), a.end(), fa.time);
    std::copy(b.begin(), b.end(), fb.time);
    fftwf_execute(fa.forward);
    fftwf_execute(fb.forward);
    for (int k = 0; k <= n / 2; ++k) {
        // B · conj(A)
        const float br = fb.spectrum[k][0], bi = fb.spectrum[k][1], ar = fa.spectrum[k][0], ai = fa.spectrum[k][1];
        // Conjugating one factor turns the product into a correlation; without it the inverse
        // would give a convolution, whose peak says nothing about the lag.
        fb.spectrum[k][0] = br * ar + bi * ai;
        fb.spectrum[k][1] = bi * ar - br * ai;
    }
    // FFTW does not scale its inverse, so these values are n times the true correlation. That does
    // not move the peak, but the threshold below has to carry the same factor n.
    fftwf_execute(fb.inverse);
    std::int64_t best = 0;
    float top = fb.time[0];
    // Only the lags within the reach are searched; a later one has to be strictly greater, so a
    // tie goes to the earliest.
    for (std::int64_t k = 1; k <= 2 * kAlignReach; ++k)
        if (fb.time[k] > top) {
            top = fb.time[k];
            best = k;
        }
    // The transform leaves rounding noise of about this size where the true
    // correlation is nothing at all.
    double energy = 0;
    for (float x : a) energy += double(x) * x;
    // Lag kAlignReach means no offset, as the signal was read from that much earlier. A peak at
    // 5280 gives 480: the file is 10 ms late, and shift() by 480 brings it into line.
    return top > 1e-6 * energy * n ? best - kAlignReach : 0;
}

void AudioEnhancer::shift(const QString& input, std::int64_t by, const QString& output) {
    SoundFileReader in(input);
    const std::int64_t total = in.length();
    SoundFileWriter out(output, Format::working);
    std::int64_t done = 0;
    // For a file of 1000 frames, -100 gives 100 silent frames and then input frames 0 to 899; 300
    // gives input frames 300 to 999 and then 300 silent ones.
    if (by < 0) {
        // A delay longer than the file is held to its length, so the output is all silence but no
        // longer than the input.
        done = std::min(-by, total);
        writeSilence(done, out);
        in.seek(0);
    } else {
        in.seek(by);
    }
    std::vector<float> l(kShiftBlock), r(kShiftBlock);
    while (done < total) {
        const std::int64_t n = in.atEnd() ? 0 : in.read(l.data(), r.data(), std::min(total - done, kShiftBlock));
        // The input has run out, which happens when it was moved earlier, and silence makes up the
        // length.
        if (n == 0) {
            writeSilence(total - done, out);
            break;
        }
        out.append(l.data(), r.data(), n);
        done += n;
    }
    out.close();
}

// ---- subtraction and the voice's balance -------------------------------------------------------

AudioEnhancer::Balance AudioEnhancer::subtract(const QString& source, const QString& voice, const QString& output) {
    SoundFileReader src(source);
    SoundFileReader vox(voice);
    SoundFileWriter out(output, Format::working);
    std::vector<float> sl(kAnalysisSize), sr(kAnalysisSize), vl(kAnalysisSize), vr(kAnalysisSize);

    RealFft fft(kAnalysisSize);
    if (!fft.ok()) throw Failure(kCannotAnalyse);
    std::vector<float> window(kAnalysisSize);
    // A Hann window: it fades the block's edges to zero, so a strong low tone leaks less into the
    // bands above it.
    for (int i = 0; i < kAnalysisSize; ++i)
        window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kAnalysisSize));
    constexpr double kBinHz = static_cast<double>(kSampleRate) / kAnalysisSize;
    std::array<double, 7> energy{};

    while (!src.atEnd()) {
        const std::int64_t ns = src.read(sl.data(), sr.data(), kAnalysisSize);
        const std::int64_t nv = vox.read(vl.data(), vr.data(), ns);
        const std::int64_t n = std::min(ns, nv);
        if (n == 0) break;
        std::vector<float> dl(sl.begin(), sl.begin() + n), dr(sr.begin(), sr.begin() + n);
        for (std::int64_t i = 0; i < n; ++i) {
            dl[i] -= vl[i];
            dr[i] -= vr[i];
        }
        out.append(dl.data(), dr.data(), n);
        // A partial block is still written, but not measured, because the transform takes exactly
        // kAnalysisSize samples.
        if (n < kAnalysisSize) continue;

        double meanSquare = 0;
        for (int i = 0; i < kAnalysisSize; ++i) {
            const float m = (vl[i] + vr[i]) * 0.5f;
            fft.time[i] = m;
            meanSquare += double(m) * m;
        }
        // The limit is a mean square of -50 dB relative to full scale. It is judged before the
        // window is applied, which would lower the level. Pauses are left out so that their noise
        // does not colour the balance.
        if (meanSquare / kAnalysisSize <= 0.00001) continue;  // no voice in this block
        for (int i = 0; i < kAnalysisSize; ++i) fft.time[i] *= window[i];
        fftwf_execute(fft.forward);
        for (std::size_t b = 0; b < bandCentres.size(); ++b) {
            // Each band spans about an octave around its centre. Bins are 11.71875 Hz wide, so the
            // 1 kHz band takes bins 60 to 120, roughly 703 to 1406 Hz. The bounds keep out bin 0,
            // the constant offset, and the bin at half the sample rate.
            const int lo = std::max(1, static_cast<int>(bandCentres[b] / 1.414 / kBinHz));
            const int hi = std::min(kAnalysisSize / 2 - 1, static_cast<int>(bandCentres[b] * 1.414 / kBinHz));
            for (int k = lo; k <= hi; ++k) {
                const float p = fft.spectrum[k][0] * fft.spectrum[k][0] + fft.spectrum[k][1] * fft.spectrum[k][1];
                // Power is summed and not averaged over the bins, so a higher band, which has more
                // of them, counts with its full width.
                energy[b] += p;
            }
        }
    }
    out.close();

    Balance balance{};
    // Stands in for an empty reference band to avoid dividing by zero. Twice the reference's
    // energy comes out as about +3 dB; a band without energy reports 0, so a file with no measured
    // voice gives all zeros.
    const double reference = energy[kReferenceBand] > 0 ? energy[kReferenceBand] : 1;
    for (std::size_t b = 0; b < balance.size(); ++b)
        balance[b] = energy[b] > 0 ? 10 * std::log10(energy[b] / reference) : 0;
    return balance;
}

// ---- finishing ---------------------------------------------------------------------------------

void AudioEnhancer::finish(const QString& voice, const QString& rest, const Stems& to) {
    for (const auto& [from, into] : {std::pair{voice, to.voice}, std::pair{rest, to.rest}}) {
        // Under a name of its own beside the stem, held while it is written;
        // what a kill left there in an earlier run goes first.
        sweepStaleParts(QFileInfo(into).absolutePath().toStdString());
        std::string why;
        const auto held = PartFile::create(QFileInfo(into).absoluteFilePath().toStdString(), &why);
        if (!held)
            throw SoundFileError(("Couldn't create a file beside \u201C" + into.toStdString() + "\u201D: " + why));
        const QString part = QString::fromStdString(held->path());
        // A source that cannot be read takes the part file with it.
        UnfinishedPart unfinished{part.toStdString()};
        {
            // This inner block ends before the move below, so the reader and the writer are gone
            // by the time the part file is renamed.
            SoundFileReader in(from);
            SoundFileWriter out(part, Format::stem16);
            std::vector<float> l(kFinishBlock), r(kFinishBlock);
            try {
                while (!in.atEnd()) {
                    const std::int64_t n = in.read(l.data(), r.data(), kFinishBlock);
                    if (n == 0) break;
                    out.append(l.data(), r.data(), n);
                }
                // Closed inside the try, so that an error raised on closing removes the part file
                // just like a failed append.
                out.close();
            } catch (...) {
                QFile::remove(part);
                throw;
            }
        }
        // QFile::rename does not overwrite an existing file, so the old stem has to go first. By
        // now the new one has been written and closed.
        QFile::remove(into);
        if (!QFile::rename(part, into))
            throw SoundFileError(("Couldn't move \u201C" + part + "\u201D to \u201C" + into + "\u201D.").toStdString());
        // Set only after the move has succeeded; an exception at any earlier point leaves the part
        // marked as unfinished.
        unfinished.done = true;
    }
}

}  // namespace qf
