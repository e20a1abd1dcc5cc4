// A StringPool's views: each names the pool's one copy of its text, and stays valid and equal to
// the text however many texts are added after it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/StringPool.h"

namespace {

TEST(StringPool, OneCopyPerTextAndViewsOutliveLaterAdditions) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Short texts live inside the pool's entries, long ones in their own blocks: both must stay put.
    const Case cases[] = {
        {"empty", ""},
        {"short", "background"},
        {"long", "level1/main_back_3to4_out.png"},
        {"a prefix of the long one", "level1/main_back_3"},
        {"same letters, other case", "Background"},
    };
    engine::StringPool pool;
    std::vector<std::string_view> first;
    for (const Case& c : cases) first.push_back(pool.intern(c.text));
    // Texts made at run time, from buffers that are gone before the views are read.
    for (int i = 0; i < 500; ++i) pool.intern("filler_text_number_" + std::to_string(i));
    EXPECT_EQ(pool.size(), std::size(cases) + 500);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first[i], c.text);
        // Asked again, from another buffer: the same copy, not a new one.
        const std::string again(c.text);
        const std::string_view view = pool.intern(again);
        EXPECT_EQ(view.data(), first[i].data());
        EXPECT_NE(view.data(), again.data());
    }
    EXPECT_EQ(pool.size(), std::size(cases) + 500);
}

}  // namespace
