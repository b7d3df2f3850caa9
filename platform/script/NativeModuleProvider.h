#pragma once
// The module-provider operation: the one operation through which the host asks a provider object for
// its native module. A provider class declares the operation by name in its class-runtime
// registration (so the runtime's "answers this operation" test finds it) and implements it by
// deriving from NativeModuleProvider. The host calls it only on objects that answer the test.

#include "platform/script/NativeModule.h"

#include <memory>
#include <string_view>

namespace marvolen::script {

// The name of the provider interface, as diagnostics write it.
inline constexpr std::string_view moduleProviderInterfaceName = "NativeModuleProvider";
// The operation's name in the class runtime.
inline constexpr const char* moduleProviderOperation = "nativeModuleForName:";

class NativeModuleProvider {
public:
    NativeModuleProvider() = default;
    NativeModuleProvider(const NativeModuleProvider&) = delete;
    NativeModuleProvider& operator=(const NativeModuleProvider&) = delete;
    virtual ~NativeModuleProvider() = default;

    virtual std::shared_ptr<NativeModule> nativeModuleForName(std::string_view moduleName) = 0;
};

} // namespace marvolen::script
