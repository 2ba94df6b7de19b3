#include "util/paths.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Paths, DroppedPathRemovesBraces)
{
    EXPECT_EQ(droppedPath("{C:/My Videos/a b.mp4}"), "C:/My Videos/a b.mp4");
}
