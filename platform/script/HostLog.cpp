/*
 * Builds and writes the host log's lines. formatHostLogMessage fills the "%@" placeholders, and
 * hostLog puts the level name, source file and line in front before passing the text to
 * foundation::log.
 */
#include "platform/script/HostLog.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace marvolen::script {
namespace {

constexpr std::string_view objectPlaceholder = "%@";
constexpr std::string_view missingArgument = "(null)";

std::string_view levelName(HostLogLevel level) {
    switch (level) {
    case HostLogLevel::Trace: return "trace";
    case HostLogLevel::Info: return "info";
    case HostLogLevel::Warning: return "warning";
    case HostLogLevel::Error: return "error";
    case HostLogLevel::Fatal: return "fatal";
    }
    // Reached only for a value outside the enum's five, which is then named as an error.
    return "error";
}

} // namespace

std::string formatHostLogMessage(std::string_view format, std::initializer_list<std::string_view> arguments) {
    std::string message;
    auto next = arguments.begin();
    std::size_t position = 0;
    for (;;) {
        // Scanning resumes in the format after each placeholder, never in inserted text; for
        // example "%@ of %@" with {"3"} gives "3 of (null)".
        const std::size_t found = format.find(objectPlaceholder, position);
        if (found == std::string_view::npos) break;
        message.append(format.substr(position, found - position));
        message.append(next != arguments.end() ? *next++ : missingArgument);
        position = found + objectPlaceholder.size();
    }
    // The tail after the last placeholder, or the whole format when none was found.
    message.append(format.substr(position));
    return message;
}

void hostLog(HostLogLevel level, std::string_view sourceFile, int line, std::string_view format,
             std::initializer_list<std::string_view> arguments) {
    std::string text = "[";
    text += levelName(level);
    text += "] ";
    text += sourceFile;
    text += ":";
    text += std::to_string(line);
    text += " ";
    text += formatHostLogMessage(format, arguments);
    foundation::log(text);
}

void hostLog(int level, std::string_view sourceFile, int line, std::string_view format,
             std::initializer_list<std::string_view> arguments) {
    // Out-of-range levels are pinned to the ends, so 7 logs as fatal and -1 as trace.
    const int clamped = std::clamp(level, static_cast<int>(HostLogLevel::Trace), static_cast<int>(HostLogLevel::Fatal));
    hostLog(static_cast<HostLogLevel>(clamped), sourceFile, line, format, arguments);
}

} // namespace marvolen::script
