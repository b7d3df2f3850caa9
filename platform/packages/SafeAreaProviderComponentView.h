#pragma once
// The safe-area package's stand-in component view of its provider, registered by name.

#include "platform/script/ComponentView.h"

namespace marvolen::packages {

class SafeAreaProviderComponentView : public script::ComponentView {};

} // namespace marvolen::packages
