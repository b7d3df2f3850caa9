#pragma once
// The localized standard order of names, the order a file browser lists them in: ICU collation for the
// process's locale with numeric ordering on ("frame2" before "frame10"). The C and POSIX locales use the
// root collation, so "a.png", "A.PNG", "b.png" come in that order.

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::foundation {

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);

// Sorts ascending by localizedStandardCompare; names that it calls the same go in the order of their
// bytes, so the result does not depend on the order the names came in.
void sortByLocalizedStandardOrder(std::vector<std::string>& names);

} // namespace marvolen::foundation
