// Display order of raw video frames worked out from their picture order counts.

#include <gtest/gtest.h>

#include "sources/raw_video_source.h"

using namespace mp4mux;

TEST(MuxRawVideo, DisplayOrderFromPictureOrderCounts) {
    // Decode order of two closed GOPs with a B pyramid: I0 P8 B4 b2 b6 | IDR0 P4 B2.
    std::vector<RawFrame> frames;
    const int32_t pocs[] = {0, 8, 4, 2, 6, 0, 4, 2};
    const bool keys[] = {true, false, false, false, false, true, false, false};
    for (int i = 0; i < 8; ++i) {
        RawFrame f;
        f.order = pocs[i];
        f.key = keys[i];
        frames.push_back(f);
    }
    const int64_t shift = assignDisplayOrder(frames);
    const int64_t expected[] = {0, 4, 2, 1, 3, 5, 7, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(frames[size_t(i)].display, expected[i]) << i;
    EXPECT_EQ(shift, 2); // frame 3 (b2) is decoded at 3 and shown at 1
}
