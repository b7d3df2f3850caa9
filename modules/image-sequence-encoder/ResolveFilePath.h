#pragma once
// Turns a "file" URL into its decoded path (no trailing "/"); any other text comes back unchanged.
// Writes exactly one log line per call; never fails.

#include <string>

namespace marvolen::encoder {

std::string resolveFilePath(const std::string& text);

} // namespace marvolen::encoder
