#pragma once

// On-device speech recognition: which languages have an installed model, and
// a recogniser that takes mono 16 kHz sound and gives the words it heard with
// their times. Filler and silence tokens never come out as words.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::speech {

// The rate and channel count the recogniser takes.
inline constexpr int kSampleRate = 16000;

struct HeardWord {
    double start = 0;  // seconds from the first sample fed
    double end = 0;
    std::string text;
    friend bool operator==(const HeardWord&, const HeardWord&) = default;
};

// Locale identifiers ("en_US") whose model is installed, in a fixed order.
std::vector<std::string> supportedLocales();
// The installed locale that serves `locale`: the same identifier, else the
// first one of the same language ("en_GB" and "en" are served by "en_US").
// None when no installed model speaks the language.
std::optional<std::string> supportedLocale(const std::string& locale);

class Recognizer {
public:
    // Loads the model of an installed locale; nullptr (and `error`) when it
    // is not installed or cannot be loaded. Loading takes a moment: call it
    // off the main thread.
    static std::unique_ptr<Recognizer> open(const std::string& locale, std::string* error = nullptr);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // Feeds the next samples (mono, kSampleRate, -1 … 1). Blocking: runs
    // recognition as it goes.
    void feed(const float* samples, std::size_t count);
    // Ends the sound and returns every word heard since opening, by start.
    std::vector<HeardWord> finish();

private:
    Recognizer() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf::speech
