#pragma once
// The error of a system call that the run loop or the stop signals could not make: the message says
// what failed and why, and the errno stays beside it as the cause. They are only ever logged; the loop
// goes on without what the call would have given it.

#include "platform/foundation/Error.h"

#include <string>
#include <string_view>

namespace marvolen::ui {

inline constexpr std::string_view systemCallErrorDomain = "RunLoopSystemCallErrorDomain";

// "<what>: <the errno's text>", in systemCallErrorDomain with the errno as code and cause.
foundation::Error systemCallError(std::string_view what, int errorNumber);

} // namespace marvolen::ui
