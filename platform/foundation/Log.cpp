#include "platform/foundation/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

extern "C" {
extern char* program_invocation_short_name;
}

namespace marvolen::foundation {
namespace {

void writeToStandardError(std::string_view line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s.%03lld %s[%d] %.*s\n", stamp, static_cast<long long>(millis),
                 program_invocation_short_name, static_cast<int>(getpid()), static_cast<int>(line.size()),
                 line.data());
}

struct Logger {
    std::mutex mutex;
    LogSink sink;
};

// The system log is one per process.
Logger& logger() {
    static Logger instance;
    return instance;
}

} // namespace

void log(std::string_view line) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    if (l.sink) {
        l.sink(line);
    } else {
        writeToStandardError(line);
    }
}

LogSink setLogSink(LogSink sink) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    LogSink previous = std::move(l.sink);
    l.sink = std::move(sink);
    return previous;
}

struct ScopedLogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    bool echo = false;
};

ScopedLogCapture::ScopedLogCapture() : state_(std::make_unique<State>()) {
    State* state = state_.get();
    LogSink* previous = &previous_;
    previous_ = setLogSink([state, previous](std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
        if (state->echo) {
            if (*previous) {
                (*previous)(line);
            } else {
                writeToStandardError(line);
            }
        }
    });
}

ScopedLogCapture::~ScopedLogCapture() {
    setLogSink(std::move(previous_));
}

std::vector<std::string> ScopedLogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

void ScopedLogCapture::setEcho(bool echo) {
    std::lock_guard lock(state_->mutex);
    state_->echo = echo;
}

} // namespace marvolen::foundation
