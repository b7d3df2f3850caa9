#pragma once
// The system log. log() takes one finished line: nothing in it is read as a format, so "%" is written
// as itself. The default sink writes a time stamp, the process name and the line to standard error.
// A sink may be replaced (tests capture lines); the sink is called under a lock, one line at a time,
// from whatever thread logs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::foundation {

void log(std::string_view line);

using LogSink = std::function<void(std::string_view line)>;

// Installs a sink and returns the one it replaced. An empty sink restores the default.
LogSink setLogSink(LogSink sink);

// Captures every logged line for its lifetime and restores the previous sink afterwards.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Also writes every captured line to the previous sink.
    void setEcho(bool echo);

private:
    struct State;
    std::unique_ptr<State> state_;
    LogSink previous_;
};

} // namespace marvolen::foundation
