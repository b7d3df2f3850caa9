#pragma once
// The system log. log() takes one finished line: nothing in it is read as a format, so "%" is written
// as itself. The default sink writes a time stamp, the process name and the line, escaped by
// escapeLogLine so that it stays one line, to standard error. A sink may be replaced (tests capture
// lines); a sink receives the line exactly as it was logged, under a lock, one line at a time, from
// whatever thread logs.

#include <functional>
#include <string>
#include <string_view>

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

// Installs a sink and returns the one it replaced (empty for the default); an empty sink restores the
// default. The seam through which tests capture the log (their ScopedLogCapture).
LogSink setLogSink(LogSink sink);

// What the default sink does with a line, for a sink that passes lines on to it.
void writeLogLineToStandardError(std::string_view line);

} // namespace marvolen::foundation
