#include "platform/speech/recognizer.h"

#include "platform/speech/voice_activity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace qf::speech {

namespace {

// One installed model: where its acoustic model, language model and
// dictionary live below the model folder.
struct Model {
    const char* locale;
    const char* language;
    const char* acoustic;
    const char* languageModel;
    const char* dictionary;
};

constexpr Model kModels[] = {
    {"en_US", "en", "en-us/en-us", "en-us/en-us.lm.bin", "en-us/cmudict-en-us.dict"},
};

std::filesystem::path modelPath(const char* relative) { return std::filesystem::path(QF_SPEECH_MODEL_DIR) / relative; }

bool installed(const Model& m) {
    std::error_code ec;
    return std::filesystem::is_directory(modelPath(m.acoustic), ec) && std::filesystem::is_regular_file(modelPath(m.languageModel), ec) &&
           std::filesystem::is_regular_file(modelPath(m.dictionary), ec);
}

const Model* installedModel(const std::string& locale) {
    for (const auto& m : kModels)
        if (locale == m.locale && installed(m)) return &m;
    return nullptr;
}

// "en-GB", "en_GB.UTF-8", "EN" → "en".
std::string languageOf(const std::string& locale) {
    std::string out;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The decoder reports in frames of this many per second (its default).
constexpr double kFramesPerSecond = 100;

// The decoder is fed one utterance at a time so that its search stays small
// on long files. An utterance ends at the first quiet stretch once it is long
// enough, and is cut regardless at the maximum.
constexpr double kShortestUtterance = 8;
constexpr double kLongestUtterance = 30;
constexpr double kQuietStretch = 0.3;
constexpr double kQuietLevel = 0.003;  // RMS of a quiet block, about −50 dBFS
constexpr std::size_t kBlock = kSampleRate / 100;  // 10 ms

void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

bool isFiller(const std::string& word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+' || word == "(NULL)";
}

// "read(2)" is the dictionary's second pronunciation of "read".
std::string withoutVariant(std::string word) {
    if (!word.empty() && word.back() == ')') {
        const auto open = word.rfind('(');
        if (open != std::string::npos && open > 0) word.erase(open);
    }
    return word;
}

}  // namespace

std::vector<std::string> supportedLocales() {
    std::vector<std::string> out;
    for (const auto& m : kModels)
        if (installed(m)) out.emplace_back(m.locale);
    return out;
}

std::optional<std::string> supportedLocale(const std::string& locale) {
    if (installedModel(locale)) return locale;
    const std::string language = languageOf(locale);
    for (const auto& m : kModels)
        if (language == m.language && installed(m)) return std::string(m.locale);
    return std::nullopt;
}

struct Recognizer::Impl {
    ps_decoder_t* decoder = nullptr;
    std::vector<HeardWord> words;
    std::vector<std::int16_t> pending;    // samples not yet a whole block
    std::vector<std::int16_t> utterance;  // the open utterance's samples
    std::int64_t fed = 0;                 // samples taken so far
    std::int64_t utteranceStart = 0;      // sample where the open utterance began
    std::int64_t quietSince = -1;         // first sample of the current quiet run

    ~Impl() {
        if (decoder) ps_free(decoder);
    }

    // The words of the utterance just decoded that were spoken: what the
    // recogniser made of surf, a tone or music is left out.
    void collect() {
        const double offset = static_cast<double>(utteranceStart) / kSampleRate;
        logmath_t* logmath = ps_get_logmath(decoder);
        std::vector<HeardWord> heard;
        std::vector<HeardEvidence> evidence;
        for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
            const char* raw = ps_seg_word(seg);
            if (!raw || isFiller(raw)) continue;
            int first = 0, last = 0;
            ps_seg_frames(seg, &first, &last);
            std::int32_t acoustic = 0, language = 0, backoff = 0;
            const std::int32_t posterior = ps_seg_prob(seg, &acoustic, &language, &backoff);
            const double start = first / kFramesPerSecond, end = (last + 1) / kFramesPerSecond;
            evidence.push_back({start, end, std::clamp(logmath_exp(logmath, posterior), 0.0, 1.0), phonesOf(raw)});
            heard.push_back({offset + start, offset + end, withoutVariant(raw)});
        }
        const auto spoken = spokenWords(voiceFrames(utterance.data(), utterance.size()), evidence);
        for (std::size_t i = 0; i < heard.size(); ++i)
            if (spoken[i]) words.push_back(std::move(heard[i]));
    }

    // The sounds of the word's pronunciation in the dictionary; 1 when it has none.
    int phonesOf(const char* word) const {
        char* phones = ps_lookup_word(decoder, word);
        if (!phones) return 1;
        int n = 1;
        for (const char* c = phones; *c; ++c)
            if (*c == ' ') ++n;
        std::free(phones);
        return n;
    }

    // Decodes the open utterance as a whole: the decoder then normalises it
    // by its own mean, which hears far better than a running estimate.
    void endUtterance() {
        if (!utterance.empty()) {
            ps_start_utt(decoder);
            ps_process_raw(decoder, utterance.data(), utterance.size(), 0, 1);
            ps_end_utt(decoder);
            collect();
        }
        utterance.clear();
        utteranceStart = fed;
    }

    // One 10 ms block: the utterance ends when it has gone on long enough
    // and the speaker has paused, or when it is too long.
    void block(const std::int16_t* samples, std::size_t count) {
        double energy = 0;
        for (std::size_t i = 0; i < count; ++i) energy += double(samples[i]) * samples[i];
        const bool quiet = std::sqrt(energy / static_cast<double>(count)) / 32768.0 < kQuietLevel;
        if (quiet && quietSince < 0) quietSince = fed;
        if (!quiet) quietSince = -1;
        utterance.insert(utterance.end(), samples, samples + count);
        fed += static_cast<std::int64_t>(count);
        const double length = static_cast<double>(fed - utteranceStart) / kSampleRate;
        const bool paused = quietSince >= 0 && static_cast<double>(fed - quietSince) / kSampleRate >= kQuietStretch;
        if ((length >= kShortestUtterance && paused) || length >= kLongestUtterance) endUtterance();
    }
};

std::unique_ptr<Recognizer> Recognizer::open(const std::string& locale, std::string* error) {
    const Model* model = installedModel(locale);
    if (!model) {
        if (error) *error = "No speech model is installed for " + locale + ".";
        return nullptr;
    }
    quietLibraryLog();
    const std::string hmm = modelPath(model->acoustic).string();
    const std::string lm = modelPath(model->languageModel).string();
    const std::string dict = modelPath(model->dictionary).string();
    // Silence stays in the sound the decoder sees, so its frame numbers are
    // times from the utterance's first sample. Dither (with a fixed seed, so
    // a file is always heard the same way) keeps stretches of digital
    // silence from throwing off the decoder's normalisation.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                   dict.c_str(), "-remove_silence", "no", "-dither", "yes", "-seed", "1", "-logfn", "/dev/null", nullptr);
    if (!config) {
        if (error) *error = "The speech model could not be configured.";
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder) {
        if (error) *error = "The speech model could not be loaded.";
        return nullptr;
    }
    std::unique_ptr<Recognizer> r(new Recognizer);
    r->impl_ = std::make_unique<Impl>();
    r->impl_->decoder = decoder;
    return r;
}

Recognizer::~Recognizer() = default;

void Recognizer::feed(const float* samples, std::size_t count) {
    auto& p = impl_->pending;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        p.push_back(static_cast<std::int16_t>(std::lrint(v * 32767.0f)));
        if (p.size() == kBlock) {
            impl_->block(p.data(), p.size());
            p.clear();
        }
    }
}

std::vector<HeardWord> Recognizer::finish() {
    auto& p = impl_->pending;
    if (!p.empty()) {
        impl_->block(p.data(), p.size());
        p.clear();
    }
    impl_->endUtterance();
    std::stable_sort(impl_->words.begin(), impl_->words.end(),
                     [](const HeardWord& a, const HeardWord& b) { return a.start < b.start; });
    return std::move(impl_->words);
}

}  // namespace qf::speech
