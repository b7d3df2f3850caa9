#include "platform/modules-core/ScriptModules.h"

#include "platform/modules-core/ModuleBase.h"
#include "platform/modules-core/ModuleCall.h"
#include "platform/modules-core/ScriptValues.h"
#include "platform/ui/RunLoop.h"

#include <memory>

namespace marvolen::modules {
namespace {

script::PromiseSettler::ValueMaker rejection(foundation::Error error) {
    return [error = std::move(error)](JSContextRef context) { return errorToScript(context, error); };
}

// The value is held on the heap: the maker only moves a pointer between threads.
script::PromiseSettler::ValueMaker resolution(Value value) {
    return [held = std::make_unique<const Value>(std::move(value))](JSContextRef context) {
        return valueToScript(context, *held);
    };
}

JSValueRef callFromScript(script::ScriptHost& host, const std::shared_ptr<const AsyncFunctionDefinition>& function,
                          JSContextRef context, std::span<const JSValueRef> arguments, JSValueRef* exception) {
    std::optional<script::PendingPromises::Made> made = host.makePromise(exception);
    if (!made) return nullptr;
    foundation::Result<ValueList> converted = argumentsFromScript(context, arguments);
    if (!converted) {
        made->settler.reject(rejection(std::move(converted).takeError()));
        return made->promise;
    }
    // The body's work keeps the loop the call came from open until it has settled, even when the host
    // is gone by then: the process must not end under it. The script runs on a loop, so there is one.
    callAsyncFunction(*function, std::move(converted).value(),
                      [settler = std::move(made->settler),
                       work = ui::OutstandingCall(*ui::RunLoop::current())](foundation::Result<Value> result) mutable {
                          if (!result) {
                              settler.reject(rejection(std::move(result).takeError()));
                              return;
                          }
                          settler.resolve(resolution(std::move(result).takeValue()));
                      });
    return made->promise;
}

} // namespace

void installScriptModules(script::ScriptHost& host, const AppContext& context) {
    JSGlobalContextRef jsContext = host.context();
    JSObjectRef modules = JSObjectMake(jsContext, nullptr, nullptr);
    for (const std::string& name : context.moduleNames()) {
        const ModuleDefinition definition = context.module(name)->definition();
        JSObjectRef moduleObject = JSObjectMake(jsContext, nullptr, nullptr);
        for (const AsyncFunctionDefinition& asyncFunction : definition.asyncFunctions) {
            auto function = std::make_shared<const AsyncFunctionDefinition>(asyncFunction);
            JSObjectRef native = script::makeNativeFunction(
                jsContext, [&host, function](JSContextRef c, std::span<const JSValueRef> arguments, JSValueRef* exception) {
                    return callFromScript(host, function, c, arguments, exception);
                });
            script::setProperty(jsContext, moduleObject, asyncFunction.name, native);
        }
        script::setProperty(jsContext, modules, name, moduleObject);
    }
    host.defineHostProperty(scriptModulesPropertyName, modules);
}

} // namespace marvolen::modules
