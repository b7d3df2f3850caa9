#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using marvolen::foundation::isWellFormedUtf16;
using marvolen::foundation::utf16FromUtf8;
using marvolen::foundation::utf8FromUtf16;
using namespace std::string_literals;

// Test that valid UTF-8, NUL and four-byte characters included, is carried whole, and that each maximal
// ill-formed subpart becomes one U+FFFD (the cases of the Unicode standard's table 3-8 among them).
TEST(Utf8Test, DecodesWholeAndReplacesEachMaximalSubpart) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"a\0b"s, u"a\0b"s},
        {"é✅😀", u"é✅😀"},
        {"\xff", u"\uFFFD"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                  // overlong: C0 is never a lead
        {"\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},        // overlong three-byte form
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},        // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xe2\x9c", u"\uFFFD"},                        // a cut three-byte sequence is one subpart
        {"\xf0\x9f\x98x", u"\uFFFDx"},                  // a cut four-byte sequence, then ASCII
        {"a\x80\x80z", u"a\uFFFD\uFFFDz"},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         u"\x61\uFFFD\uFFFD\uFFFD\x62\uFFFD\x63\uFFFD\uFFFD\x64"}, // the standard's own example
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(utf16FromUtf8(utf8), utf16) << utf8;
}

// Test that UTF-16 becomes UTF-8 with every code unit kept: pairs as one character, lone surrogates in
// their three-byte generalized form, which no valid UTF-8 holds.
TEST(Utf8Test, EncodesEveryCodeUnitAndTellsLoneSurrogates) {
    EXPECT_EQ(utf8FromUtf16(u"a\0😀é"s), "a\0😀é"s);
    EXPECT_EQ(utf8FromUtf16(u"x\xD800y"), "x\xED\xA0\x80y");
    EXPECT_EQ(utf8FromUtf16(u"\xDC00"), "\xED\xB0\x80");
    EXPECT_EQ(utf8FromUtf16(u"\xDE00\xD83D"), "\xED\xB8\x80\xED\xA0\xBD"); // a pair in the wrong order
    EXPECT_TRUE(isWellFormedUtf16(u"a😀\0"s));
    for (const std::u16string text : {u"\xD800", u"x\xDC00", u"\xDE00\xD83D", u"\xD800\xD800\xDC00"}) {
        EXPECT_FALSE(isWellFormedUtf16(text));
    }
}

} // namespace
