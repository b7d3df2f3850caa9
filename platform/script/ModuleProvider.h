#pragma once
// The module-provider operation: the one operation through which the host asks a provider object for
// its native module. A provider class declares the operation by name in its class-runtime
// registration (so the runtime's "answers this operation" test finds it) and implements it by
// deriving from NativeModuleProvider. The host calls it only on objects that answer the test.

#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace marvolen::script {

// The name of the provider interface, as diagnostics write it.
inline constexpr std::string_view moduleProviderInterfaceName = "NativeModuleProvider";
// The operation's name in the class runtime.
inline constexpr const char* moduleProviderOperation = "nativeModuleForName:";

// A native module as the host holds it. The stand-in modules of this build carry only their name.
class NativeModule : public foundation::Object {
public:
    explicit NativeModule(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class NativeModuleProvider {
public:
    NativeModuleProvider() = default;
    NativeModuleProvider(const NativeModuleProvider&) = delete;
    NativeModuleProvider& operator=(const NativeModuleProvider&) = delete;
    virtual ~NativeModuleProvider() = default;

    virtual std::shared_ptr<NativeModule> nativeModuleForName(std::string_view moduleName) = 0;
};

} // namespace marvolen::script
