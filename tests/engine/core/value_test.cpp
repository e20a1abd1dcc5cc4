/*
 * Checks Value, which holds a scalar, text or container and converts between them, and the strict
 * number parsers. Conversions through Value are lenient and fall back to 0 or false, whereas
 * parseInt, parseUnsigned and parseFloat report whether the whole text was a number. Tables of
 * texts drive both groups through parameterised tests.
 */
#include "engine/core/Value.h"

#include <gtest/gtest.h>

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

struct TextCase {
    const char* text;
    int asInt;
    float asFloat;
    bool asBool;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a case by its text.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ValueFromText : public ::testing::TestWithParam<TextCase> {};

// The three conversions are independent: "1.5" is cut to 1 as an int, and "abc" is 0 as a number
// yet true as a bool. In the table only the empty text, "0" and "false" are false.
TEST_P(ValueFromText, ConvertsLikeMapProperties) {
    const Value v(GetParam().text);
    EXPECT_EQ(v.asInt(), GetParam().asInt) << GetParam().text;
    EXPECT_FLOAT_EQ(v.asFloat(), GetParam().asFloat) << GetParam().text;
    EXPECT_EQ(v.asBool(), GetParam().asBool) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ValueFromText,
                         ::testing::Values(TextCase{"12", 12, 12.f, true}, TextCase{"-3", -3, -3.f, true},
                                           TextCase{"1.5", 1, 1.5f, true}, TextCase{"", 0, 0.f, false},
                                           TextCase{"abc", 0, 0.f, true}, TextCase{"0", 0, 0.f, false},
                                           TextCase{"false", 0, 0.f, false}, TextCase{"true", 0, 0.f, true}));

// Floating values print in short form, so 0.1 gives "0.1" without extra digits, and a null Value
// gives an empty string.
TEST(Value, NumbersFormatAsText) {
    EXPECT_EQ(Value(3).asString(), "3");
    EXPECT_EQ(Value(1.5f).asString(), "1.5");
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value().asString(), "");
}

TEST(Value, ContainersCopyDeeply) {
    ValueMap map{{"speed", Value(2.5f)}, {"list", Value(ValueVector{Value(1), Value("two")})}};
    Value original(map);
    Value copy = original;
    // asValueMap() on a non-const Value gives access to the stored map, so this changes copy;
    // original must still read 2.5.
    copy.asValueMap()["speed"] = Value(9);
    EXPECT_FLOAT_EQ(original.asValueMap().at("speed").asFloat(), 2.5f);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().at(1).asString(), "two");
    EXPECT_NE(original, copy);
    // Putting the old number back makes the two equal again, so equality compares contents and not
    // identity.
    copy.asValueMap()["speed"] = Value(2.5f);
    EXPECT_EQ(original, copy);
    // A scalar read as a container is empty, not a crash.
    EXPECT_TRUE(Value(4).asValueMap().empty());
}

struct ParseCase {
    const char* text;
    bool intOk;
    bool unsignedOk;
    bool floatOk;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrictParse : public ::testing::TestWithParam<ParseCase> {};

// Blanks around the number and one leading sign are accepted, but trailing letters, hex and "inf"
// are not. "1e3" counts only as a float. Twenty nines exceed the 64-bit integer ranges (about
// 1.8e19 unsigned) and fail there, yet fit a double.
TEST_P(StrictParse, AcceptsOnlyWholeNumbers) {
    const ParseCase& c = GetParam();
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    EXPECT_EQ(engine::parseInt(c.text, i), c.intOk) << '"' << c.text << '"';
    EXPECT_EQ(engine::parseUnsigned(c.text, u), c.unsignedOk) << '"' << c.text << '"';
    EXPECT_EQ(engine::parseFloat(c.text, d), c.floatOk) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrictParse,
    ::testing::Values(ParseCase{"42", true, true, true}, ParseCase{" 7 ", true, true, true},
                      ParseCase{"-3", true, false, true}, ParseCase{"+4", true, true, true},
                      ParseCase{"+-4", false, false, false}, ParseCase{"12a", false, false, false},
                      ParseCase{"", false, false, false}, ParseCase{"2.5", false, false, true},
                      ParseCase{"1e3", false, false, true}, ParseCase{"inf", false, false, false},
                      ParseCase{"0x10", false, false, false},
                      ParseCase{"99999999999999999999", false, false, true}));

// A failed parse leaves the output untouched, so a caller can preload it with a default, like the
// 5 here.
TEST(StrictParse, KeepsOutputOnFailure) {
    long long i = 5;
    EXPECT_FALSE(engine::parseInt("x", i));
    EXPECT_EQ(i, 5);
    double d = 0;
    ASSERT_TRUE(engine::parseFloat("-0.25", d));
    EXPECT_DOUBLE_EQ(d, -0.25);
}

}  // namespace
