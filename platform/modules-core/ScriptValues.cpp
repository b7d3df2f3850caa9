#include "platform/modules-core/ScriptValues.h"

#include "platform/modules-core/ModuleDefinition.h"
#include "platform/script/JsOwners.h"
#include "platform/script/JsValues.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace marvolen::modules {
namespace {

// The code of every conversion failure in the call path's domain.
constexpr int conversionErrorCode = 1;

foundation::Error conversionError(std::string message) {
    return foundation::Error::withDescription(std::string(callErrorDomain), conversionErrorCode, std::move(message));
}

// Owns a property-name array of JavaScriptCore.
class PropertyNames {
public:
    PropertyNames(JSContextRef context, JSObjectRef object) : names_(JSObjectCopyPropertyNames(context, object)) {}
    ~PropertyNames() { JSPropertyNameArrayRelease(names_); }
    PropertyNames(const PropertyNames&) = delete;
    PropertyNames& operator=(const PropertyNames&) = delete;

    std::size_t size() const { return JSPropertyNameArrayGetCount(names_); }
    JSStringRef at(std::size_t i) const { return JSPropertyNameArrayGetNameAtIndex(names_, i); }

private:
    JSPropertyNameArrayRef names_;
};

std::string copyString(JSStringRef string) {
    JSStringRetain(string);
    return script::JsString::adopt(string).toStdString();
}

// The state of one conversion: the objects on the path from the root (a cycle returns to one of them)
// and the values still allowed (shared parts are converted each time they are reached).
struct Walk {
    std::vector<JSObjectRef> path;
    std::size_t budget = maxConvertedValues;
};

foundation::Result<Value> convert(JSContextRef context, JSValueRef value, Walk& walk);

foundation::Result<Value> convertList(JSContextRef context, JSObjectRef array, Walk& walk) {
    JSValueRef exception = nullptr;
    const JSValueRef lengthValue = script::getProperty(context, array, "length");
    const double length = JSValueToNumber(context, lengthValue, &exception);
    if (exception || !std::isfinite(length) || length < 0) return conversionError("A list has no usable length");
    ValueList list;
    const auto count = static_cast<unsigned>(length);
    list.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const JSValueRef element = JSObjectGetPropertyAtIndex(context, array, i, &exception);
        if (exception) return conversionError("Reading a list element threw: " + script::describeException(context, exception));
        foundation::Result<Value> converted = convert(context, element, walk);
        if (!converted) return converted;
        list.push_back(std::move(converted).value());
    }
    return Value(std::move(list));
}

foundation::Result<Value> convertMap(JSContextRef context, JSObjectRef object, Walk& walk) {
    ValueMap map;
    const PropertyNames names(context, object);
    for (std::size_t i = 0; i < names.size(); ++i) {
        JSValueRef exception = nullptr;
        const JSValueRef property = JSObjectGetProperty(context, object, names.at(i), &exception);
        std::string key = copyString(names.at(i));
        if (exception) {
            return conversionError("Reading the property " + key + " threw: " + script::describeException(context, exception));
        }
        foundation::Result<Value> converted = convert(context, property, walk);
        if (!converted) return converted;
        map.insert_or_assign(std::move(key), std::move(converted).value());
    }
    return Value(std::move(map));
}

foundation::Result<Value> convert(JSContextRef context, JSValueRef value, Walk& walk) {
    if (walk.budget == 0) return conversionError("A value is too large to pass to a native module");
    --walk.budget;
    switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull: return Value(Null{});
    case kJSTypeBoolean: return Value(JSValueToBoolean(context, value));
    case kJSTypeNumber: return Value(JSValueToNumber(context, value, nullptr));
    case kJSTypeString: return Value(script::valueToString(context, value));
    case kJSTypeObject: break;
    default: return conversionError("A value of this kind cannot be passed to a native module");
    }
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    if (JSObjectIsFunction(context, object)) return conversionError("A function cannot be passed to a native module");
    if (std::find(walk.path.begin(), walk.path.end(), object) != walk.path.end()) {
        return conversionError("A value that refers to itself cannot be passed to a native module");
    }
    if (walk.path.size() >= maxNestingDepth) return conversionError("A value is nested too deeply");
    walk.path.push_back(object);
    foundation::Result<Value> converted =
        JSValueIsArray(context, value) ? convertList(context, object, walk) : convertMap(context, object, walk);
    walk.path.pop_back();
    return converted;
}

} // namespace

foundation::Result<Value> valueFromScript(JSContextRef context, JSValueRef value) {
    Walk walk;
    return convert(context, value, walk);
}

foundation::Result<ValueList> argumentsFromScript(JSContextRef context, std::span<const JSValueRef> arguments) {
    ValueList values;
    for (JSValueRef argument : arguments) {
        foundation::Result<Value> converted = valueFromScript(context, argument);
        if (!converted) return std::move(converted).takeError();
        values.push_back(std::move(converted).value());
    }
    return values;
}

JSValueRef valueToScript(JSContextRef context, const Value& value) {
    struct Visitor {
        JSContextRef context;
        JSValueRef operator()(const Null&) const { return JSValueMakeNull(context); }
        JSValueRef operator()(bool b) const { return JSValueMakeBoolean(context, b); }
        JSValueRef operator()(double d) const { return JSValueMakeNumber(context, d); }
        JSValueRef operator()(const std::string& s) const { return script::makeString(context, s); }
        JSValueRef operator()(const ValueList& list) const {
            std::vector<JSValueRef> elements;
            elements.reserve(list.size());
            for (const Value& element : list) elements.push_back(valueToScript(context, element));
            return JSObjectMakeArray(context, elements.size(), elements.data(), nullptr);
        }
        JSValueRef operator()(const ValueMap& map) const {
            JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
            for (const auto& [key, element] : map) script::setProperty(context, object, key, valueToScript(context, element));
            return object;
        }
    };
    return std::visit(Visitor{context}, value.storage());
}

JSValueRef errorToScript(JSContextRef context, const foundation::Error& error) {
    JSValueRef made = script::makeError(context, error.localizedDescription());
    JSObjectRef object = JSValueToObject(context, made, nullptr);
    script::setProperty(context, object, "domain", script::makeString(context, error.domain()));
    script::setProperty(context, object, "code", JSValueMakeNumber(context, static_cast<double>(error.code())));
    return object;
}

} // namespace marvolen::modules
