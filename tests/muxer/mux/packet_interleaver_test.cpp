// The write stage's order of packets across tracks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mux/packet_interleaver.h"

using namespace mp4mux;

namespace {

AVPacket* packetAt(int64_t dts, int size = 10) {
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, size);
    p->dts = p->pts = dts;
    return p;
}

} // namespace

TEST(PacketInterleaver, TakesTheEarliestDecodeTimeAcrossTimeBases) {
    struct Pushed {
        size_t track;
        int64_t dts;
    };
    struct Case {
        const char* label;
        std::vector<AVRational> timeBases;
        std::vector<Pushed> pushed;
        std::string order; // tracks in the order taken
    } cases[] = {
        {"one track keeps its order", {{1, 1000}}, {{0, 0}, {0, 40}, {0, 80}}, "000"},
        // 90 kHz video against 48 kHz audio: 3600 ticks is 40 ms, 1024 samples 21.3 ms,
        // so the third audio packet (42.7 ms) comes after the second frame.
        {"different clocks compare as times",
         {{1, 90000}, {1, 48000}},
         {{0, 0}, {0, 3600}, {1, 0}, {1, 1024}, {1, 2048}},
         "01101"},
        {"a tie goes to the track given first", {{1, 1000}, {1, 48000}}, {{1, 48000}, {0, 1000}}, "01"},
        {"negative decode times (frames shown before they are decoded) come first",
         {{1, 600}, {1, 44100}},
         {{0, -40}, {0, -20}, {0, 0}, {1, 0}},
         "0001"},
        {"nothing held", {{1, 1000}, {1, 1000}}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PacketInterleaver order(c.timeBases, 1 << 20);
        for (const Pushed& p : c.pushed)
            order.push(p.track, packetAt(p.dts));
        std::string taken;
        size_t track = 0;
        while (AVPacket* p = order.pop(track)) {
            taken += char('0' + track);
            av_packet_free(&p);
        }
        EXPECT_EQ(taken, c.order);
    }
}

TEST(PacketInterleaver, ReadingAheadStopsAtTheSizeGiven) {
    PacketInterleaver order({{1, 1000}, {1, 1000}}, 100);
    order.push(0, packetAt(0, 60));
    EXPECT_FALSE(order.full());
    EXPECT_TRUE(order.holds(0));
    EXPECT_FALSE(order.holds(1));
    order.push(0, packetAt(40, 60));
    EXPECT_TRUE(order.full());
    size_t track = 9;
    AVPacket* first = order.pop(track);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(track, 0u);
    EXPECT_EQ(first->dts, 0);
    av_packet_free(&first);
    EXPECT_FALSE(order.full());
    // Packets still held when the interleaver ends are freed with it (the sanitizer
    // build would report a leak).
}
