#pragma once
// The web view package's stand-in component view, registered by name.

#include "platform/script/ComponentView.h"

namespace marvolen::packages {

class WebPageView : public script::ComponentView {};

} // namespace marvolen::packages
