/*
 * Reports a failed check on standard error, naming the condition, the message when one is given,
 * and the file and line, then aborts the process.
 */
#include "platform/foundation/Check.h"

#include <cstdio>
#include <cstdlib>

namespace marvolen::foundation {

void checkFailed(const char* condition, const char* message, const char* file, int line) {
    if (message) {
        std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, condition, message);
    } else {
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    }
    std::fflush(stderr);
    std::abort();
}

} // namespace marvolen::foundation
