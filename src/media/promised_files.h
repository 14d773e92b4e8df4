#pragma once

// Files that another app promised to hand over when its items were dropped
// on the window: each promise writes its files into a folder of our choosing
// on its own schedule. This desktop has no drag protocol for them yet, so no
// part of the program makes promises today; the editor's receiving side
// (placeholders, staging folder, time-out, cancellation, messages) works
// through this interface and is tested with a fake one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class FilePromise {
public:
    virtual ~FilePromise() = default;
    // The kinds of file it announces; each stands for one expected file.
    virtual int fileTypeCount() const = 0;
    // Starts writing the promised files into `folder` and returns. `arrived`
    // is called once per file, on any thread, with the written file's path,
    // or with none when the file could not be provided.
    virtual void receive(const std::string& folder, std::function<void(std::optional<std::string>)> arrived) = 0;
};

}  // namespace qf
