/*
 * Builds a JavaScriptCore context whose global host object exposes three native functions, and
 * joins the linking receivers. registerRoot keeps one function per name in roots_, which hasRoot
 * and startRoot look up; onLink appends to linkListeners_, which deliverLink walks when Linking
 * hands over a link. evaluate and startRoot turn a thrown exception into an error of
 * scriptHostErrorDomain. The destructor leaves the receivers and releases promises, listeners and
 * roots before the context goes.
 */
#include "platform/script/ScriptHost.h"

#include "platform/foundation/Log.h"
#include "platform/script/HostLog.h"
#include "platform/script/Linking.h"
#include "platform/ui/MainThread.h"

namespace marvolen::script {
namespace {

constexpr std::string_view logSourceFile = "platform/script/ScriptHost";

foundation::Error scriptError(ScriptHostErrorCode code, std::string message) {
    return foundation::Error::withDescription(std::string(scriptHostErrorDomain), static_cast<int>(code),
                                              std::move(message));
}

} // namespace

// promises_ is made from context_.get() here, which relies on context_ being declared, and so
// built, before promises_.
ScriptHost::ScriptHost() : promises_(std::make_shared<PendingPromises>(context_.get())) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    JSGlobalContextRef context = context_.get();
    const JsString name("Marvolen");
    JSGlobalContextSetName(context, name.get());

    hostObject_ = JSObjectMake(context, nullptr, nullptr);
    setProperty(context, JSContextGetGlobalObject(context), hostObjectName, hostObject_);

    defineHostFunction("registerRoot", [this](JSContextRef ctx, std::span<const JSValueRef> arguments,
                                              JSValueRef* exception) {
        return registerRoot(ctx, arguments, exception);
    });
    defineHostFunction("log", [](JSContextRef ctx, std::span<const JSValueRef> arguments, JSValueRef* exception) {
        std::string line;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            // A text that cannot be made (its toString throws) throws in the script, and nothing is logged.
            std::optional<std::string> text = valueToString(ctx, arguments[i], exception);
            if (!text) return JSValueMakeUndefined(ctx);
            // A blank separates the texts: host.log("a", 2, true) writes the line a 2 true.
            if (i > 0) line += ' ';
            line += *text;
        }
        foundation::log(line);
        return JSValueMakeUndefined(ctx);
    });
    defineHostFunction("onLink", [this](JSContextRef ctx, std::span<const JSValueRef> arguments,
                                        JSValueRef* exception) {
        return addLinkListener(ctx, arguments, exception);
    });
    Linking::addReceiver(this);
}

ScriptHost::~ScriptHost() {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // Leaving the receivers first: Linking::deliverToHosts re-checks membership before each host,
    // so a host that ends during a delivery is skipped.
    Linking::removeReceiver(this);
    // The stores go in this order before context_ is destroyed; as the first member, it is
    // destroyed last.
    promises_.reset();
    linkListeners_.clear();
    roots_.clear();
}

void ScriptHost::defineHostFunction(std::string_view name, NativeFunction function) {
    defineHostProperty(name, makeNativeFunction(context_.get(), std::move(function)));
}

void ScriptHost::defineHostProperty(std::string_view name, JSValueRef value) {
    setProperty(context_.get(), hostObject_, name, value);
}

JSValueRef ScriptHost::registerRoot(JSContextRef context, std::span<const JSValueRef> arguments,
                                    JSValueRef* exception) {
    // Extra arguments are ignored; a missing or non-string name or a non-callable second argument
    // sets an Error and registers nothing.
    if (arguments.size() < 2 || !JSValueIsString(context, arguments[0]) || !JSValueIsObject(context, arguments[1]) ||
        !JSObjectIsFunction(context, JSValueToObject(context, arguments[1], nullptr))) {
        *exception = makeError(context, "host.registerRoot takes a name and a function");
        return nullptr;
    }
    std::optional<std::string> name = valueToString(context, arguments[0], exception);
    if (!name) return nullptr;
    // emplace keeps an existing key, hence the erase: after registerRoot("App", f) and
    // registerRoot("App", g), startRoot("App") calls g.
    roots_.erase(*name);
    roots_.emplace(std::move(*name), JsProtectedValue(context_.get(), arguments[1]));
    return nullptr;
}

JSValueRef ScriptHost::addLinkListener(JSContextRef context, std::span<const JSValueRef> arguments,
                                       JSValueRef* exception) {
    // Duplicates are not checked: a function passed twice is called twice for each link.
    if (arguments.empty() || !JSValueIsObject(context, arguments[0]) ||
        !JSObjectIsFunction(context, JSValueToObject(context, arguments[0], nullptr))) {
        *exception = makeError(context, "host.onLink takes a function");
        return nullptr;
    }
    linkListeners_.emplace_back(context_.get(), arguments[0]);
    return nullptr;
}

bool ScriptHost::deliverLink(std::string_view link) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    JSGlobalContextRef context = context_.get();
    bool delivered = false;
    // By index over the listeners there were at the start: a listener may add others.
    const std::size_t count = linkListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        JSObjectRef function = JSValueToObject(context, linkListeners_[i].get(), nullptr);
        JSValueRef arguments[] = {makeString(context, link)};
        JSValueRef exception = nullptr;
        JSObjectCallAsFunction(context, function, nullptr, 1, arguments, &exception);
        // A throwing listener is logged and skipped, and it does not count. With listeners A that
        // throws and B that returns, the answer is true; if both throw, false.
        if (exception) {
            hostLog(HostLogLevel::Error, logSourceFile, __LINE__, "A link listener threw: %@",
                    {describeException(context, exception)});
            continue;
        }
        // Whatever the listener returned counts; with no listeners the loop never runs and the
        // answer is false.
        delivered = true;
    }
    return delivered;
}

std::optional<PendingPromises::Made> ScriptHost::makePromise(JSValueRef* exception) {
    return promises_->make(exception);
}

foundation::Result<void> ScriptHost::evaluate(std::string_view source, std::string_view sourceURL) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    const JsString script(source);
    const JsString url(sourceURL);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context_.get(), script.get(), nullptr, url.get(), 1, &exception);
    if (exception) return scriptError(ScriptHostErrorCode::ScriptThrew, describeException(context_.get(), exception));
    return {};
}

bool ScriptHost::hasRoot(std::string_view name) const {
    return roots_.contains(name);
}

foundation::Result<JSValueRef> ScriptHost::startRoot(std::string_view name, JSObjectRef initialProperties) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    const auto root = roots_.find(name);
    if (root == roots_.end()) {
        // Example: startRoot("App") with nothing registered under that name answers the message No
        // root component named App is registered.
        return scriptError(ScriptHostErrorCode::NoSuchRoot,
                           "No root component named " + std::string(name) + " is registered");
    }
    JSGlobalContextRef context = context_.get();
    JSObjectRef function = JSValueToObject(context, root->second.get(), nullptr);
    JSValueRef arguments[] = {initialProperties};
    JSValueRef exception = nullptr;
    // The function runs with no this object, and its return value, undefined included, is answered
    // unchanged.
    JSValueRef result = JSObjectCallAsFunction(context, function, nullptr, 1, arguments, &exception);
    if (exception) return scriptError(ScriptHostErrorCode::ScriptThrew, describeException(context, exception));
    return result;
}

} // namespace marvolen::script
