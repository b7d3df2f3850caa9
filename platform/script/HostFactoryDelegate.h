#pragma once
// The script host's default factory delegate: the questions a host factory puts to its delegate.
// The defaults know no bundle. The dependency provider is a plain property: the delegate keeps what it
// is given, and a factory reads it no earlier than its start operation. Answers may be asked from any
// thread; the property is set and read on the main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/script/Bridge.h"
#include "platform/script/DependencyProvider.h"

#include <memory>
#include <optional>

namespace marvolen::script {

class HostFactoryDelegate : public foundation::Object {
public:
    // Where the bundle lies; none by default.
    virtual std::optional<foundation::Url> bundleURL() const;
    // The bundle of a bridge (which may be absent); none by default.
    virtual std::optional<foundation::Url> sourceURLForBridge(const Bridge* bridge) const;

    const std::shared_ptr<DependencyProvider>& dependencyProvider() const { return dependencyProvider_; }
    void setDependencyProvider(std::shared_ptr<DependencyProvider> provider) {
        dependencyProvider_ = std::move(provider);
    }

private:
    std::shared_ptr<DependencyProvider> dependencyProvider_;
};

} // namespace marvolen::script
