#pragma once
// The script host's internal log: one line per call, with a level, the source file and line that
// logged, and a message made from a format. Each "%@" in the format takes the next argument's text;
// a "%@" left without an argument is written as "(null)", and arguments left over are ignored. The
// substituted text is never read as a format again, and nothing else in the format is special: a "%"
// that does not start "%@" is written as itself. The line reaches the system log (foundation::log) as
// "[level] file:line message", for instance
//   [error] generated/ios/RCTModuleProviders:32 Module provider X cannot be found in the runtime
// Any thread may log.

#include <initializer_list>
#include <string>
#include <string_view>

namespace marvolen::script {

enum class HostLogLevel { Trace = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

// The message that the format gives with the arguments.
std::string formatHostLogMessage(std::string_view format, std::initializer_list<std::string_view> arguments);

void hostLog(HostLogLevel level, std::string_view sourceFile, int line, std::string_view format,
             std::initializer_list<std::string_view> arguments = {});

// The same with the level as the integer the registries pass (0 trace ... 4 fatal; others are clamped).
void hostLog(int level, std::string_view sourceFile, int line, std::string_view format,
             std::initializer_list<std::string_view> arguments = {});

} // namespace marvolen::script
