#include "mux/player_marks.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include "common/item_tag_keys.h"
#include "common/text_file.h"

namespace mp4mux {

namespace {

// Covers are pictures of a few MB at most; a larger file is almost surely not one.
constexpr uintmax_t kMaxCoverBytes = 16u * 1024 * 1024;

AVCodecID pictureCodec(const std::string& bytes) {
    if (bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xD8 && static_cast<uint8_t>(bytes[2]) == 0xFF)
        return AV_CODEC_ID_MJPEG;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return AV_CODEC_ID_PNG;
    return AV_CODEC_ID_NONE;
}

// The picture's size from its header: the writer takes a picture stream only with one,
// though the cover box does not keep it. 1 by 1 where the header does not say.
void pictureSize(const std::string& bytes, AVCodecID codec, int& width, int& height) {
    width = height = 1;
    const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    if (codec == AV_CODEC_ID_PNG && bytes.size() >= 24) {
        width =
            int((uint32_t(byte(16)) << 24 | uint32_t(byte(17)) << 16 | uint32_t(byte(18)) << 8 | byte(19)) &
                0x7fffffff);
        height =
            int((uint32_t(byte(20)) << 24 | uint32_t(byte(21)) << 16 | uint32_t(byte(22)) << 8 | byte(23)) &
                0x7fffffff);
    } else if (codec == AV_CODEC_ID_MJPEG) {
        // Markers after the start of image, each with its length, up to a start of frame.
        for (size_t at = 2; at + 9 < bytes.size() && byte(at) == 0xFF;) {
            const uint8_t marker = byte(at + 1);
            const size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
            const bool startOfFrame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame) {
                height = int(byte(at + 5)) << 8 | byte(at + 6);
                width = int(byte(at + 7)) << 8 | byte(at + 8);
                break;
            }
            at += 2 + length;
        }
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void setText(AVFormatContext* oc, const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty())
        av_dict_set(&oc->metadata, key, value->c_str(), 0);
}

void setNumber(AVFormatContext* oc, const char* key, const std::optional<int>& value) {
    if (value)
        av_dict_set_int(&oc->metadata, key, *value, 0);
}

} // namespace

void applyTextFlags(AVStream* st, const TrackSettings& settings) {
    if (!settings.textDisplayFlags || st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return;
    const uint32_t flags = *settings.textDisplayFlags;
    // The timed text sample entry after its data reference index starts with the
    // display flags; the writer copies it from the extradata as it stands.
    if (st->codecpar->codec_id == AV_CODEC_ID_MOV_TEXT && st->codecpar->extradata_size >= 4)
        AV_WB32(st->codecpar->extradata, flags);
    if (flags & kAllSamplesForced)
        st->disposition |= AV_DISPOSITION_FORCED;
    else
        st->disposition &= ~AV_DISPOSITION_FORCED;
}

bool applyItemTags(AVFormatContext* oc, const ItemTags& tags, CoverPicture& cover, std::string& error) {
    setText(oc, "title", tags.title);
    setText(oc, "show", tags.show);
    setNumber(oc, "season_number", tags.season);
    setNumber(oc, "episode_sort", tags.episode);
    setText(oc, "date", tags.created);
    setText(oc, "genre", tags.genre);
    setText(oc, "description", tags.description);
    setNumber(oc, "media_type", tags.mediaKind);
    if (!tags.coverPath)
        return true;
    std::string bytes;
    std::string why;
    if (!readWholeFile(*tags.coverPath, bytes, why, kMaxCoverBytes)) {
        error = "cannot read the cover \"" + *tags.coverPath + "\": " + why;
        return false;
    }
    const AVCodecID codec = pictureCodec(bytes);
    if (codec == AV_CODEC_ID_NONE) {
        error = "the cover \"" + *tags.coverPath + "\" is neither a JPEG nor a PNG picture";
        return false;
    }
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (!st) {
        error = "out of memory";
        return false;
    }
    // An attached picture is kept by the writer as the file's cover, not as a track.
    st->disposition = AV_DISPOSITION_ATTACHED_PIC;
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = codec;
    pictureSize(bytes, codec, st->codecpar->width, st->codecpar->height);
    st->time_base = AVRational{1, 1000};
    cover.stream = st;
    cover.bytes.assign(bytes.begin(), bytes.end());
    return true;
}

bool writeCover(AVFormatContext* oc, const CoverPicture& cover, std::string& error) {
    if (!cover.stream)
        return true;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(cover.bytes.size())) < 0) {
        av_packet_free(&packet);
        error = "out of memory";
        return false;
    }
    std::memcpy(packet->data, cover.bytes.data(), cover.bytes.size());
    packet->stream_index = cover.stream->index;
    packet->pts = packet->dts = 0;
    packet->flags |= AV_PKT_FLAG_KEY;
    const int ret = av_write_frame(oc, packet);
    av_packet_free(&packet);
    if (ret < 0) {
        error = "cannot write the cover";
        return false;
    }
    return true;
}

int64_t itemTagBytes(const ItemTags& tags, const CoverPicture& cover) {
    if (tags.empty())
        return 0;
    // meta, its handler and the item list, then per item its box and its data box.
    constexpr int64_t kFrame = 256;
    constexpr int64_t kPerItem = 8 + 16 + 8;
    int64_t bytes = kFrame;
    for (const std::optional<std::string>* text :
         {&tags.title, &tags.show, &tags.created, &tags.genre, &tags.description})
        if (*text)
            bytes += kPerItem + int64_t((*text)->size());
    bytes += 3 * kPerItem; // season, episode, media kind
    return bytes + kPerItem + int64_t(cover.bytes.size());
}

} // namespace mp4mux
