#pragma once
// The base of every native view that implements a script component. Main thread only.

#include "platform/ui/View.h"

namespace marvolen::script {

class ComponentView : public ui::View {};

} // namespace marvolen::script
