#pragma once

// What media players and libraries read to pick and list a file: the forced marks of a
// subtitle track, and the file's iTunes-style tags with its cover.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/item_tags.h"
#include "common/track_settings.h"

namespace mp4mux {

// A subtitle track's display flags, as ":txtflags=" gave them: written into a timed
// text sample entry, and, when every cue is forced, the track marked forced in the
// form FFmpeg-based players read (a "forced-subtitle" kind box).
void applyTextFlags(AVStream* st, const TrackSettings& settings);

// The tags of "-itags", as the writer's metadata, and the cover as an attached
// picture stream with its one packet kept in `cover`. Fails on a cover that cannot be
// read or is neither JPEG nor PNG.
struct CoverPicture {
    AVStream* stream = nullptr;
    std::vector<uint8_t> bytes;
};
bool applyItemTags(AVFormatContext* oc, const ItemTags& tags, CoverPicture& cover, std::string& error);

// Hands the cover to the writer, once its header is written.
bool writeCover(AVFormatContext* oc, const CoverPicture& cover, std::string& error);

// Room the tags take in the index at most.
int64_t itemTagBytes(const ItemTags& tags, const CoverPicture& cover);

} // namespace mp4mux
