#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/ProcessStats.h"

// The peak is read from /proc in kB and given in MiB: touching 64 MiB more must raise it by
// about that much (a unit or parsing slip would be off by a factor of 1024 or give nothing).
TEST(ProcessStats, PeakResidentGrowsWithTouchedMemory) {
    const auto before = desktop::peakResidentMegabytes();
    ASSERT_TRUE(before);
    EXPECT_GT(*before, 1.0);
    constexpr std::size_t TOUCHED = std::size_t(64) << 20;
    std::vector<unsigned char> block(TOUCHED);
    std::memset(block.data(), 1, block.size());
    const auto after = desktop::peakResidentMegabytes();
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, 48.0);
    EXPECT_LT(*after - *before, 200.0);
    EXPECT_EQ(block[TOUCHED / 2], 1);
}
