#pragma once

// One mux: every "-add" input imported in order, then the interleaved write of the
// new MP4 file under a temporary name, renamed to the output only on success.

#include <optional>
#include <string>
#include <vector>

namespace mp4mux {

struct MuxRequest {
    std::vector<std::string> adds;    // the "-add" arguments as given
    std::string output;               // "-new"
    std::optional<std::string> itags; // "-itags", the file's tags
};

// Returns true on success; otherwise a one-line reason.
bool runMux(const MuxRequest& request, std::string& error);

} // namespace mp4mux
