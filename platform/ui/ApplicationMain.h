#pragma once
// The application's main: makes the application object and its delegate by class name, delivers the
// launch as the main run loop's first task, and runs that loop on the calling thread, which must be
// the main thread.
//
// The command line is read the way a desktop program reads the URLs it is opened with: every argument
// after the program's name that parses as an absolute URL (one with a scheme) is delivered after the
// launch as an open-URL event without options, one task per URL, in order. The launch has no options
// when the command line holds nothing after the program's name; otherwise it has options, which hold
// the first URL under launchOptionsURLKey when there is one, so the launch can tell whether it was
// started bare, with a URL, or with arguments that are none. Every other argument is logged as not a
// URL, one line each, and is only kept in the application's arguments.
//
// principalClassName null means the default Application class; otherwise it names a registered class
// derived from Application. delegateClassName names a registered class whose instances are
// ApplicationDelegates, or is null for no delegate. applicationMain returns 0 once the loop has ended
// (its queue empty with no outstanding call, or SIGINT/SIGTERM), the delegate and the application
// have been released and no outstanding call is left open (after a signal, the native work that calls
// stand for ends early: its writers are cancelled); it returns 1, having logged why, when a class
// cannot be found or made, or when called off the main thread. For its whole run SIGINT and SIGTERM
// are taken as a request to stop (StopSignals.h): a second one, or a stop that takes longer than the
// grace period, ends the process at once with status 128 + the signal's number.

namespace marvolen::ui {

[[nodiscard]] int applicationMain(int argc, char** argv, const char* principalClassName,
                                  const char* delegateClassName);

} // namespace marvolen::ui
