#pragma once

namespace qf::av {

// Something a watchdog may stop: a reader whose next read then returns
// nothing. Safe to call from any thread, any number of times.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};

enum class ReaderStatus { reading, completed, failed, cancelled };

}  // namespace qf::av
