// Frame lengths read from the codecs' own headers, which time audio from containers
// whose clocks are coarser than its samples.

#include <gtest/gtest.h>

#include <vector>

#include "sources/audio_frames.h"

using namespace mp4mux;

TEST(AudioFrames, LengthsFromTheCodecsHeaders) {
    // ALAC's cookie as Matroska's reader gives it: a box head, then the configuration
    // whose first field is the frame length.
    const std::vector<uint8_t> alacBox = {0, 0, 0, 36, 'a', 'l', 'a', 'c', 0, 0, 0, 0, 0, 0, 0x10, 0x00};
    const std::vector<uint8_t> alacBare = {0, 0, 0x12, 0x00};
    struct Case {
        const char* label;
        AVCodecID codec;
        int frameSize; // what FFmpeg's probe gives, 0 when none
        int sampleRate;
        std::vector<uint8_t> packet;
        std::vector<uint8_t> extradata;
        int samples;
    } cases[] = {
        {"AC-3", AV_CODEC_ID_AC3, 0, 48000, {0x0B, 0x77}, {}, 1536},
        // E-AC-3: fscod in the top two bits of byte 4, numblkscod in the next two.
        {"E-AC-3, 6 blocks", AV_CODEC_ID_EAC3, 0, 48000, {0x0B, 0x77, 0, 0, 0x30}, {}, 1536},
        {"E-AC-3, 1 block", AV_CODEC_ID_EAC3, 0, 48000, {0x0B, 0x77, 0, 0, 0x00}, {}, 256},
        {"E-AC-3, 3 blocks", AV_CODEC_ID_EAC3, 0, 48000, {0x0B, 0x77, 0, 0, 0x20}, {}, 768},
        {"E-AC-3 at a reduced rate: always 6 blocks",
         AV_CODEC_ID_EAC3,
         0,
         24000,
         {0x0B, 0x77, 0, 0, 0xC0},
         {},
         1536},
        {"E-AC-3 without its sync word", AV_CODEC_ID_EAC3, 0, 48000, {0, 0, 0, 0, 0x30}, {}, 0},
        {"AAC", AV_CODEC_ID_AAC, 0, 44100, {0x21}, {}, 1024},
        {"HE-AAC counted at its doubled rate", AV_CODEC_ID_AAC, 2048, 44100, {0x21}, {}, 2048},
        {"MP3, MPEG-1", AV_CODEC_ID_MP3, 0, 44100, {0xFF}, {}, 1152},
        {"MP3, MPEG-2 half rate", AV_CODEC_ID_MP3, 0, 22050, {0xFF}, {}, 576},
        // Opus: config in the top five bits of the TOC byte, frame count code in the
        // lowest two.
        {"Opus CELT 20 ms, one frame", AV_CODEC_ID_OPUS, 0, 48000, {0xF8}, {}, 960},
        {"Opus CELT 20 ms, two frames", AV_CODEC_ID_OPUS, 0, 48000, {0xF9}, {}, 1920},
        {"Opus SILK 60 ms", AV_CODEC_ID_OPUS, 0, 48000, {0x18}, {}, 2880},
        {"Opus hybrid 10 ms", AV_CODEC_ID_OPUS, 0, 48000, {0x60}, {}, 480},
        {"Opus CELT 2.5 ms, three frames (code 3)", AV_CODEC_ID_OPUS, 0, 48000, {0x83, 0x03}, {}, 360},
        {"Opus code 3 without its count byte", AV_CODEC_ID_OPUS, 0, 48000, {0x83}, {}, 0},
        {"empty Opus packet", AV_CODEC_ID_OPUS, 0, 48000, {}, {}, 0},
        {"ALAC, cookie in its box", AV_CODEC_ID_ALAC, 0, 44100, {0}, alacBox, 4096},
        {"ALAC, bare cookie", AV_CODEC_ID_ALAC, 0, 44100, {0}, alacBare, 4608},
        {"ALAC without a cookie", AV_CODEC_ID_ALAC, 0, 44100, {0}, {}, 0},
        {"Vorbis: not known here", AV_CODEC_ID_VORBIS, 0, 44100, {0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AVCodecParameters* par = avcodec_parameters_alloc();
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = c.codec;
        par->frame_size = c.frameSize;
        par->sample_rate = c.sampleRate;
        std::vector<uint8_t> extradata = c.extradata;
        par->extradata = extradata.empty() ? nullptr : extradata.data();
        par->extradata_size = int(extradata.size());
        EXPECT_EQ(frameSamples(par, c.packet.data(), int(c.packet.size())), c.samples);
        par->extradata = nullptr;
        par->extradata_size = 0;
        avcodec_parameters_free(&par);
    }
}
