#pragma once
// Conversions between the script's values and the module framework's Values, for the call path from
// the script. Main thread only (they run script code: getters, array lengths).
//
// From the script: a string is a text (an IllFormedText when it holds a lone surrogate), a number a
// number, a boolean a boolean (never a number), null and undefined are null, an array is a list (holes
// are null) and any other object is a map of its enumerable properties, inherited ones included, as a
// for-in loop lists them. A function or a symbol cannot be passed, nor a value that refers to itself,
// one nested deeper than maxNestingDepth, one of more than maxConvertedValues values (shared parts
// counted each time, every element of a list's length counted, holes included) or a map with a property
// name holding a lone surrogate. Anything the script throws while the value is read (a getter, a proxy's
// trap) fails the conversion; nothing thrown is left for the script to meet later.
// Failures are errors in callErrorDomain. To the script: the reverse, maps as plain objects.
// An error becomes an Error object whose message is the error's localized description and which
// carries the properties "domain" (a string) and "code" (a number).

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/modules-core/Value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <span>

namespace marvolen::modules {

// Deeper than any options object a module takes.
inline constexpr std::size_t maxNestingDepth = 64;
// Far more than any options object holds; it bounds the walk of a value whose parts are shared.
inline constexpr std::size_t maxConvertedValues = std::size_t{1} << 20;

[[nodiscard]] foundation::Result<Value> valueFromScript(JSContextRef context, JSValueRef value);
[[nodiscard]] foundation::Result<ValueList> argumentsFromScript(JSContextRef context,
                                                                std::span<const JSValueRef> arguments);

JSValueRef valueToScript(JSContextRef context, const Value& value);
JSValueRef errorToScript(JSContextRef context, const foundation::Error& error);

} // namespace marvolen::modules
