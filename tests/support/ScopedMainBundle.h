#pragma once
// Makes Bundle::mainBundle() answer the given package for its lifetime; the earlier one comes back
// after. Made and destroyed while no other thread asks for the main bundle.

#include "platform/foundation/Bundle.h"

namespace marvolen::foundation {

class ScopedMainBundle {
public:
    explicit ScopedMainBundle(Bundle bundle);
    ~ScopedMainBundle();
    ScopedMainBundle(const ScopedMainBundle&) = delete;
    ScopedMainBundle& operator=(const ScopedMainBundle&) = delete;

private:
    Bundle bundle_;
    const Bundle* previous_;
};

} // namespace marvolen::foundation
