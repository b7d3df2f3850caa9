/*
 * Prefixes each line with the framework's mark and passes it, whole, to the foundation log.
 */
#include "platform/modules-core/FrameworkLog.h"

#include "platform/foundation/Log.h"

#include <string>

namespace marvolen::modules {
namespace {

constexpr std::string_view linePrefix = "[Modules] ";

} // namespace

void frameworkLog(std::string_view line) {
    // The prefix and the line are joined into one text so they reach the log as a single entry.
    std::string text(linePrefix);
    text += line;
    foundation::log(text);
}

} // namespace marvolen::modules
