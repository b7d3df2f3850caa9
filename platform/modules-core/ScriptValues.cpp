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

// What a conversion costs at most before it is refused: a list reserves room for no more elements than
// this at once and grows as its elements arrive, so the room taken stays in proportion to the values
// actually converted (which the budget bounds) however long the lists claim to be.
constexpr std::size_t maxReservedElements = 4096;

// The keys of an object as the script's for-in loop visits them: enumerable properties, inherited ones
// included. It runs as script so that whatever the object's enumeration throws (a proxy's traps) comes
// back as an exception; and it stops with null once there are more keys than the conversion allows.
constexpr std::string_view listKeysBody = "var keys = [];\n"
                                          "for (var key in object) {\n"
                                          "  if (keys.length >= limit) return null;\n"
                                          "  keys[keys.length] = key;\n"
                                          "}\n"
                                          "return keys;\n";

std::string threw(std::string_view what, JSContextRef context, JSValueRef exception) {
    return std::string(what) + " threw: " + script::describeException(context, exception);
}

// The state of one conversion: the objects on the path from the root (a cycle returns to one of them),
// the values still allowed (shared parts are converted each time they are reached) and the key lister,
// made when the first map is reached.
struct Walk {
    std::vector<JSObjectRef> path;
    std::size_t budget = maxConvertedValues;
    JSObjectRef listKeys = nullptr;
};

foundation::Error tooLarge() { return conversionError("A value is too large to pass to a native module"); }

foundation::Result<Value> convert(JSContextRef context, JSValueRef value, Walk& walk);

foundation::Result<Value> convertList(JSContextRef context, JSObjectRef array, Walk& walk) {
    JSValueRef exception = nullptr;
    const script::JsString lengthName("length");
    const JSValueRef lengthValue = JSObjectGetProperty(context, array, lengthName.get(), &exception);
    if (exception) return conversionError(threw("Reading the length of a list", context, exception));
    const double length = JSValueToNumber(context, lengthValue, &exception);
    if (exception || !std::isfinite(length) || length < 0) return conversionError("A list has no usable length");
    // Every element costs one value, holes included: a list longer than the budget is refused before
    // anything is reserved or read.
    if (length > static_cast<double>(walk.budget)) return tooLarge();
    const auto count = static_cast<std::size_t>(length);
    ValueList list;
    list.reserve(std::min(count, maxReservedElements));
    for (std::size_t i = 0; i < count; ++i) {
        const JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), &exception);
        if (exception) return conversionError(threw("Reading a list element", context, exception));
        list.push_back(MARVOLEN_TRY(convert(context, element, walk)));
    }
    return Value(std::move(list));
}

// The keys of the object, or the error of listing them.
foundation::Result<std::vector<script::JsString>> listKeys(JSContextRef context, JSObjectRef object, Walk& walk) {
    JSValueRef exception = nullptr;
    if (walk.listKeys == nullptr) {
        const script::JsString parameters[] = {script::JsString("object"), script::JsString("limit")};
        const JSStringRef names[] = {parameters[0].get(), parameters[1].get()};
        const script::JsString body(listKeysBody);
        walk.listKeys = JSObjectMakeFunction(context, nullptr, 2, names, body.get(), nullptr, 1, &exception);
        if (exception || walk.listKeys == nullptr) return conversionError("The properties of a map cannot be listed");
    }
    const JSValueRef arguments[] = {object, JSValueMakeNumber(context, static_cast<double>(walk.budget))};
    const JSValueRef keys = JSObjectCallAsFunction(context, walk.listKeys, nullptr, 2, arguments, &exception);
    if (exception) return conversionError(threw("Listing the properties of a map", context, exception));
    if (keys == nullptr || !JSValueIsArray(context, keys)) return tooLarge();
    JSObjectRef keyList = JSValueToObject(context, keys, nullptr);
    const script::JsString lengthName("length");
    const double count =
        JSValueToNumber(context, JSObjectGetProperty(context, keyList, lengthName.get(), nullptr), nullptr);
    if (!(count >= 0 && count <= static_cast<double>(walk.budget))) return tooLarge();
    std::vector<script::JsString> result;
    result.reserve(std::min(static_cast<std::size_t>(count), maxReservedElements));
    for (unsigned i = 0; i < static_cast<unsigned>(count); ++i) {
        const JSValueRef key = JSObjectGetPropertyAtIndex(context, keyList, i, &exception);
        JSStringRef text = exception ? nullptr : JSValueToStringCopy(context, key, &exception);
        if (exception || text == nullptr) {
            if (text) JSStringRelease(text);
            return conversionError("The properties of a map cannot be listed");
        }
        result.push_back(script::JsString::adopt(text));
    }
    return result;
}

foundation::Result<Value> convertMap(JSContextRef context, JSObjectRef object, Walk& walk) {
    // Listing the keys makes a name for every element of a typed array at once, at a cost far beyond what
    // the array took to make; one with more elements than the budget is refused before that.
    if (JSValueGetTypedArrayType(context, object, nullptr) != kJSTypedArrayTypeNone &&
        JSObjectGetTypedArrayLength(context, object, nullptr) > walk.budget) {
        return tooLarge();
    }
    const std::vector<script::JsString> keys = MARVOLEN_TRY(listKeys(context, object, walk));
    ValueMap map;
    for (const script::JsString& name : keys) {
        std::string key = name.toStdString();
        if (!name.isWellFormed()) {
            return conversionError("A property name with a lone surrogate cannot be passed to a native module");
        }
        JSValueRef exception = nullptr;
        const JSValueRef property = JSObjectGetProperty(context, object, name.get(), &exception);
        if (exception) return conversionError(threw("Reading the property " + key, context, exception));
        map.insert_or_assign(std::move(key), MARVOLEN_TRY(convert(context, property, walk)));
    }
    return Value(std::move(map));
}

// A string primitive converts without running script: its text, or its code units when it holds a lone
// surrogate.
Value convertString(JSContextRef context, JSValueRef value) {
    const script::JsString text = script::JsString::adopt(JSValueToStringCopy(context, value, nullptr));
    if (!text.isWellFormed()) return Value(IllFormedText{text.characters()});
    return Value(text.toStdString());
}

foundation::Result<Value> convert(JSContextRef context, JSValueRef value, Walk& walk) {
    if (walk.budget == 0) return tooLarge();
    --walk.budget;
    switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull: return Value(Null{});
    case kJSTypeBoolean: return Value(JSValueToBoolean(context, value));
    case kJSTypeNumber: return Value(JSValueToNumber(context, value, nullptr));
    case kJSTypeString: return convertString(context, value);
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
        values.push_back(MARVOLEN_TRY(valueFromScript(context, argument)));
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
        JSValueRef operator()(const IllFormedText& t) const {
            const script::JsString text(std::u16string_view(t.units));
            return JSValueMakeString(context, text.get());
        }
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
