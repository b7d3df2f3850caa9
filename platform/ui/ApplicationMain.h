#pragma once
// The application's main: makes the application object and its delegate by class name, delivers the
// launch (without options: a process started from a command line has none) as the main run loop's
// first task, and runs that loop on the calling thread, which must be the main thread.
//
// principalClassName null means the default Application class; otherwise it names a registered class
// derived from Application. delegateClassName names a registered class whose instances are
// ApplicationDelegates, or is null for no delegate. applicationMain returns 0 once the loop has ended
// (its queue empty with no outstanding call, or SIGINT/SIGTERM) and the delegate and the application
// have been released; it returns 1, having logged why, when a class cannot be found or made, or when
// called off the main thread.

namespace marvolen::ui {

[[nodiscard]] int applicationMain(int argc, char** argv, const char* principalClassName,
                                  const char* delegateClassName);

} // namespace marvolen::ui
