/*
 * Sends log lines through one process-wide sink held under a mutex; when no sink is installed, it
 * writes a time-stamped line to standard error. escapeLogLine walks the line one UTF-8 step at a
 * time through escapeAt, which answers the escaped form of a control character or of ill-formed
 * bytes, together with the step's length. A backslash is doubled only where the character after it
 * would start an escape, so ordinary text keeps its single backslashes.
 */
#include "platform/foundation/Log.h"

#include "platform/foundation/ThreadSafety.h"
#include "platform/foundation/Utf8.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

extern "C" {
extern char* program_invocation_short_name;
}

namespace marvolen::foundation {
namespace {

// The escaped form of the character or ill-formed subpart at position, and its length in the line; empty
// when it is written as it is.
std::string escapeAt(std::string_view line, std::size_t position, std::size_t& length) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const Utf8Step step = nextUtf8(line, position);
    length = step.length;
    // Controls are C0 (below 0x20), DEL and C1 (0x7F to 0x9F). Any other valid scalar is written
    // unchanged.
    const bool control = step.valid && (step.scalar < 0x20 || (step.scalar >= 0x7F && step.scalar <= 0x9F));
    if (step.valid && !control) return {};
    // An ill-formed step switches on 0x100, which matches no case, so it falls through to the byte
    // escapes; a lone 0xC3 byte gives "\xC3".
    switch (step.valid ? step.scalar : 0x100) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    std::string escaped;
    // Every byte of the step is escaped, so a two-byte C1 control such as U+0085 comes out as
    // "\xC2\x85".
    for (std::size_t i = position; i < position + length; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        escaped += "\\x";
        escaped += hex[byte >> 4];
        escaped += hex[byte & 0xF];
    }
    return escaped;
}

struct Logger {
    Mutex mutex;
    LogSink sink MARVOLEN_GUARDED_BY(mutex);
};

// The system log is one per process.
Logger& logger() {
    static Logger instance;
    return instance;
}

} // namespace

std::string escapeLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < line.size(); i += length) {
        std::string escaped = escapeAt(line, i, length);
        if (!escaped.empty()) {
            out += escaped;
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            std::size_t nextLength = 0;
            const char next = line[i + 1];
            const bool startsAnEscape = next == 'n' || next == 'r' || next == 't' || next == 'x' || next == '\\' ||
                                        !escapeAt(line, i + 1, nextLength).empty();
            out += startsAnEscape ? "\\\\" : "\\";
        } else {
            out.append(line, i, length);
        }
    }
    return out;
}

void writeLogLineToStandardError(std::string_view line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds within the current second, printed as the .mmm part of the stamp.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r rather than localtime, because log may be called from any thread.
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string escaped = escapeLogLine(line);
    std::fprintf(stderr, "%s.%03lld %s[%d] %.*s\n", stamp, static_cast<long long>(millis),
                 program_invocation_short_name, static_cast<int>(getpid()), static_cast<int>(escaped.size()),
                 escaped.data());
}

void log(std::string_view line) {
    Logger& l = logger();
    MutexLock lock(l.mutex);
    // The sink is called with the lock held, so lines reach it one at a time and setLogSink cannot
    // swap it mid-call.
    if (l.sink) {
        l.sink(line);
    } else {
        writeLogLineToStandardError(line);
    }
}

LogSink setLogSink(LogSink sink) {
    Logger& l = logger();
    MutexLock lock(l.mutex);
    // The old sink is moved out and returned, so a caller can put it back later.
    LogSink previous = std::move(l.sink);
    l.sink = std::move(sink);
    return previous;
}

} // namespace marvolen::foundation
