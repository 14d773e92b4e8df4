#include "speech/speech_reader.h"

#include <algorithm>

#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"
#include "platform/speech/recognizer.h"
#include "playback/gate/stall_guard.h"

namespace qf {

std::optional<SpeechReader::Result> SpeechReader::read(const std::string& path, const std::string& locale,
                                                       std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Result> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const auto file = av::MediaFile::open(path, &why);
    if (!file) return fail(why);
    const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
    if (!track) return Result{Transcript{{}, ""}, false};

    auto recognizer = speech::Recognizer::open(locale, &why);
    if (!recognizer) return fail(why);

    const av::AudioOutputSettings mono16k{av::SampleFormat::float32, speech::kSampleRate, 1};
    const auto reader = av::AudioReader::open(file, track->index, av::TimeRange::toEnd(0), mono16k, &why);
    if (!reader) return fail(why);

    StallGuard guard(reader, kStallLimit);
    av::AudioBuffer buffer;
    bool any = false;
    while (reader->next(buffer)) {
        guard.noteProgress();
        any = true;
        if (buffer.frames > 0 && buffer.channels == 1)
            recognizer->feed(buffer.floats(), static_cast<std::size_t>(buffer.frames));
        // Recognition time is not the reader's: only its own waits count.
        guard.noteProgress();
    }
    guard.disarm();
    const auto status = reader->status();
    if (!any && status == av::ReaderStatus::failed) return fail("The sound could not be decoded.");

    Result result;
    result.partial = status == av::ReaderStatus::cancelled || status == av::ReaderStatus::failed;
    result.transcript.language = locale;
    for (auto& w : recognizer->finish()) result.transcript.words.push_back({w.start, w.end, std::move(w.text)});
    std::stable_sort(result.transcript.words.begin(), result.transcript.words.end(),
                     [](const Transcript::Word& a, const Transcript::Word& b) { return a.start < b.start; });
    return result;
}

}  // namespace qf
