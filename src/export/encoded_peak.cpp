/*
 * Passes the mix buffer by buffer through a LimitedSound into an AAC writer, then measures the
 * finished file. A reader, folder or writer that cannot be opened ends it at once; a later failure
 * only clears a flag, so the file is still finished and removed before none is returned.
 */
#include "export/encoded_peak.h"

#include <QFile>

#include "export/limited_sound.h"
#include "media/loudness/loudness_meter.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/av/media_writer.h"
#include "platform/core/work_folder.h"

namespace qf {

std::optional<double> encodedTruePeak(std::shared_ptr<const av::Composition> composition,
                                      std::shared_ptr<const av::AudioMix> mix, double gainDB,
                                      std::optional<double> limitDB, int bitRate) {
    auto reader = av::AudioMixReader::open(std::move(composition), std::move(mix), av::TimeRange::toEnd(0));
    if (!reader) return std::nullopt;

    // A folder of our own in the temporary folder, for the encoder's file;
    // it goes with the file however the measure ends.
    const auto folder = WorkFolder::create("peak");
    if (!folder) return std::nullopt;
    const std::string path = folder->filePath("encoded.m4a").toStdString();

    av::AudioEncoding encoding;
    encoding.codec = av::AudioEncoding::Codec::aac;
    encoding.bitRate = bitRate;
    std::string why;
    auto writer = av::MediaWriter::open(path, av::Container::mp4, std::nullopt, encoding, false, &why);
    if (!writer) return std::nullopt;

    LimitedSound limited(gainDB, limitDB);
    bool written = true;
    auto write = [&](const std::vector<float>& samples) {
        // Samples are interleaved stereo, so 2048 floats are 1024 frames. After one failed append
        // the rest are dropped, the tail included.
        if (written && !samples.empty())
            written = writer->appendAudio(samples.data(), static_cast<int>(samples.size() / 2), &why);
    };
    av::AudioBuffer buffer;
    while (written && reader->next(buffer)) {
        if (limited.processing())
            write(limited.process(buffer.floats(), buffer.frames));
        else
            write(std::vector<float>(buffer.floats(), buffer.floats() + 2 * static_cast<std::ptrdiff_t>(buffer.frames)));
    }
    // What the limiter still holds back belongs to the sound's end and must go in before finish().
    write(limited.tail());
    // finish() stands first so that an earlier failure cannot skip it. The reader's status tells a
    // failed read from the end of the sound, since both end the loop.
    written = writer->finish(&why) && written && reader->status() != av::ReaderStatus::failed;
    writer.reset();

    std::optional<double> peak;
    if (written)
        if (const auto measured = LoudnessMeter::measure(path)) peak = measured->truePeakDB;
    QFile::remove(QString::fromStdString(path));
    return peak;
}

}  // namespace qf
