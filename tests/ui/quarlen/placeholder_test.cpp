#include <gtest/gtest.h>

TEST(Placeholder_quarlen, Builds) { SUCCEED(); }
