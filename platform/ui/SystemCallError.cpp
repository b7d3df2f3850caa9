/*
 * Builds a Posix-caused error whose code is the errno and whose description puts what failed
 * before the strerror text.
 */
#include "platform/ui/SystemCallError.h"

#include <cstring>

namespace marvolen::ui {

foundation::Error systemCallError(std::string_view what, int errorNumber) {
    return foundation::Error::withDescription(std::string(systemCallErrorDomain), errorNumber,
                                              std::string(what) + ": " + std::strerror(errorNumber))
        .withCause({foundation::Error::Cause::Library::Posix, errorNumber});
}

} // namespace marvolen::ui
