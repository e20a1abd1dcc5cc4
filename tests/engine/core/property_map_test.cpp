/*
 * Checks PropertyMap, a map with unique keys that iterates in insertion order. The tests change or
 * compare small maps, using keys() to turn contents and order into one string.
 */
#include "engine/core/PropertyMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using engine::PropertyMap;
using engine::Value;

// Follows the map's own iteration, so a comparison covers order as well as contents. A null value
// prints as nothing, giving "gid=;".
std::string keys(const PropertyMap& m) {
    std::string out;
    for (const auto& [key, value] : m) out += key + "=" + value.asString() + ";";
    return out;
}

TEST(PropertyMap, KeysStayUniqueAndInTheOrderTheyCame) {
    // A repeated key in the list keeps its first value, as a map built from it would.
    PropertyMap m{{"y", Value("1")}, {"x", Value("2")}, {"y", Value("3")}};
    EXPECT_EQ(keys(m), "y=1;x=2;");

    EXPECT_FALSE(m.try_emplace("x", "9").second) << "try_emplace must leave a present key alone";
    EXPECT_FALSE(m.emplace("y", Value("9")).second);
    EXPECT_TRUE(m.try_emplace("w", "4").second);
    m["x"] = Value("5");                     // reaches the present entry
    EXPECT_TRUE(m["gid"].isNull());          // a missing key is added empty
    EXPECT_EQ(keys(m), "y=1;x=5;w=4;gid=;");

    // erase returns the number of entries removed, so a second call for the same key gives 0 and
    // is harmless.
    EXPECT_EQ(m.erase("x"), 1u);
    EXPECT_EQ(m.erase("x"), 0u);
    EXPECT_EQ(keys(m), "y=1;w=4;gid=;") << "erasing keeps the order of the others";
    EXPECT_EQ(m.count("w"), 1u);
    EXPECT_EQ(m.find("x"), m.end());
    EXPECT_EQ(m.at("w").asString(), "4");
    // at() throws for a missing key, unlike operator[], which would add it.
    EXPECT_THROW(m.at("x"), std::out_of_range);
}

// Sizes count too: an extra key makes maps unequal even when its value is an empty string.
TEST(PropertyMap, EqualityIgnoresOrderButNotValuesOrKeys) {
    const PropertyMap a{{"x", Value("1")}, {"y", Value("2")}};
    const struct {
        PropertyMap other;
        bool equal;
    } cases[] = {
        {{{"y", Value("2")}, {"x", Value("1")}}, true},
        {{{"x", Value("1")}, {"y", Value("3")}}, false},
        {{{"x", Value("1")}, {"z", Value("2")}}, false},
        {{{"x", Value("1")}}, false},
        {{{"x", Value("1")}, {"y", Value("2")}, {"z", Value("")}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(a == c.other, c.equal) << keys(c.other);
}

}  // namespace
