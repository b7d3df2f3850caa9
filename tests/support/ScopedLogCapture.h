#pragma once
// Captures every logged line for its lifetime and puts the earlier sink back afterwards. Lines may
// arrive from any thread; lines() may be read while they do.

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadSafety.h"

#include <string>
#include <vector>

namespace marvolen::foundation {

class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Also writes every captured line to the earlier sink.
    void setEcho(bool echo);

private:
    void capture(std::string_view line);

    mutable Mutex mutex_;
    std::vector<std::string> lines_ MARVOLEN_GUARDED_BY(mutex_);
    bool echo_ MARVOLEN_GUARDED_BY(mutex_) = false;
    // Set as the sink is installed and read only once echo is on, which setEcho orders after it.
    LogSink previous_;
};

} // namespace marvolen::foundation
