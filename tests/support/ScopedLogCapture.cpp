/*
 * Each captured line is stored under the mutex and, with echo on, passed to the earlier sink, or
 * to standard error when there was none.
 */
#include "tests/support/ScopedLogCapture.h"

namespace marvolen::foundation {

ScopedLogCapture::ScopedLogCapture() : previous_(setLogSink([this](std::string_view line) { capture(line); })) {}

// Reinstalling in the body happens before lines_ and mutex_ are destroyed.
ScopedLogCapture::~ScopedLogCapture() {
    setLogSink(std::move(previous_));
}

void ScopedLogCapture::capture(std::string_view line) {
    MutexLock lock(mutex_);
    lines_.emplace_back(line);
    if (!echo_) return;
    if (previous_) {
        previous_(line);
    } else {
        writeLogLineToStandardError(line);
    }
}

std::vector<std::string> ScopedLogCapture::lines() const {
    MutexLock lock(mutex_);
    return lines_;
}

void ScopedLogCapture::setEcho(bool echo) {
    MutexLock lock(mutex_);
    echo_ = echo;
}

} // namespace marvolen::foundation
