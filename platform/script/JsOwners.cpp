/*
 * Converts between UTF-8, UTF-16 and JavaScriptCore strings for JsString.
 */
#include "platform/script/JsOwners.h"

#include "platform/foundation/Utf8.h"

#include <vector>

namespace marvolen::script {

// UTF-8 is first turned into UTF-16 and then handled by the UTF-16 constructor.
JsString::JsString(std::string_view text) : JsString(std::u16string_view(foundation::utf16FromUtf8(text))) {}

JsString::JsString(std::u16string_view text) : string_(nullptr) {
    // Copied code unit by code unit into JSChar, the engine's character type.
    const std::vector<JSChar> characters(text.begin(), text.end());
    string_ = JSStringCreateWithCharacters(characters.data(), characters.size());
}

std::u16string JsString::characters() const {
    // A moved-from owner holds no string and reads as empty.
    if (!string_) return {};
    const JSChar* characters = JSStringGetCharactersPtr(string_);
    return std::u16string(characters, characters + JSStringGetLength(string_));
}

std::string JsString::toStdString() const {
    return foundation::utf8FromUtf16(characters());
}

bool JsString::isWellFormed() const {
    return foundation::isWellFormedUtf16(characters());
}

} // namespace marvolen::script
