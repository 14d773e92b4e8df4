#pragma once

// Waits of the developer modes on the main thread. The main loop keeps
// running inside each wait (windows draw, workers hand their results back),
// and every wait has a bound, so a hang becomes a failure the run reports
// instead of a run that never ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "model/media_asset.h"

namespace qf {

class MediaStore;

namespace diagnostics {

// Runs the main loop until `done` holds or `timeoutMs` has passed; true
// when it held. `done` is asked at once and then every `pollMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 20);

// Starts work that answers through a callback and waits for the answer;
// none when it did not come within `timeoutMs`.
template <class T>
std::optional<T> awaitAnswer(const std::function<void(std::function<void(T)>)>& start, int timeoutMs) {
    auto answer = std::make_shared<std::optional<T>>();
    start([answer](T value) { *answer = std::move(value); });
    waitUntil([&] { return answer->has_value(); }, timeoutMs);
    return *answer;
}

// Imports one file into the store and waits for the record; none when the
// file gives no media or the import did not end within `timeoutMs`.
std::optional<MediaAsset> importAndWait(MediaStore& media, const QString& path, int timeoutMs = 300000);

// Waits for the built-in base video that compositions lay under a timeline;
// true when it is loaded with its video track.
bool loadBaseVideo();

}  // namespace diagnostics
}  // namespace qf
