/*
 * Checks that a Value answers only for the kind it holds. Each row pairs a constructed value with
 * its expected kind name and one flag per kind, and the loop compares the kind name, isNull and
 * whether each accessor gives a non-null pointer against those flags.
 */
#include "platform/modules-core/Value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace marvolen::modules;

// Test that each kind is read only as itself: a boolean is not a number, a numeral text is not a number.
TEST(ValueTest, KindsAreDistinct) {
    // Exactly one kind flag is true in each row, so every row checks both what the value is and
    // what it is not.
    struct Case {
        Value value;
        const char* kind;
        bool isNull, isBool, isNumber, isString, isList, isMap;
    };
    const Case cases[] = {
        {Value(), "null", true, false, false, false, false, false},
        {Value(Null{}), "null", true, false, false, false, false, false},
        {Value(true), "boolean", false, true, false, false, false, false},
        {Value(false), "boolean", false, true, false, false, false, false},
        {Value(0), "number", false, false, true, false, false, false},
        {Value(2.5), "number", false, false, true, false, false, false},
        {Value(9007199254740993LL), "number", false, false, true, false, false, false},
        {Value("12"), "text", false, false, false, true, false, false},
        {Value(std::string()), "text", false, false, false, true, false, false},
        {Value(ValueList{Value(1), Value("a")}), "list", false, false, false, false, true, false},
        {Value(ValueMap{{"fps", Value(30)}}), "map", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Several rows share a kind name, such as two booleans and three numbers, so a failure
        // trace narrows to the kind but not to the exact row.
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.value.kindName(), c.kind);
        EXPECT_EQ(c.value.isNull(), c.isNull);
        // Each accessor answers a pointer that is null when another kind is held; that null-ness
        // is what gets compared with the flag.
        EXPECT_EQ(c.value.asBool() != nullptr, c.isBool);
        EXPECT_EQ(c.value.asNumber() != nullptr, c.isNumber);
        EXPECT_EQ(c.value.asString() != nullptr, c.isString);
        EXPECT_EQ(c.value.asList() != nullptr, c.isList);
        EXPECT_EQ(c.value.asMap() != nullptr, c.isMap);
    }
}

} // namespace
