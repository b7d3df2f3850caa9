#pragma once
// The file system package's application-delegate subscriber for background transfer sessions. The
// platform events it exists for (a background session's events) do not occur in this build, so it
// handles none of the events the fan-out delivers.

#include "platform/modules-core/AppDelegateSubscriber.h"

namespace marvolen::packages {

class FileSystemBackgroundSessionHandler : public modules::AppDelegateSubscriber {};

} // namespace marvolen::packages
