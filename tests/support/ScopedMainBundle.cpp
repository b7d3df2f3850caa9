/*
 * Owns the installed bundle; bundle_ is declared before previous_, so it exists before its address
 * is handed over.
 */
#include "tests/support/ScopedMainBundle.h"

namespace marvolen::foundation {

ScopedMainBundle::ScopedMainBundle(Bundle bundle)
    : bundle_(std::move(bundle)), previous_(Bundle::replaceMainBundle(&bundle_)) {}

ScopedMainBundle::~ScopedMainBundle() {
    Bundle::replaceMainBundle(previous_);
}

} // namespace marvolen::foundation
