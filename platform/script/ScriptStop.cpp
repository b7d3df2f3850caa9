#include "platform/script/ScriptStop.h"

#include "platform/foundation/ProcessStop.h"

// Exported by libjavascriptcoregtk-4.1, which does not install the header that declares them.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, JSShouldTerminateCallback callback,
                                         void* data);
}

namespace marvolen::script {
namespace {

bool shouldEnd(JSContextRef context, void*) {
    if (foundation::stopRequested()) return true;
    // The engine asks once per limit it was given; giving it again asks again after the next interval.
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context), stopCheckInterval, shouldEnd, nullptr);
    return false;
}

} // namespace

void endScriptOnStop(JSGlobalContextRef context) {
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context), stopCheckInterval, shouldEnd, nullptr);
}

} // namespace marvolen::script
