#include <gtest/gtest.h>

TEST(Placeholder_muxer, Builds) { SUCCEED(); }
