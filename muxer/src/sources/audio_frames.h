#pragma once

// How many samples one packet of a compressed audio stream decodes to, read from the
// codec's own frame layout. Matroska counts time in milliseconds and MPEG-TS in 90 kHz
// ticks, so the times of such a stream only approximate its frames (an AC-3 frame
// lasting 1499 to 1588 samples instead of 1536); an MP4 track states each sample's
// length, and should state the codec's.

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace mp4mux {

// True for the codecs whose frame length frameSamples() knows.
bool hasKnownFrameLength(AVCodecID codec);

// Samples at the stream's sample rate (48 kHz for Opus) that the packet holds; 0 when
// the packet does not tell (too short, or a codec not known here).
int frameSamples(const AVCodecParameters* par, const uint8_t* data, int size);

} // namespace mp4mux
