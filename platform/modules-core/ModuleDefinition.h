/*
 * Describes module functions as data that the call path can run. Each AsyncFunctionDefinition
 * pairs a name and kind names with a type-erased body over a ValueList. AsyncFunction wraps a
 * typed one-argument coroutine so that its argument is checked and extracted from a Value and its
 * result is wrapped back into one. makeDefinition gathers such definitions under a module name,
 * and findAsyncFunction looks one up by name.
 */
#pragma once
// A module's definition: its name and its asynchronous functions. Definitions are built with
// makeDefinition(Name("..."), AsyncFunction("f", &body), ...). A body is a coroutine on the shared pool
// taking its arguments as C++ values; the framework converts the script's arguments and the result.

#include "platform/concurrency/Task.h"
#include "platform/foundation/Result.h"
#include "platform/modules-core/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace marvolen::modules {

// The error domain of the call path itself (wrong argument count or kind, unknown function).
inline constexpr std::string_view callErrorDomain = "ModuleCallError";

using AsyncBody = std::function<concurrency::Task<foundation::Result<Value>>(ValueList arguments)>;

struct AsyncFunctionDefinition {
    std::string name;
    std::vector<std::string> argumentKinds; // "map", "text", "number", "boolean", "list" or "any"
    // This uses the same kind names as argumentKinds, taken from ValueKind of the body's result
    // type.
    std::string resultKind;
    AsyncBody body;
};

struct ModuleDefinition {
    std::string name;
    std::vector<AsyncFunctionDefinition> asyncFunctions;

    // The search is linear. If two functions share a name, the first listed wins, and null means
    // no function has that name.
    const AsyncFunctionDefinition* findAsyncFunction(std::string_view functionName) const {
        for (const auto& f : asyncFunctions) {
            if (f.name == functionName) return &f;
        }
        return nullptr;
    }
};

// The constructor is explicit, so a plain string does not turn into a Name by conversion.
struct Name {
    explicit Name(std::string n) : name(std::move(n)) {}
    std::string name;
};

namespace detail {

// Maps each allowed C++ argument or result type to its kind name. The primary template is only
// declared, so any other type fails to compile.
template <class T>
struct ValueKind;
template <> struct ValueKind<ValueMap> { static constexpr const char* name = "map"; };
template <> struct ValueKind<ValueList> { static constexpr const char* name = "list"; };
template <> struct ValueKind<std::string> { static constexpr const char* name = "text"; };
template <> struct ValueKind<double> { static constexpr const char* name = "number"; };
template <> struct ValueKind<bool> { static constexpr const char* name = "boolean"; };
template <> struct ValueKind<Value> { static constexpr const char* name = "any"; };

// Returns the pointer that the matching accessor of Value answers, or v itself for Value.
// callUnary treats a null answer as the wrong kind.
template <class T>
const T* extract(const Value& v) {
    if constexpr (std::is_same_v<T, Value>) return &v;
    else if constexpr (std::is_same_v<T, ValueMap>) return v.asMap();
    else if constexpr (std::is_same_v<T, ValueList>) return v.asList();
    else if constexpr (std::is_same_v<T, std::string>) return v.asString();
    else if constexpr (std::is_same_v<T, double>) return v.asNumber();
    else if constexpr (std::is_same_v<T, bool>) return v.asBool();
}

foundation::Error argumentError(const std::string& function, std::size_t index, std::string_view expected,
                                const Value* given);
foundation::Error argumentCountError(const std::string& function, std::size_t expected, std::size_t given);

template <class R, class A>
concurrency::Task<foundation::Result<Value>> callUnary(concurrency::Task<foundation::Result<R>> (*body)(A),
                                                       std::string functionName, ValueList arguments) {
    using Arg = std::remove_cvref_t<A>;
    // With no arguments, both given and argument are null. Extraction runs before the count check,
    // but nothing is used until both checks pass.
    const Value* given = arguments.empty() ? nullptr : &arguments.front();
    const Arg* argument = given ? extract<Arg>(*given) : nullptr;
    // Two arguments give the count error even when the first has the right kind. Zero arguments
    // fall through to the argument error, which says none was given.
    if (arguments.size() > 1) {
        co_return argumentCountError(functionName, 1, arguments.size());
    }
    if (argument == nullptr) {
        co_return argumentError(functionName, 0, ValueKind<Arg>::name, given);
    }
    foundation::Result<R> result = co_await body(*argument);
    // An error from the body passes through MARVOLEN_CO_TRY as the call's result. A value of type
    // R is converted into a Value.
    co_return Value(MARVOLEN_CO_TRY(std::move(result)));
}

} // namespace detail

// An asynchronous function of one argument: Task<Result<R>> body(A).
template <class R, class A>
AsyncFunctionDefinition AsyncFunction(std::string name, concurrency::Task<foundation::Result<R>> (*body)(A)) {
    using Arg = std::remove_cvref_t<A>;
    AsyncFunctionDefinition d;
    d.name = name;
    d.argumentKinds = {detail::ValueKind<Arg>::name};
    d.resultKind = detail::ValueKind<R>::name;
    // The lambda captures the function pointer and name by value, so the definition works after
    // this returns. argumentKinds holds exactly one kind.
    d.body = [body, name](ValueList arguments) { return detail::callUnary(body, name, std::move(arguments)); };
    return d;
}

template <class... Functions>
ModuleDefinition makeDefinition(Name name, Functions... functions) {
    // The functions keep the order given, which is the order findAsyncFunction searches.
    return ModuleDefinition{std::move(name.name), {std::move(functions)...}};
}

} // namespace marvolen::modules
