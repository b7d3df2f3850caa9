#include "platform/script/JsOwners.h"

#include <vector>

namespace marvolen::script {

JsString::JsString(std::string_view text) : string_(nullptr) {
    // JSStringCreateWithUTF8CString stops at the first NUL; the text is copied so it has one.
    const std::string terminated(text);
    string_ = JSStringCreateWithUTF8CString(terminated.c_str());
}

std::string JsString::toStdString() const {
    if (!string_) return {};
    std::vector<char> buffer(JSStringGetMaximumUTF8CStringSize(string_));
    const std::size_t written = JSStringGetUTF8CString(string_, buffer.data(), buffer.size());
    return written == 0 ? std::string() : std::string(buffer.data(), written - 1);
}

} // namespace marvolen::script
