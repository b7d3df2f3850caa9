/*
 * Formats the settings for logs, as in "{codec = avc1; width = 1920; height = 1080}".
 */
#include "platform/media/VideoOutputSettings.h"

namespace marvolen::media {

std::string VideoOutputSettings::description() const {
    return "{codec = " + codec + "; width = " + std::to_string(width) + "; height = " + std::to_string(height) + "}";
}

} // namespace marvolen::media
