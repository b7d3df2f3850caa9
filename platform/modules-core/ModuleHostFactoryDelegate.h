#pragma once
// The module framework's host-factory delegate base, a kind of the script host's default factory
// delegate. The framework's host factory works only with a delegate of this type.

#include "platform/script/HostFactoryDelegate.h"

namespace marvolen::modules {

class ModuleHostFactoryDelegate : public script::HostFactoryDelegate {};

} // namespace marvolen::modules
