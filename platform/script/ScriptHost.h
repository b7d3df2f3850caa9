#pragma once
// One running script host: a JavaScriptCore global context with the global object `host`, which
// offers the bundle
//   host.registerRoot(name, fn)  registers the root component `name`, started by calling fn with its
//                                initial properties (a later registration of the name replaces it);
//   host.log(...texts)           writes one line to the system log: the texts joined by a blank;
//   host.onLink(fn)              adds fn to the host's link listeners, which the linking service
//                                calls with the text of each URL it delivers (Linking.h).
// Layers above add more to `host` with defineHostFunction / defineHostProperty before the bundle runs,
// and make promises that native work settles later with makePromise (PendingPromises.h).
//
// Everything here, the script included, runs on the main thread only. A ScriptHost neither moves nor
// copies; the native functions it defines may refer to it, since they die with its context.

#include "platform/foundation/Result.h"
#include "platform/script/JsOwners.h"
#include "platform/script/JsValues.h"
#include "platform/script/PendingPromises.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::script {

inline constexpr std::string_view scriptHostErrorDomain = "ScriptHostErrorDomain";

enum class ScriptHostErrorCode { ScriptThrew = 1, NoSuchRoot = 2 };

class ScriptHost {
public:
    // The name of the global object the bundle sees.
    static constexpr std::string_view hostObjectName = "host";

    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    JSGlobalContextRef context() const { return context_.get(); }
    JSObjectRef hostObject() const { return hostObject_; }

    void defineHostFunction(std::string_view name, NativeFunction function);
    void defineHostProperty(std::string_view name, JSValueRef value);

    // Runs a script; an exception it throws comes back as an error whose message describes it.
    [[nodiscard]] foundation::Result<void> evaluate(std::string_view source, std::string_view sourceURL);

    bool hasRoot(std::string_view name) const;

    // Calls the root's function with the initial properties and answers what it returned.
    [[nodiscard]] foundation::Result<JSValueRef> startRoot(std::string_view name, JSObjectRef initialProperties);

    // A new promise of the script that a settler settles later (see PendingPromises.h).
    [[nodiscard]] std::optional<PendingPromises::Made> makePromise(JSValueRef* exception);
    std::size_t pendingPromiseCount() const { return promises_->pendingCount(); }

    // Calls every link listener with the link's text; true when at least one returned without throwing.
    bool deliverLink(std::string_view link);

private:
    JSValueRef registerRoot(JSContextRef context, std::span<const JSValueRef> arguments, JSValueRef* exception);
    JSValueRef addLinkListener(JSContextRef context, std::span<const JSValueRef> arguments, JSValueRef* exception);

    JsGlobalContext context_;
    JSObjectRef hostObject_ = nullptr;
    // Declared after the context, so the values they hold are unprotected before it is released.
    std::map<std::string, JsProtectedValue, std::less<>> roots_;
    std::vector<JsProtectedValue> linkListeners_;
    std::shared_ptr<PendingPromises> promises_;
};

} // namespace marvolen::script
