#pragma once
// The module framework's own log: one finished line to the system log, marked as the framework's.
// Nothing in the line is read as a format. Any thread.

#include <string_view>

namespace marvolen::modules {

void frameworkLog(std::string_view line);

} // namespace marvolen::modules
