/*
 * Declares the module to the runtime: its name and one asynchronous function, "encode", bound to
 * encode.
 */
#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"

#include "modules/image-sequence-encoder/EncodeFunction.h"

namespace marvolen::encoder {

modules::ModuleDefinition ExpoImageSequenceEncoderModule::definition() const {
    return modules::makeDefinition(modules::Name(std::string(moduleName)), modules::AsyncFunction("encode", &encode));
}

} // namespace marvolen::encoder
