#pragma once
// Ends a running script of a context once the process is asked to stop (foundation/ProcessStop.h), so
// that a script that never returns cannot keep the process from ending. The engine asks after every
// stopCheckInterval of the script's own processor time whether to go on; the answer is no once a stop
// was requested, and the script then ends as if by an exception that it cannot catch. A script that
// returns in time is never touched.

#include <JavaScriptCore/JavaScript.h>

namespace marvolen::script {

// Seconds of processor time a script runs between two checks: a stop ends it this soon.
inline constexpr double stopCheckInterval = 0.1;

void endScriptOnStop(JSGlobalContextRef context);

} // namespace marvolen::script
