#pragma once
// The safe-area package's stand-in component view of its padded view, registered by name.

#include "platform/script/ComponentView.h"

namespace marvolen::packages {

class SafeAreaViewComponentView : public script::ComponentView {};

} // namespace marvolen::packages
