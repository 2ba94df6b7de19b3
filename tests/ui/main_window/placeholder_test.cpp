/*
 * Holds one test that always passes, so this target has a test to run.
 */
#include <gtest/gtest.h>

TEST(Placeholder_main_window, Builds) {
    SUCCEED();
}
