#pragma once
// The encoder's log lines: each goes through foundation::log as one line, after the mark that says what
// kind of line it is ("🟢 [Encoder] " a step, "✅ [Encoder] " a success, "❌ [Encoder] " a failure).

#include "platform/foundation/Log.h"

#include <string>
#include <string_view>

namespace marvolen::encoder {

inline void logMarked(std::string_view mark, std::string_view text) {
    std::string line;
    line.reserve(mark.size() + text.size());
    line.append(mark).append(text);
    foundation::log(line);
}

inline void logStep(std::string_view text) { logMarked("🟢 [Encoder] ", text); }
inline void logSuccess(std::string_view text) { logMarked("✅ [Encoder] ", text); }
inline void logFailure(std::string_view text) { logMarked("❌ [Encoder] ", text); }

} // namespace marvolen::encoder
