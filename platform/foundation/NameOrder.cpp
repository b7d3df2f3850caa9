#include "platform/foundation/NameOrder.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace marvolen::foundation {
namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorOwner = std::unique_ptr<UCollator, CollatorCloser>;

// The locale name the process runs under, as the C library reads it from the environment.
std::string processLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

CollatorOwner makeCollator() {
    std::string locale = processLocale();
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
        locale = ""; // root collation
    } else if (const std::size_t dot = locale.find_first_of(".@"); dot != std::string::npos) {
        locale.resize(dot);
    }
    UErrorCode status = U_ZERO_ERROR;
    CollatorOwner collator(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator.reset(ucol_open("", &status));
    }
    if (collator) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
    return collator;
}

// One collator per process; ICU allows concurrent comparisons on a collator that is not modified.
const UCollator* collator() {
    static const CollatorOwner instance = makeCollator();
    return instance.get();
}

} // namespace

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    const UCollator* c = collator();
    if (c == nullptr) {
        return a.compare(b) <=> 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                     static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) {
        return a.compare(b) <=> 0;
    }
    return result == UCOL_LESS ? std::weak_ordering::less
           : result == UCOL_GREATER ? std::weak_ordering::greater
                                    : std::weak_ordering::equivalent;
}

void sortByLocalizedStandardOrder(std::vector<std::string>& names) {
    // Names the collation ties (frame1.png, frame01.png) would otherwise keep the listing's order, which
    // differs between file systems; their bytes decide, so one folder gives one order everywhere.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::weak_ordering collated = localizedStandardCompare(a, b);
        return collated == std::weak_ordering::less || (collated == std::weak_ordering::equivalent && a < b);
    });
}

} // namespace marvolen::foundation
