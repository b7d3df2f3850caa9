#pragma once
// The system log. log() takes one finished line: nothing in it is read as a format, so "%" is written
// as itself. The default sink writes a time stamp, the process name and the line, escaped by
// escapeLogLine so that it stays one line, to standard error. A sink may be replaced (tests capture
// lines); a sink receives the line exactly as it was logged, under a lock, one line at a time, from
// whatever thread logs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::foundation {

void log(std::string_view line);

// The line as the default sink writes it, readable back without doubt. Escaped: newline, carriage
// return and tab as \n, \r and \t; every other C0 control, DEL and the C1 controls as \xNN of each of
// their bytes; every byte that is not part of well-formed UTF-8 as \xNN; and a backslash that would
// otherwise be read as the start of an escape (one followed by n, r, t, x, a backslash or an escape) as
// \\. Everything else is written as it is, well-formed UTF-8 and emoji included, so a line without
// control characters or bad bytes comes out unchanged.
[[nodiscard]] std::string escapeLogLine(std::string_view line);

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
