#pragma once
// The frame-sequence video encoder as a native module: "ExpoImageSequenceEncoder" with one asynchronous
// function, "encode". The module keeps no state of its own; a request in flight does not need it.

#include "platform/modules-core/ModuleBase.h"

namespace marvolen::encoder {

class ExpoImageSequenceEncoderModule : public modules::ModuleBase {
public:
    using ModuleBase::ModuleBase;

    static constexpr std::string_view moduleName = "ExpoImageSequenceEncoder";

    modules::ModuleDefinition definition() const override;
};

} // namespace marvolen::encoder
