#pragma once
// Offers a context's modules to a running script host as host.modules: one object per registered
// module, under its definition's name, holding one function per asynchronous function of the
// definition. Main thread only.
//
// Calling such a function converts its arguments (ScriptValues.h) and returns a promise at once. The
// body runs through the module call path on the shared pool (ModuleCall.h), never on the main thread;
// its value or its error is handed back to the run loop the call was made on (the main run loop, where
// the script runs), where the promise resolves with the value or rejects with the error as the script
// sees it (message, "domain" and "code"). An argument that cannot be converted rejects the promise the
// same way without calling the body. While a promise is pending, and while a body runs even when its
// host is gone, that loop is held open. A call whose host is gone before it settles settles nothing.
// The functions hold their definitions, not the modules: a body needs no module instance.

#include "platform/modules-core/AppContext.h"
#include "platform/script/ScriptHost.h"

namespace marvolen::modules {

// The name of the property of `host` that holds the modules.
inline constexpr std::string_view scriptModulesPropertyName = "modules";

void installScriptModules(script::ScriptHost& host, const AppContext& context);

} // namespace marvolen::modules
