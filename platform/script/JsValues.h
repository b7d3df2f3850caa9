#pragma once
// Small conversions between C++ and JavaScript values, and native functions callable from the script.
// Every function here runs on the thread that owns the context (the main thread).

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marvolen::script {

// A native function: the context, the arguments, and where to put a thrown exception. It answers the
// call's result (null means undefined).
using NativeFunction = std::function<JSValueRef(JSContextRef, std::span<const JSValueRef>, JSValueRef* exception)>;

// A script function object that calls the native function; the function lives as long as the object.
JSObjectRef makeNativeFunction(JSContextRef context, NativeFunction function);

JSValueRef makeString(JSContextRef context, std::string_view text);

// The value's text as the script's String() gives it (JsString::toStdString). When the conversion
// throws (a toString that throws), there is no text and *exception holds what was thrown.
[[nodiscard]] std::optional<std::string> valueToString(JSContextRef context, JSValueRef value, JSValueRef* exception);

void setProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value);
JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name);

// An Error object with the message, for a native function to throw.
JSValueRef makeError(JSContextRef context, std::string_view message);

// A thrown value described in one line: its text and, when known, "(at source:line)". A value that
// cannot be shown as text (its toString throws) is described as such.
std::string describeException(JSContextRef context, JSValueRef exception);

} // namespace marvolen::script
