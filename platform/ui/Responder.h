#pragma once
// The base of objects that take part in event handling: the application, its delegate, views.
// It adds nothing yet beyond being a class-runtime Object.

#include "platform/foundation/Object.h"

namespace marvolen::ui {

class Responder : public foundation::Object {};

} // namespace marvolen::ui
