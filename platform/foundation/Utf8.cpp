/*
 * Converts between UTF-8 and UTF-16 by hand. nextUtf8 decodes one scalar value or one maximal
 * ill-formed subpart. utf16FromUtf8 walks the text with it and splits values above U+FFFF into
 * surrogate pairs. utf8FromUtf16 joins pairs back and encodes each value with appendUtf8.
 */
#include "platform/foundation/Utf8.h"

namespace marvolen::foundation {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Picks one to four bytes by the value's size, with six payload bits in each continuation byte:
// U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

} // namespace

Utf8Step nextUtf8(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) return {lead, 1, true};
    // The well-formed sequences by lead byte (Unicode, table 3-7): how many continuation bytes follow,
    // and the range allowed for the first of them, which excludes overlong forms, surrogates and values
    // beyond U+10FFFF.
    std::size_t continuations = 0;
    char32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0F;
        // E0 80 would be an overlong form and ED A0 a surrogate, so the first continuation's range
        // is narrowed.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes, 0xC0, 0xC1 and 0xF5 to 0xFF never start a sequence, so each is one
        // ill-formed byte.
        return {0, 1, false};
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < continuations; ++k) {
        // Truncated input ends the subpart with the bytes taken so far: E2 82 at the end of the
        // text gives an invalid step of length 2.
        if (position + length >= text.size()) return {0, length, false};
        const auto byte = static_cast<unsigned char>(text[position + length]);
        // The offending byte is not taken, so it starts the next step: E2 41 gives an invalid step
        // of length 1, then 'A'.
        if (byte < low || byte > high) return {0, length, false};
        value = (value << 6) | (byte & 0x3F);
        ++length;
        // Only the first continuation has a narrowed range; the rest allow 0x80 to 0xBF.
        low = 0x80;
        high = 0xBF;
    }
    return {value, length, true};
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // No step yields more UTF-16 units than the bytes it takes, so this reserve is never outgrown.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = nextUtf8(text, i);
        i += step.length;
        const char32_t value = step.valid ? step.scalar : replacementCharacter;
        if (value < 0x10000) {
            out += static_cast<char16_t>(value);
        } else {
            // U+1F600 minus 0x10000 is 0xF600, whose high ten bits give 0xD83D and whose low ten
            // bits give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // The reverse of the split above: D83D DE00 gives back 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit); // a lone surrogate takes the generalized three-byte form
        }
    }
    return out;
}

bool isWellFormedUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair is taken as a whole; a surrogate left over after this check is unpaired.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace marvolen::foundation
