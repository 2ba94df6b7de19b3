#include "sources/audio_frames.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace mp4mux {

namespace {

// An Opus packet: its table-of-contents byte gives the length of each frame and how
// many frames the packet holds.
int opusSamples(const uint8_t* data, int size) {
    if (size < 1)
        return 0;
    const int config = data[0] >> 3;
    // Frame lengths in units of 2.5 ms (120 samples at 48 kHz).
    static const int kSilk[] = {4, 8, 16, 24};
    static const int kHybrid[] = {4, 8};
    static const int kCelt[] = {1, 2, 4, 8};
    const int units = config < 12 ? kSilk[config & 3] : config < 16 ? kHybrid[config & 1] : kCelt[config & 3];
    int frames = 1;
    switch (data[0] & 3) {
    case 0:
        frames = 1;
        break;
    case 1:
    case 2:
        frames = 2;
        break;
    default:
        if (size < 2)
            return 0;
        frames = data[1] & 0x3F;
        break;
    }
    return units * 120 * frames;
}

// An E-AC-3 syncframe holds 1, 2, 3 or 6 blocks of 256 samples.
int eac3Samples(const uint8_t* data, int size) {
    if (size < 5 || data[0] != 0x0B || data[1] != 0x77)
        return 0;
    const int fscod = data[4] >> 6;
    static const int kBlocks[] = {1, 2, 3, 6};
    return 256 * (fscod == 3 ? 6 : kBlocks[(data[4] >> 4) & 3]);
}

// ALAC's magic cookie names the frame length: a bare "alac" configuration or one
// inside its box.
int alacFrameLength(const AVCodecParameters* par) {
    const uint8_t* cookie = par->extradata;
    int size = par->extradata_size;
    if (size >= 12 && AV_RL32(cookie + 4) == MKTAG('a', 'l', 'a', 'c')) {
        cookie += 12;
        size -= 12;
    }
    return size >= 4 ? int(AV_RB32(cookie)) : 0;
}

} // namespace

bool hasKnownFrameLength(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_OPUS:
    case AV_CODEC_ID_ALAC:
        return true;
    default:
        return false;
    }
}

int frameSamples(const AVCodecParameters* par, const uint8_t* data, int size) {
    switch (par->codec_id) {
    case AV_CODEC_ID_AC3:
        return 1536;
    case AV_CODEC_ID_EAC3:
        return eac3Samples(data, size);
    case AV_CODEC_ID_AAC:
        // 1024, or 2048 where the decoder counts HE-AAC's doubled rate.
        return par->frame_size > 0 ? par->frame_size : 1024;
    case AV_CODEC_ID_MP2:
        return 1152;
    case AV_CODEC_ID_MP3:
        return par->frame_size > 0 ? par->frame_size : par->sample_rate < 32000 ? 576 : 1152;
    case AV_CODEC_ID_OPUS:
        return opusSamples(data, size);
    case AV_CODEC_ID_ALAC: {
        const int length = alacFrameLength(par);
        return length > 0 && length <= 1 << 16 ? length : 0;
    }
    default:
        return 0;
    }
}

} // namespace mp4mux
