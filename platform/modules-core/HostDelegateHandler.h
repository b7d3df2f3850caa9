#pragma once
// A host-delegate handler: an object of a package that may answer questions about the script host in
// place of the application. Every question has a default of "no answer". The framework consults its
// handlers in their ranked order and takes the first answer (RankedHostDelegateHandlers.h).

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"

#include <optional>

namespace marvolen::modules {

class HostDelegateHandler : public foundation::Object {
public:
    // Where the host should load its bundle from; none by default.
    virtual std::optional<foundation::Url> bundleURL() const;
};

} // namespace marvolen::modules
