/*
 * Builds the call path's error texts and runs an asynchronous function's body on the shared pool.
 * The result either goes to a callback or, in the blocking form, back to a caller that waits for
 * it.
 */
#include "platform/modules-core/ModuleCall.h"

#include "platform/foundation/Check.h"

#include <future>

namespace marvolen::modules {

namespace detail {

foundation::Error argumentError(const std::string& function, std::size_t index, std::string_view expected,
                                const Value* given) {
    // The index is zero-based and is shown one-based: index 0 reads "Argument 1 of f must be a
    // text, but …". When given is null, the text ends "none was given."
    std::string message = "Argument " + std::to_string(index + 1) + " of " + function + " must be a " +
                          std::string(expected) + ", but " +
                          (given ? "a " + std::string(given->kindName()) + " was given." : "none was given.");
    return foundation::Error::withDescription(std::string(callErrorDomain), 1, std::move(message));
}

foundation::Error argumentCountError(const std::string& function, std::size_t expected, std::size_t given) {
    // For expected 1 and given 2 this reads "f takes 1 argument, but 2 were given." The plural
    // follows each count separately.
    std::string message = function + " takes " + std::to_string(expected) +
                          (expected == 1 ? " argument" : " arguments") + ", but " + std::to_string(given) +
                          (given == 1 ? " was given." : " were given.");
    return foundation::Error::withDescription(std::string(callErrorDomain), 1, std::move(message));
}

} // namespace detail

void callAsyncFunction(const AsyncFunctionDefinition& function, ValueList arguments,
                       foundation::UniqueFunction<void(foundation::Result<Value>)> onSettled) {
    // The callback is moved into the completion, so the task's end owns it and calls it once with
    // the settled result.
    concurrency::startOnSharedPool(function.body(std::move(arguments)),
                                   [onSettled = std::move(onSettled)](foundation::Result<Value> result) mutable {
                                       onSettled(std::move(result));
                                   });
}

foundation::Result<Value> callAsyncFunctionAndWait(const AsyncFunctionDefinition& function, ValueList arguments) {
    // A blocked pool thread could be the one the task needs in order to finish, so this path is
    // checked before anything waits.
    MARVOLEN_CHECK_MSG(!concurrency::isOnSharedPool(), "waiting on the shared pool would hold a thread its task needs");
    std::promise<foundation::Result<Value>> settled;
    std::future<foundation::Result<Value>> result = settled.get_future();
    // The promise is captured by reference. This holds only because result.get() below blocks
    // until set_value has run.
    callAsyncFunction(function, std::move(arguments),
                      [&settled](foundation::Result<Value> r) { settled.set_value(std::move(r)); });
    return result.get();
}

} // namespace marvolen::modules
