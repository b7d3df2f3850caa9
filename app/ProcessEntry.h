#pragma once
// The process entry: runs the application's main with no principal class and the delegate class
// AppDelegate, and returns 0 whatever the application's main returned.

namespace marvolen::app {

int runProcessEntry(int argc, char** argv);

} // namespace marvolen::app
