#include "platform/foundation/NameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// The collator is made once per process from the environment, so every test of this executable sets the
// locale before its first comparison, and the tests of other locales run in a fresh child process.

namespace {

using marvolen::foundation::localizedStandardCompare;
using marvolen::foundation::sortByLocalizedStandardOrder;

class NameOrderCLocaleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C", 1);
    }
};

// Test that the C locale gives the root order with numbers compared by value.
TEST_F(NameOrderCLocaleTest, SortsInRootOrderWithNumbers) {
    std::vector<std::string> names = {"frame10.png", "b.png", "A.PNG", "frame2.png", "a.png"};
    sortByLocalizedStandardOrder(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "A.PNG", "b.png", "frame2.png", "frame10.png"}));

    EXPECT_EQ(localizedStandardCompare("frame2.png", "frame10.png"), std::weak_ordering::less);
    EXPECT_EQ(localizedStandardCompare("frame10.png", "frame2.png"), std::weak_ordering::greater);
    EXPECT_EQ(localizedStandardCompare("a.png", "a.png"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedStandardCompare("", "a.png"), std::weak_ordering::less);
}

// Test that names the collation calls the same come in the order of their bytes, whatever order they
// came in, and that the collation still decides everything else.
TEST_F(NameOrderCLocaleTest, TiesGoInTheOrderOfTheirBytes) {
    ASSERT_EQ(localizedStandardCompare("frame1.png", "frame01.png"), std::weak_ordering::equivalent);
    ASSERT_EQ(localizedStandardCompare("1.png", "001.png"), std::weak_ordering::equivalent);

    const std::vector<std::string> expected = {"001.png", "01.png", "1.png",        "2.png",       "a.png",
                                               "b.png",   "frame001.png", "frame01.png", "frame1.png", "frame10.png"};
    std::vector<std::string> names = {"frame10.png", "1.png", "b.png", "frame1.png", "01.png",
                                      "a.png",       "2.png", "frame001.png", "001.png", "frame01.png"};
    std::mt19937 shuffler(7);
    for (int permutation = 0; permutation < 24; ++permutation) {
        std::shuffle(names.begin(), names.end(), shuffler);
        std::vector<std::string> sorted = names;
        sortByLocalizedStandardOrder(sorted);
        EXPECT_EQ(sorted, expected) << "permutation " << permutation;
    }
}

// Test that names that are not valid UTF-8 are ordered consistently and do not crash the sort.
TEST_F(NameOrderCLocaleTest, InvalidUtf8IsOrderedConsistently) {
    std::vector<std::string> names = {"\xff\xfe.png", "b.png", "a\xc3.png", "\x80", "a.png", "", "\xc3\xa9.png",
                                      std::string("nul\0byte.png", 12), "frame\xff" "2.png", "frame10.png"};
    for (int round = 0; round < 4; ++round) {
        names.insert(names.end(), names.begin(), names.end());
    }
    sortByLocalizedStandardOrder(names);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return localizedStandardCompare(a, b) == std::weak_ordering::less;
    }));
    for (const std::string& a : names) {
        for (const std::string& b : {names.front(), names[names.size() / 2], names.back()}) {
            EXPECT_EQ(localizedStandardCompare(a, b), 0 <=> localizedStandardCompare(b, a));
        }
    }
}

struct LocaleCase {
    const char* lcAll;
    const char* lang;
    bool rootOrder; // "ä" with "a" (root) rather than after "z" (Swedish)
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
}

class NameOrderLocaleTest : public testing::TestWithParam<LocaleCase> {};

// Test that the collation follows the process's locale, and that C and POSIX mean the root collation.
TEST_P(NameOrderLocaleTest, FollowsTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, so a fresh collator
    const LocaleCase c = GetParam();
    const int rootExit = 10;
    const int otherExit = 11;
    EXPECT_EXIT(
        {
            unsetenv("LC_ALL");
            unsetenv("LC_COLLATE");
            unsetenv("LANG");
            if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
            if (c.lang) setenv("LANG", c.lang, 1);
            const bool root = localizedStandardCompare("\xc3\xa4.png", "z.png") == std::weak_ordering::less;
            const bool numeric = localizedStandardCompare("frame2.png", "frame10.png") == std::weak_ordering::less;
            std::_Exit(!numeric ? 1 : root ? rootExit : otherExit);
        },
        testing::ExitedWithCode(c.rootOrder ? rootExit : otherExit), "");
}

INSTANTIATE_TEST_SUITE_P(Table, NameOrderLocaleTest,
                         testing::Values(LocaleCase{"C", nullptr, true}, LocaleCase{"POSIX", nullptr, true},
                                         LocaleCase{"C.UTF-8", nullptr, true},
                                         LocaleCase{nullptr, nullptr, true},
                                         LocaleCase{"sv_SE.UTF-8", nullptr, false},
                                         LocaleCase{nullptr, "sv_SE.UTF-8", false},
                                         LocaleCase{"", "sv_SE.UTF-8", false},
                                         LocaleCase{"C", "sv_SE.UTF-8", true}));

} // namespace
