#pragma once
// What a module provider hands the host (NativeModuleProvider.h).

#include "platform/foundation/Object.h"

#include <string>

namespace marvolen::script {

// A native module as the host holds it. The stand-in modules of this build carry only their name.
class NativeModule : public foundation::Object {
public:
    explicit NativeModule(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace marvolen::script
