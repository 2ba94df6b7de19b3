#pragma once

// The write stage's order: packets of all tracks by decode time. Each track keeps the
// packets read ahead of it; the writer takes the earliest head of all tracks. Reading
// ahead stops once the held packets pass a size, so memory never grows with the input:
// the writer then takes the earliest packet it has.

#include <cstdint>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/rational.h>
}

namespace mp4mux {

class PacketInterleaver {
  public:
    // One time base per track, as its packets' times count.
    PacketInterleaver(std::vector<AVRational> timeBases, int64_t maxHeldBytes);
    ~PacketInterleaver();
    PacketInterleaver(const PacketInterleaver&) = delete;
    PacketInterleaver& operator=(const PacketInterleaver&) = delete;

    // Holds the packet (taking it over) behind the others of its track.
    void push(size_t track, AVPacket* packet);
    bool holds(size_t track) const { return !queues_[track].empty(); }
    // True when the held packets reach the size given: read no further ahead.
    bool full() const { return heldBytes_ >= maxHeldBytes_; }
    // The packet with the earliest decode time of all tracks, handed over; ties go to
    // the track given first. Null when no track holds a packet.
    AVPacket* pop(size_t& track);

  private:
    std::vector<AVRational> timeBases_;
    std::vector<std::deque<AVPacket*>> queues_;
    int64_t maxHeldBytes_;
    int64_t heldBytes_ = 0;
};

} // namespace mp4mux
