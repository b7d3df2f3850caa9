/*
 * Builds the media layer's errors: writerErrorDomain, the code's integer value, and the message as
 * the description.
 */
#include "platform/media/WriterError.h"

namespace marvolen::media {

foundation::Error writerError(WriterErrorCode code, std::string message) {
    return foundation::Error::withDescription(std::string(writerErrorDomain), static_cast<int>(code),
                                              std::move(message));
}

} // namespace marvolen::media
