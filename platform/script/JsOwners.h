#pragma once
// RAII owners of JavaScriptCore handles: each handle has exactly one owner, released when the owner
// goes. Owners are move-only. A JsProtectedValue keeps a value alive across calls (the collector does
// not take it) and must go before the context it belongs to.

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <string_view>
#include <utility>

namespace marvolen::script {

class JsGlobalContext {
public:
    JsGlobalContext() : context_(JSGlobalContextCreate(nullptr)) {}
    ~JsGlobalContext() {
        if (context_) JSGlobalContextRelease(context_);
    }
    JsGlobalContext(JsGlobalContext&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}
    JsGlobalContext& operator=(JsGlobalContext&&) = delete;
    JsGlobalContext(const JsGlobalContext&) = delete;
    JsGlobalContext& operator=(const JsGlobalContext&) = delete;

    JSGlobalContextRef get() const { return context_; }

private:
    JSGlobalContextRef context_;
};

// A script text. Made from UTF-8, every byte sequence that is not UTF-8 becomes U+FFFD and everything
// else, NUL included, is carried whole. Read back, every UTF-16 code unit is carried: toStdString() gives
// UTF-8 with a lone surrogate in its generalized form (platform/foundation/Utf8.h), which is valid UTF-8
// exactly when isWellFormed().
class JsString {
public:
    explicit JsString(std::string_view text);
    explicit JsString(std::u16string_view text);
    // Takes over a string that a JavaScriptCore call returned with a reference already counted.
    static JsString adopt(JSStringRef string) { return JsString(string); }
    ~JsString() {
        if (string_) JSStringRelease(string_);
    }
    JsString(JsString&& other) noexcept : string_(std::exchange(other.string_, nullptr)) {}
    JsString& operator=(JsString&&) = delete;
    JsString(const JsString&) = delete;
    JsString& operator=(const JsString&) = delete;

    JSStringRef get() const { return string_; }
    std::u16string characters() const;
    std::string toStdString() const;
    bool isWellFormed() const;

private:
    explicit JsString(JSStringRef string) : string_(string) {}
    JSStringRef string_;
};

class JsClass {
public:
    explicit JsClass(const JSClassDefinition& definition) : class_(JSClassCreate(&definition)) {}
    ~JsClass() {
        if (class_) JSClassRelease(class_);
    }
    JsClass(const JsClass&) = delete;
    JsClass& operator=(const JsClass&) = delete;

    JSClassRef get() const { return class_; }

private:
    JSClassRef class_;
};

class JsProtectedValue {
public:
    JsProtectedValue(JSContextRef context, JSValueRef value) : context_(context), value_(value) {
        if (value_) JSValueProtect(context_, value_);
    }
    ~JsProtectedValue() {
        if (value_) JSValueUnprotect(context_, value_);
    }
    JsProtectedValue(JsProtectedValue&& other) noexcept
        : context_(other.context_), value_(std::exchange(other.value_, nullptr)) {}
    JsProtectedValue& operator=(JsProtectedValue&&) = delete;
    JsProtectedValue(const JsProtectedValue&) = delete;
    JsProtectedValue& operator=(const JsProtectedValue&) = delete;

    JSValueRef get() const { return value_; }

private:
    JSContextRef context_;
    JSValueRef value_;
};

} // namespace marvolen::script
