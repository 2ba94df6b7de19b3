#pragma once

// What an input holds, read from its first bytes rather than from its name alone: an
// MP4 named .m4v is a container, a raw H.264 stream named .avc is a raw stream. The
// extension only settles what the content leaves open (which raw video codec a start
// code stream carries), and names the kind in messages when the content says nothing.

#include <string>

namespace mp4mux {

enum class InputKind {
    Container,  // read by FFmpeg's demuxers with their own timing
    RawVideo,   // an elementary video stream: timed from the frame rate
    Unsupported // something the muxer cannot put in an MP4 file; reason says what
};

struct InputKindResult {
    InputKind kind = InputKind::Container;
    const char* rawFormat = nullptr; // FFmpeg's raw demuxer name for RawVideo
    std::string name;                // "an MP4 file", "a raw H.264 stream": for messages
    std::string reason;              // for Unsupported
};

// Reads the head of the file; a file that cannot be read is left to the source that
// opens it to report.
InputKindResult detectInputKind(const std::string& path);

} // namespace mp4mux
