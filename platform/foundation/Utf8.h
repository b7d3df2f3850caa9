#pragma once
// UTF-8 and UTF-16 text, converted without cutting anything.
//
// Decoding UTF-8 goes one scalar value at a time; a byte sequence that is not well-formed UTF-8 is taken
// as its maximal ill-formed subparts (the Unicode standard's "maximal subpart" practice), each of which
// a lossy decoder replaces by one U+FFFD. Encoding UTF-16 carries every code unit: a lone surrogate,
// which no well-formed UTF-8 holds, becomes its three-byte generalized form (0xED 0xA0..0xBF 0x80..0xBF),
// so the result is valid UTF-8 exactly when the UTF-16 text is well-formed.

#include <cstddef>
#include <string>
#include <string_view>

namespace marvolen::foundation {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

struct Utf8Step {
    char32_t scalar = 0;    // the scalar value when valid
    std::size_t length = 1; // bytes taken: the sequence, or the maximal ill-formed subpart
    bool valid = false;
};

// The scalar value or ill-formed subpart that starts at position (which must lie inside the text).
[[nodiscard]] Utf8Step nextUtf8(std::string_view text, std::size_t position);

// The text as UTF-16, each maximal ill-formed subpart replaced by U+FFFD; NUL and every other valid
// scalar value carried as it is.
[[nodiscard]] std::u16string utf16FromUtf8(std::string_view text);

// The text as UTF-8, lone surrogates in their generalized form (see above).
[[nodiscard]] std::string utf8FromUtf16(std::u16string_view text);

// Whether every surrogate of the text is one half of a pair.
[[nodiscard]] bool isWellFormedUtf16(std::u16string_view text);

} // namespace marvolen::foundation
