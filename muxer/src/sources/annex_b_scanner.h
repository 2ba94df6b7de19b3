#pragma once

// A fast splitter for H.264 and HEVC byte streams. It looks for start codes with
// memchr over large read windows, groups NAL units into access units the way FFmpeg's
// parsers do (a new picture starts at a parameter set, SEI or delimiter after a slice,
// or at the first slice of the next picture) and reads just enough of the parameter
// sets and slice headers to work out each picture's order count. It never copies the
// pictures themselves: it only records where each access unit lies in the file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sources/raw_video_source.h"

namespace mp4mux {

enum class AnnexBScanResult {
    Done,        // frames hold every access unit of the file
    Unsupported, // something this splitter does not read; use FFmpeg's parser instead
    Failed,      // the file could not be read; error is set
};

// progress(bytesDone, bytesTotal) is called once per read window.
AnnexBScanResult scanAnnexB(const std::string& path, bool hevc, std::vector<RawFrame>& frames,
                            const std::function<void(double, double)>& progress, std::string& error);

} // namespace mp4mux
