/*
 * Moves whole sounds between files and a pair of float vectors, reporting trouble as test failures
 * instead of throwing its own errors. Working-format files go through the sound file classes,
 * while other media is decoded buffer by buffer.
 */
#include "sound_test_support.h"

#include <gtest/gtest.h>

#include "platform/audio/sound_file.h"
#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"

namespace qf::test {

void writeWorking(const QString& path, const Stereo& s) {
    SoundFileWriter w(path, SoundFileWriter::Format::working);
    w.append(s.l.data(), s.r.data(), s.size());
    w.close();
}

Stereo readWorking(const QString& path) {
    SoundFileReader in(path);
    Stereo s{std::vector<float>(static_cast<std::size_t>(in.length())),
             std::vector<float>(static_cast<std::size_t>(in.length()))};
    // A short read fails the test without stopping it, and the vectors keep the file's full
    // length.
    EXPECT_EQ(in.read(s.l.data(), s.r.data(), in.length()), in.length());
    return s;
}

Stereo readMedia(const QString& path) {
    Stereo s;
    auto file = av::MediaFile::open(path.toStdString());
    // The caller gets an empty sound after a failure and carries on, so it should check the size
    // before indexing.
    if (!file || !file->firstTrack(av::MediaType::audio)) {
        ADD_FAILURE() << "can't open " << path.toStdString();
        return s;
    }
    av::AudioOutputSettings settings;
    settings.sampleRate = 48000;
    settings.channels = 2;
    auto reader = av::AudioReader::open(file, file->firstTrack(av::MediaType::audio)->index, av::TimeRange::toEnd(0), settings);
    if (!reader) {
        ADD_FAILURE() << "can't read " << path.toStdString();
        return s;
    }
    av::AudioBuffer b;
    while (reader->next(b)) {
        // Samples are interleaved because two channels were requested: frame 3 sits at floats 6
        // and 7.
        const float* f = b.floats();
        for (int i = 0; i < b.frames; ++i) {
            s.l.push_back(f[2 * i]);
            s.r.push_back(f[2 * i + 1]);
        }
    }
    return s;
}

}  // namespace qf::test
