#pragma once
// The main thread: the process's initial thread, the one that runs the main run loop. Code that may run
// only there says so with MARVOLEN_CHECK_ON_MAIN_THREAD(), a check that runs in builds with assertions.

#include "platform/foundation/Check.h"

namespace marvolen::ui {

// Whether the caller runs on the process's initial thread.
bool isMainThread();

} // namespace marvolen::ui

#define MARVOLEN_CHECK_ON_MAIN_THREAD() MARVOLEN_CHECK_MSG(::marvolen::ui::isMainThread(), "called off the main thread")
