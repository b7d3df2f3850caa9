/*
 * Implements the script value helpers. Native functions are wrapped as objects of one shared
 * engine class: its call hook runs the stored std::function and its finalizer deletes it. The
 * other helpers convert strings and properties through JsString owners, so every engine string
 * they make is released.
 */
#include "platform/script/JsValues.h"

#include "platform/script/JsOwners.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

namespace marvolen::script {
namespace {

// Throws an Error with the message into the script; if even that cannot be made, throws undefined.
void throwFailure(JSContextRef context, JSValueRef* exception, std::string_view message) noexcept {
    try {
        *exception = makeError(context, message);
    } catch (...) {
        *exception = JSValueMakeUndefined(context);
    }
}

// The one entry from the engine into native functions. No C++ exception may unwind through the engine's
// frames, so whatever a native function throws becomes the script's exception here.
JSValueRef callNativeFunction(JSContextRef context, JSObjectRef function, JSObjectRef, std::size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef* exception) noexcept {
    try {
        // The private data is the NativeFunction that makeNativeFunction stored; an object without
        // one answers undefined.
        auto* native = static_cast<NativeFunction*>(JSObjectGetPrivate(function));
        if (native == nullptr) return JSValueMakeUndefined(context);
        JSValueRef result = (*native)(context, std::span<const JSValueRef>(arguments, argumentCount), exception);
        // A native function may return null to mean undefined.
        return result ? result : JSValueMakeUndefined(context);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception so that running out of memory gets a fixed message
        // instead of its what() text.
        throwFailure(context, exception, "A native function ran out of memory");
    } catch (const std::exception& error) {
        throwFailure(context, exception, error.what());
    } catch (...) {
        throwFailure(context, exception, "A native function failed");
    }
    // Reached only after a catch; the script sees the exception set there.
    return JSValueMakeUndefined(context);
}

void finalizeNativeFunction(JSObjectRef function) {
    // Runs when the collector takes the object, so the function lives exactly as long as its
    // object.
    delete static_cast<NativeFunction*>(JSObjectGetPrivate(function));
}

// The class of native function objects; one per process, shared by every context.
JSClassRef nativeFunctionClass() {
    // A function-local static, made once on first use and kept for the life of the process.
    static const JsClass nativeClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeFunction";
        definition.callAsFunction = callNativeFunction;
        definition.finalize = finalizeNativeFunction;
        return JsClass(definition);
    }();
    return nativeClass.get();
}

} // namespace

JSObjectRef makeNativeFunction(JSContextRef context, NativeFunction function) {
    // The unique_ptr owns the function until the object holds it, so the function is freed if
    // anything before the hand-over throws.
    auto owned = std::make_unique<NativeFunction>(std::move(function));
    JSObjectRef object = JSObjectMake(context, nativeFunctionClass(), owned.get());
    owned.release(); // the object's finalizer deletes it
    return object;
}

JSValueRef makeString(JSContextRef context, std::string_view text) {
    // The temporary owner releases its engine string when it leaves scope, after the value is
    // made.
    const JsString string(text);
    return JSValueMakeString(context, string.get());
}

std::optional<std::string> valueToString(JSContextRef context, JSValueRef value, JSValueRef* exception) {
    JSValueRef thrown = nullptr;
    // JSValueToStringCopy returns a string with its own counted reference, which adopt takes over
    // so that it is released.
    JSStringRef string = JSValueToStringCopy(context, value, &thrown);
    // A thrown toString, for example, comes back in thrown; any string is released and the caller
    // gets none.
    if (thrown || string == nullptr) {
        if (string) JSStringRelease(string);
        if (exception) *exception = thrown;
        return std::nullopt;
    }
    return JsString::adopt(string).toStdString();
}

void setProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value) {
    const JsString key(name);
    // Set with no attributes, so the property stays writable, enumerable and deletable; an
    // exception from the set is dropped.
    JSObjectSetProperty(context, object, key.get(), value, kJSPropertyAttributeNone, nullptr);
}

JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name) {
    const JsString key(name);
    return JSObjectGetProperty(context, object, key.get(), nullptr);
}

JSValueRef makeError(JSContextRef context, std::string_view message) {
    // The message becomes the Error constructor's single argument, and so its message property.
    JSValueRef arguments[] = {makeString(context, message)};
    return JSObjectMakeError(context, 1, arguments, nullptr);
}

std::string describeException(JSContextRef context, JSValueRef exception) {
    std::string text =
        valueToString(context, exception, nullptr).value_or("(a thrown value that cannot be shown as text)");
    // Only objects can carry line and sourceURL, so a thrown string or number is described by its
    // text alone.
    if (!JSValueIsObject(context, exception)) return text;
    JSObjectRef object = JSValueToObject(context, exception, nullptr);
    const JSValueRef line = getProperty(context, object, "line");
    const JSValueRef source = getProperty(context, object, "sourceURL");
    if (line && JSValueIsNumber(context, line)) {
        text += " (at ";
        if (source && JSValueIsString(context, source)) {
            text += valueToString(context, source, nullptr).value_or("") + ":";
        }
        text += valueToString(context, line, nullptr).value_or("") + ")";
    }
    return text;
}

} // namespace marvolen::script
