#include <gtest/gtest.h>

TEST(Placeholder_job, Builds) { SUCCEED(); }
