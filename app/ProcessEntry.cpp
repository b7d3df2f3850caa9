/*
 * Hands control to the platform's application main, naming the delegate class by its runtime
 * string, and always returns 0.
 */
#include "app/ProcessEntry.h"

#include "app/AppDelegate.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/ui/ApplicationMain.h"

#include <string>

namespace marvolen::app {

int runProcessEntry(int argc, char** argv) {
    // The name is held in a named string so that the C string passed on stays valid for the whole
    // call.
    const std::string delegateClassName = foundation::stringFromClass<AppDelegate>();
    [[maybe_unused]] const int status = ui::applicationMain(argc, argv, nullptr, delegateClassName.c_str());
    return 0;
}

} // namespace marvolen::app
