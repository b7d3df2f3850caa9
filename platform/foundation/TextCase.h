#pragma once
// Locale-independent case mapping of UTF-8 text (full Unicode lower-casing, as in the root locale).

#include <string>
#include <string_view>

namespace marvolen::foundation {

std::string lowercased(std::string_view text);

} // namespace marvolen::foundation
