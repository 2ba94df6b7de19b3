#include <gtest/gtest.h>

TEST(Placeholder_platform, Builds) { SUCCEED(); }
