/*
 * Checks a constant sum, so passing shows just that GoogleTest compiles, links and runs.
 */
#include <gtest/gtest.h>
TEST(Placeholder, BuildsAndLinks) { EXPECT_EQ(1 + 1, 2); }
