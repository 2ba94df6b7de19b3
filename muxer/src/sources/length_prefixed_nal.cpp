/*
 * Converts start-code H.264 and HEVC data into the length-prefixed form MP4 stores.
 * configurationRecord runs FFmpeg's MP4 muxer on a throwaway in-memory file and lifts the avcC or
 * hvcC box out of its output. toLengthPrefixed rewrites one access unit at a time, cutting units
 * at the same boundaries.
 */
#include "sources/length_prefixed_nal.h"

#include "sources/start_code.h"

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace mp4mux {

namespace {

// The first start code in [p, end), or end; a zero just before the start code belongs to it (a 4-byte start
// code).
const uint8_t* findStartCodeWithZero(const uint8_t* p, const uint8_t* end) {
    // Backing up one byte turns a 00 00 01 match into the 4-byte form, so that zero is not left on
    // the end of the previous NAL unit. The p < out test keeps it from stepping before the range.
    const uint8_t* out = findStartCode(p, end);
    if (p < out && out < end && out[-1] == 0)
        --out;
    return out;
}

} // namespace

bool configurationRecord(const AVCodecParameters* par, std::vector<uint8_t>& record) {
    // A first extradata byte of 1 is already a configuration record (version 1), so there is
    // nothing to build. Other codecs and extradata too short to hold parameter sets give false as
    // well.
    if ((par->codec_id != AV_CODEC_ID_H264 && par->codec_id != AV_CODEC_ID_HEVC) || par->extradata_size < 4 ||
        par->extradata[0] == 1)
        return false;
    // Let the MP4 muxer write a one-sample file in memory and take its record, so the
    // record is exactly the one it would write from these parameter sets.
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", nullptr) < 0 || !oc)
        return false;
    bool found = false;
    uint8_t* bytes = nullptr;
    int size = 0;
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (st && avcodec_parameters_copy(st->codecpar, par) >= 0 && avio_open_dyn_buf(&oc->pb) >= 0) {
        st->codecpar->codec_tag = 0;
        st->time_base = AVRational{1, 25};
        const bool hevc = par->codec_id == AV_CODEC_ID_HEVC;
        // An access unit delimiter as the one sample.
        uint8_t aud[8] = {0, 0, 0, 1, 0x09, 0xf0, 0, 0};
        if (hevc) {
            aud[4] = 0x46;
            aud[5] = 0x01;
            aud[6] = 0x50;
        }
        AVPacket* pkt = av_packet_alloc();
        if (pkt && avformat_write_header(oc, nullptr) >= 0) {
            pkt->data = aud;
            // The sample only makes the muxer write a complete file, sample description included.
            // Its content is irrelevant, and its length is set per codec.
            pkt->size = hevc ? 7 : 6;
            pkt->pts = pkt->dts = 0;
            pkt->duration = 1;
            pkt->flags = AV_PKT_FLAG_KEY;
            // The record is written with the moov box at the trailer. If the sample fails, no
            // trailer is written and the search below is left to come up empty.
            if (av_write_frame(oc, pkt) >= 0)
                av_write_trailer(oc);
        }
        av_packet_free(&pkt);
        // Closing the dynamic buffer hands its contents to bytes, freed with av_free below. pb is
        // then cleared so avformat_free_context does not touch the closed buffer.
        size = avio_close_dyn_buf(oc->pb, &bytes);
        oc->pb = nullptr;
        const char* tag = hevc ? "hvcC" : "avcC";
        // Scans the whole output for the four-character tag; i starts at 4 because the box size is
        // the 4 bytes before the tag. A hit whose size is under 9 or runs past the end is a chance
        // match inside other data and is skipped.
        for (int i = 4; bytes && i + 4 <= size; ++i) {
            if (std::memcmp(bytes + i, tag, 4) != 0)
                continue;
            const uint32_t boxSize = AV_RB32(bytes + i - 4);
            if (boxSize < 9 || i - 4 + int64_t(boxSize) > size)
                continue;
            // The record is the box body, from after the tag to the box end. found also requires
            // version byte 1, so a wrong hit yields false.
            record.assign(bytes + i + 4, bytes + i - 4 + boxSize);
            found = record[0] == 1;
            break;
        }
    }
    av_free(bytes);
    avformat_free_context(oc);
    return found;
}

int toLengthPrefixed(const uint8_t* data, size_t size, AVPacket* pkt,
                     std::vector<std::pair<size_t, size_t>>& nals) {
    // Two passes: the first records each unit's offset and length and sums the output size, and
    // the second writes them, so the packet is allocated once at its exact size.
    nals.clear();
    const uint8_t* end = data + size;
    const uint8_t* nalStart = findStartCodeWithZero(data, end);
    size_t total = 0;
    for (;;) {
        // Steps over the start code's zeros and, through the post-increment, its final 1 as well,
        // leaving nalStart on the NAL header. Zeros that run to the end with no 1 end the loop.
        // Bytes before the first start code are never copied.
        while (nalStart < end && !*(nalStart++)) {
        }
        if (nalStart == end)
            break;
        const uint8_t* nalEnd = findStartCodeWithZero(nalStart, end);
        nals.emplace_back(size_t(nalStart - data), size_t(nalEnd - nalStart));
        // Each unit costs 4 length bytes plus its body. Example: 00 00 00 01, a 5-byte unit, 00 00
        // 01, a 3-byte unit (15 bytes) becomes 4+5+4+3 = 16 bytes.
        total += 4 + size_t(nalEnd - nalStart);
        nalStart = nalEnd;
    }
    // Keeps total plus FFmpeg's padding within int, the size type av_new_packet takes.
    if (total > size_t(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return AVERROR(EINVAL);
    const int ret = av_new_packet(pkt, int(total));
    if (ret < 0)
        return ret;
    uint8_t* out = pkt->data;
    for (const auto& [offset, length] : nals) {
        // Every unit gets a 4-byte big-endian length, whatever its size.
        AV_WB32(out, uint32_t(length));
        std::memcpy(out + 4, data + offset, length);
        out += 4 + length;
    }
    return 0;
}

} // namespace mp4mux
