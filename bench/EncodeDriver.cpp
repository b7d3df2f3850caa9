// Calls "encode" of the encoder module through the module call path, exactly as a script would: the
// options map in, the output path (exit status 0) or the error's domain, code and message (exit status 1)
// out. Usage:
//   encode-driver FOLDER FPS WIDTH HEIGHT OUTPUT [CONTAINER]

#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/ModuleCall.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace marvolen;
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s FOLDER FPS WIDTH HEIGHT OUTPUT [CONTAINER]\n", argv[0]);
        return 2;
    }
    // Progress lines are for the system log; the benchmark keeps its output quiet unless asked.
    if (std::getenv("MARVOLEN_QUIET") != nullptr) {
        (void)foundation::setLogSink([](std::string_view) {});
    }
    modules::ValueMap options{{"folder", std::string(argv[1])},
                              {"fps", std::strtod(argv[2], nullptr)},
                              {"width", std::strtod(argv[3], nullptr)},
                              {"height", std::strtod(argv[4], nullptr)},
                              {"output", std::string(argv[5])}};
    if (argc == 7) options["container"] = std::string(argv[6]);

    const encoder::ExpoImageSequenceEncoderModule module{std::weak_ptr<modules::AppContext>{}};
    const modules::ModuleDefinition definition = module.definition();
    foundation::Result<modules::Value> result =
        modules::callAsyncFunctionAndWait(*definition.findAsyncFunction("encode"), {modules::Value(options)});
    if (!result) {
        const foundation::Error& e = result.error();
        std::fprintf(stderr, "error: %s %lld: %s\n", e.domain().c_str(), static_cast<long long>(e.code()),
                     e.localizedDescription().c_str());
        return 1;
    }
    std::printf("%s\n", result.value().asString()->c_str());
    return 0;
}
