// Recognising 60 s of speech (espeak-ng, padded to exactly a minute) through
// the speech reader: decoding to 16 kHz mono and recognition together, as a
// multiple of real time (wall clock and processor time).

#include <chrono>
#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/speech/recognizer.h"
#include "speech/speech_reader.h"

namespace {

// True only if the program finishes within 600,000 ms (ten minutes), does not crash and returns 0.
// A program that cannot be started fails at waitForFinished. Its error output is passed on, its
// standard output dropped.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 156 words, which at the 160 words a minute asked of espeak-ng come to about 58 s. A longer text
// would lose its end to the cut at 60 s.
const char* kText =
    "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore. "
    "A journey of a thousand miles begins with a single step. The early bird catches the worm, "
    "but the second mouse gets the cheese. Every morning we walk along the river and count the boats. "
    "When the weather turns cold the birds fly south for the winter. Reading books in the evening helps "
    "me fall asleep. The train to the city leaves at seven and arrives before nine. My brother plays the "
    "guitar while my sister sings old songs. We planted tomatoes, beans and carrots in the garden this year. "
    "The children laughed as the puppy chased its tail around the kitchen. Please remember to close the "
    "window before you leave the house. The museum opens at ten and the tickets are free on Sundays. "
    "After dinner we talked about the places we would like to visit next summer.";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto locale = qf::speech::supportedLocale("en_US");
    if (!locale) {
        std::fprintf(stderr, "bench_speech: no speech model installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString said = dir.filePath("said.wav"), input = dir.filePath("minute.wav");
    // The order matters, since ffmpeg reads the file espeak-ng writes. apad adds silence without
    // end and -t 60 cuts it, so the length is the 60 that the speeds are worked out from. At 48
    // kHz stereo the reader has to resample and mix down as well.
    if (!run("espeak-ng", {"-s", "160", "-w", said, kText}) ||
        !run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", said, "-af", "apad", "-t", "60",
                        "-ar", "48000", "-ac", "2", input})) {
        std::fprintf(stderr, "bench_speech: could not make the speech\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // Counts the processor time of all this process's threads together, but not that of the two
    // programs run above.
    const std::clock_t cpuStart = std::clock();
    std::string error;
    const auto result = qf::SpeechReader::read(input.toStdString(), *locale, &error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (!result) {
        std::fprintf(stderr, "bench_speech: %s\n", error.c_str());
        return 1;
    }
    // A read of 12 s prints 5.00x. If two threads were busy throughout, 24 s of processor time
    // would print 2.50x below.
    std::printf("BENCH speech_recognition_speed %.2fx\n", 60.0 / seconds);
    // Against processor time, which a busy machine does not stretch.
    std::printf("BENCH speech_recognition_cpu_speed %.2fx\n", 60.0 / cpu);
    // Shows that speech was really heard: a fast run with few words says little about speed.
    std::printf("BENCH speech_recognition_words %zu\n", result->transcript.words.size());
    std::fflush(stdout);
    return 0;
}
