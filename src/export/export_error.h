#pragma once

// The errors the export pipeline makes itself: domain "Quillframe", a code,
// and a short message the user reads as it stands.

#include <string>

namespace qf {

struct ExportError {
    // Stopped without an error of its own: the user cancelled, or a reader
    // or writer stopped without saying why.
    static constexpr int kCancelled = 0;
    static constexpr int kRenderingSetUp = 2;  // "Couldn't set up video rendering."
    static constexpr int kEncoderRefused = 3;  // "This resolution isn't supported by the encoder."
    static constexpr int kNothingToExport = 4;  // "Nothing to export."
    static constexpr int kReadFailed = 5;
    static constexpr int kWriteFailed = 6;

    std::string domain = "Quillframe";
    int code = kCancelled;
    std::string message;

    bool isCancelled() const { return code == kCancelled; }
    static ExportError cancelled() { return {"Quillframe", kCancelled, "The export was cancelled."}; }
};

}  // namespace qf
