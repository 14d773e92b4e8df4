#include "platform/core/cache_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include <QFile>
#include <nlohmann/json.hpp>

namespace qf {

std::optional<QByteArray> readCacheFile(const QString& path, std::size_t largest) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > largest || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::size_t at = 0;
    while (at < size) {
        const ssize_t got = ::read(fd, bytes.data() + at, size - at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;  // shorter than it said, or unreadable
        at += static_cast<std::size_t>(got);
    }
    return bytes;
}

ReadBudget::ReadBudget(std::size_t fileSize, std::size_t multiple, std::size_t allowance) {
    if (__builtin_mul_overflow(fileSize, multiple, &left_) || __builtin_add_overflow(left_, allowance, &left_))
        left_ = std::numeric_limits<std::size_t>::max();
}

bool ReadBudget::take(std::size_t count, std::size_t size) {
    std::size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes) || bytes > left_) return false;
    left_ -= bytes;
    return true;
}

namespace {

// What nlohmann::json keeps per value, with the allocator's own overhead and
// the slack of a growing array (a slot, and the old and new buffers while it
// grows); set high on purpose, as a ceiling rather than an estimate.
constexpr std::size_t kSlot = 3 * sizeof(nlohmann::json);
constexpr std::size_t kObject = 64;    // the std::map an object points to
constexpr std::size_t kArray = 32;     // the std::vector an array points to
constexpr std::size_t kMember = 96;    // a map node: key, value, links
constexpr std::size_t kString = 48;    // a std::string, its buffer's header and terminator

std::size_t textCost(const nlohmann::json& text) {
    return text.is_string() ? kString + text.get_ref<const std::string&>().size() : 0;
}

}  // namespace

std::optional<nlohmann::json> parseCacheJson(std::string_view text) {
    ReadBudget budget(text.size(), kJsonCostMultiple, kJsonCostAllowance);
    bool refused = false;
    // Once the text asks too much every further value is dropped unmade,
    // so the parse runs to its end without allocating; the result is then
    // thrown away.
    const nlohmann::json::parser_callback_t count = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
        if (refused) return false;
        std::size_t cost = 0;
        switch (event) {
            case nlohmann::json::parse_event_t::object_start:
                cost = kSlot + kObject;
                break;
            case nlohmann::json::parse_event_t::array_start:
                cost = kSlot + kArray;
                break;
            case nlohmann::json::parse_event_t::key:
                cost = kMember + textCost(parsed);
                break;
            case nlohmann::json::parse_event_t::value:
                cost = kSlot + textCost(parsed);
                break;
            default:
                return true;  // ends of objects and arrays
        }
        if (depth > kJsonDeepest || !budget.take(cost)) refused = true;
        return !refused;
    };
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), count, false);
    if (refused || parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace qf
