// Huge-page advice is only advice: storage reserved that way holds what is written to it, and
// ranges without a whole huge page, or no storage at all, are accepted.

#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

TEST(HugePages, ReservedStorageKeepsItsValues) {
  for (const std::size_t count : {std::size_t(0), std::size_t(3), std::size_t(3) << 20}) {
    std::vector<double> values;
    Platform::reserveOnHugePages(values, count);
    EXPECT_TRUE(values.empty());
    EXPECT_GE(values.capacity(), count);
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<double>(i) * 0.5);
    ASSERT_EQ(values.size(), count);
    for (std::size_t i = 0; i < count; i += 4099)
      EXPECT_EQ(values[i], static_cast<double>(i) * 0.5);
  }
}

TEST(HugePages, AdviceOnAnyRangeIsHarmless) {
  Platform::adviseHugePages(nullptr, 0);
  Platform::adviseHugePages(nullptr, std::size_t(8) << 20);
  std::vector<char> small(100, 'x');
  Platform::adviseHugePages(small.data(), small.size());
  EXPECT_EQ(small[99], 'x');
}
