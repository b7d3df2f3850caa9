/*
 * Lower-cases UTF-8 text through an ICU case map opened afresh on each call and closed by the
 * unique_ptr, giving the text back unchanged when ICU fails or the text is empty.
 */
#include "platform/foundation/TextCase.h"

#include <unicode/ucasemap.h>

#include <memory>

namespace marvolen::foundation {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

} // namespace

std::string lowercased(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    if (U_FAILURE(status) || text.empty()) {
        return std::string(text);
    }
    // Lower-casing can grow UTF-8 text; retry once with the size ICU asks for.
    std::string out(text.size() + 8, '\0');
    const auto length = static_cast<int32_t>(text.size());
    // When the buffer is too small, ICU still reports the full length it needs in needed, which
    // the retry below uses as the exact size.
    int32_t needed = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<std::size_t>(needed), '\0');
        needed = ucasemap_utf8ToLower(map.get(), out.data(), needed, text.data(), length, &status);
    }
    // A failure on either attempt falls back to the input rather than to a partial result.
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    // The first buffer is text.size() + 8, so it is cut to the length written: "ABC" fills 3 of 11
    // bytes.
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

} // namespace marvolen::foundation
