#pragma once
// The call path of an asynchronous module function: the body runs as a task on the shared pool, never on
// the caller's thread, and onSettled receives its value or its error on the thread the task ended on.
// Hosts hand onSettled's result back to their own thread (the script host settles promises on the main
// thread).

#include "platform/foundation/UniqueFunction.h"
#include "platform/modules-core/ModuleDefinition.h"

namespace marvolen::modules {

void callAsyncFunction(const AsyncFunctionDefinition& function, ValueList arguments,
                       foundation::UniqueFunction<void(foundation::Result<Value>)> onSettled);

// Calls and blocks the calling thread until the function settles. For command-line drivers and tests;
// never call it on the shared pool.
[[nodiscard]] foundation::Result<Value> callAsyncFunctionAndWait(const AsyncFunctionDefinition& function,
                                                                 ValueList arguments);

} // namespace marvolen::modules
