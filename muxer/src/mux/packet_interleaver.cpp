/*
 * Implements the interleaver in one short flow: push queues a packet on its track and adds its
 * size to the held count, and pop scans every track's head, hands back the one with the earliest
 * decode time and subtracts its size.
 */
#include "mux/packet_interleaver.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace mp4mux {

PacketInterleaver::PacketInterleaver(std::vector<AVRational> timeBases, int64_t maxHeldBytes)
    : timeBases_(std::move(timeBases)), queues_(timeBases_.size()), maxHeldBytes_(maxHeldBytes) {}

// Frees the packets still queued, since push took ownership of them.
PacketInterleaver::~PacketInterleaver() {
    for (auto& queue : queues_)
        for (AVPacket* p : queue)
            av_packet_free(&p);
}

void PacketInterleaver::push(size_t track, AVPacket* packet) {
    heldBytes_ += packet->size;
    queues_[track].push_back(packet);
}

AVPacket* PacketInterleaver::pop(size_t& track) {
    size_t best = queues_.size();
    for (size_t i = 0; i < queues_.size(); ++i) {
        if (queues_[i].empty())
            continue;
        // Compares decode times across differing time bases, e.g. dts 90000 at 1/90000 equals dts
        // 1000 at 1/1000; the strict < keeps the lower track index on ties.
        if (best == queues_.size() || av_compare_ts(queues_[i].front()->dts, timeBases_[i],
                                                    queues_[best].front()->dts, timeBases_[best]) < 0)
            best = i;
    }
    if (best == queues_.size())
        return nullptr;
    AVPacket* packet = queues_[best].front();
    queues_[best].pop_front();
    heldBytes_ -= packet->size;
    track = best;
    return packet;
}

} // namespace mp4mux
