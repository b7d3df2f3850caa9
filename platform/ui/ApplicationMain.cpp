/*
 * Builds the application and an optional delegate from registered class names, turns the command
 * line into a list of URL arguments, then queues the launch and one open-URL task per URL on the
 * main run loop before running it. The StopSignals object on the stack covers class creation, the
 * run and the final wait. Once the loop ends, the delegate is dropped and the function blocks
 * until every outstanding call has closed.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/StopSignals.h"

#include <optional>
#include <string>
#include <vector>

namespace marvolen::ui {
namespace {

// Returned by each early exit from applicationMain.
constexpr int failureStatus = 1;

// A null name gives the plain Application. A name that is unregistered, or whose class does not
// derive from Application, is logged and yields null, which applicationMain turns into
// failureStatus.
std::shared_ptr<Application> makeApplication(const char* principalClassName) {
    if (principalClassName == nullptr) return std::make_shared<Application>();
    const foundation::Class* cls = foundation::classFromString(principalClassName);
    if (cls == nullptr || !cls->isSubclassOf<Application>()) {
        foundation::log(std::string("Application main: no application class named ") + principalClassName);
        return nullptr;
    }
    return std::dynamic_pointer_cast<Application>(cls->makeInstance());
}

// No base class is checked up front here. The dynamic cast after making an instance is the test,
// so a registered class of the wrong kind is still made once before it is rejected.
std::shared_ptr<ApplicationDelegate> makeDelegate(const char* delegateClassName) {
    const foundation::Class* cls = foundation::classFromString(delegateClassName);
    if (cls == nullptr) {
        foundation::log(std::string("Application main: no delegate class named ") + delegateClassName);
        return nullptr;
    }
    auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(cls->makeInstance());
    if (!delegate) {
        foundation::log(std::string("Application main: ") + delegateClassName +
                        " cannot be made as an application delegate");
    }
    return delegate;
}

// The arguments after the program's name that parse as absolute URLs; each other one is logged, so
// that a mistyped link is not dropped unseen.
std::vector<foundation::Url> urlArguments(const std::vector<std::string>& arguments) {
    std::vector<foundation::Url> urls;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::optional<foundation::Url> url = foundation::Url::parse(arguments[i]);
        // A parse result without a scheme counts as not a URL, the same as a parse failure.
        if (url && url->scheme()) {
            urls.push_back(std::move(*url));
        } else {
            foundation::log("Application main: ignoring the argument \u201c" + arguments[i] +
                            "\u201d, which is not a URL");
        }
    }
    return urls;
}

} // namespace

int applicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName) {
    if (!isMainThread()) {
        foundation::log("Application main: must be called on the main thread");
        return failureStatus;
    }
    RunLoop& loop = mainRunLoop();
    // Made before anything starts a thread, so that every thread inherits the blocked stop signals.
    StopSignals stopSignals(loop);
    std::shared_ptr<Application> application = makeApplication(principalClassName);
    if (!application) return failureStatus;
    std::vector<std::string> arguments;
    // A null argv or a null entry is skipped rather than read, so arguments may hold fewer than
    // argc strings.
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
    }
    std::vector<foundation::Url> urls = urlArguments(arguments);
    // Taken before arguments is moved into the application, because the moved-from vector can no
    // longer be relied on.
    const bool hasArguments = arguments.size() > 1;
    application->setArguments(std::move(arguments));

    if (delegateClassName != nullptr) {
        std::shared_ptr<ApplicationDelegate> delegate = makeDelegate(delegateClassName);
        if (!delegate) return failureStatus;
        application->setDelegate(std::move(delegate));
    }

    std::optional<LaunchOptions> launchOptions;
    if (hasArguments) launchOptions.emplace();
    // A URL can only come from an argument, so whenever urls is non-empty, hasArguments was true
    // and the optional is engaged.
    if (!urls.empty()) launchOptions->emplace(std::string(launchOptionsURLKey), urls.front());
    // Posted before the URL tasks so it runs first, since the queue runs in post order. The
    // delegate is read when the task runs, not when it is posted.
    loop.post([application, launchOptions = std::move(launchOptions)] {
        if (const auto& delegate = application->delegate()) {
            [[maybe_unused]] const bool launched =
                delegate->didFinishLaunching(*application, launchOptions ? &*launchOptions : nullptr);
        }
    });
    // Each URL is moved into its own task; urls is not read afterwards.
    for (foundation::Url& url : urls) {
        loop.post([application, url = std::move(url)] {
            if (const auto& delegate = application->delegate()) {
                [[maybe_unused]] const bool opened = delegate->openURL(*application, url, nullptr);
            }
        });
    }
    // With true, run uses the StopSignals made above, which is the active one, instead of making
    // its own.
    if (loop.run(true) == RunLoop::EndReason::Signal) {
        foundation::log("Application main: stopped by a signal");
    }
    // Cleared here, so the delegate is released before the wait rather than whenever the last task
    // capturing the application is dropped.
    application->setDelegate(nullptr);
    // Native work that the script started may still run (a stop has cancelled its writers); no worker
    // may be left running once this returns and the process ends.
    loop.waitForOutstandingCalls();
    // Every end reason, Idle, Stopped or Signal, returns 0.
    return 0;
}

} // namespace marvolen::ui
