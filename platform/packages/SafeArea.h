#pragma once
// The safe-area package's stand-ins: the component views of its provider and of its padded view,
// registered by name.

#include "platform/script/ComponentView.h"

namespace marvolen::packages {

class SafeAreaProviderComponentView : public script::ComponentView {};
class SafeAreaViewComponentView : public script::ComponentView {};

} // namespace marvolen::packages
