/*
 * Shared helpers for the packet sources. The base destructor frees each lane's codec parameters;
 * laneName and importTitle build the text that messages and progress stages show; lowerExtension
 * and isChapterFile sort inputs by file name; openLocalInput opens a file through FFmpeg, and
 * avErrorText turns FFmpeg's failure codes into readable text, adding whatever line
 * takeLibraryMessage hands back.
 */
#include "sources/track_source.h"

#include <cctype>

#include "common/library_log.h"

namespace mp4mux {

// avcodec_parameters_free accepts a null pointer and sets the lane's pointer to null, so lanes
// that never got parameters are handled too.
TrackSource::~TrackSource() {
    for (Lane& lane : lanes_)
        avcodec_parameters_free(&lane.codecpar);
}

std::string laneName(const std::string& path, const Lane& lane) {
    return "\"" + path + "\" track " + std::to_string(lane.sourceTrackId) + " (" +
           avcodec_get_name(lane.codecpar->codec_id) + ")";
}

// Returns the last extension with its dot, lowercased: "/a/B.M2V" gives ".m2v". A name with no
// dot, or whose last dot lies in a directory name ("/a.b/c"), gives an empty string. Only '/'
// counts as a separator.
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool isChapterFile(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".txt" || ext == ".xml";
}

// Codecs not listed get their FFmpeg name in capitals: vp9 gives "Importing VP9".
std::string importTitle(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_H264:
        return "Importing AVC-H264";
    case AV_CODEC_ID_HEVC:
        return "Importing HEVC";
    case AV_CODEC_ID_MPEG4:
        return "Importing MPEG-4 Visual";
    case AV_CODEC_ID_MPEG1VIDEO:
        return "Importing MPEG-1 Video";
    case AV_CODEC_ID_MPEG2VIDEO:
        return "Importing MPEG-2 Video";
    case AV_CODEC_ID_AAC:
        return "Importing AAC";
    case AV_CODEC_ID_AC3:
        return "Importing AC-3";
    case AV_CODEC_ID_EAC3:
        return "Importing E-AC-3";
    case AV_CODEC_ID_MP3:
        return "Importing MPEG-1 Audio Layer III";
    case AV_CODEC_ID_MP2:
        return "Importing MPEG-1 Audio Layer II";
    case AV_CODEC_ID_OPUS:
        return "Importing Opus";
    case AV_CODEC_ID_VORBIS:
        return "Importing Vorbis";
    case AV_CODEC_ID_FLAC:
        return "Importing FLAC";
    case AV_CODEC_ID_MOV_TEXT:
    case AV_CODEC_ID_SUBRIP:
    case AV_CODEC_ID_TEXT:
    case AV_CODEC_ID_ASS:
    case AV_CODEC_ID_SSA:
    case AV_CODEC_ID_WEBVTT:
        return "Importing TTXT";
    case AV_CODEC_ID_DVD_SUBTITLE:
        return "Importing VobSub";
    default: {
        const char* name = avcodec_get_name(codec);
        std::string upper;
        for (const char* p = name; p && *p; ++p)
            upper += char(std::toupper(static_cast<unsigned char>(*p)));
        return "Importing " + upper;
    }
    }
}

int openLocalInput(AVFormatContext** ctx, const std::string& path, const AVInputFormat* format) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Never follow references inside a file to other files or addresses.
    av_dict_set(&options, "format_whitelist",
                "mov,mp4,m4a,3gp,3g2,mj2,avi,h264,hevc,mpegvideo,m4v,aac,ac3,eac3,mp3,ogg,"
                "matroska,webm,flac,wav,mpeg,mpegts",
                0);
    // The "file:" prefix makes FFmpeg take the rest of the name as a path, and the protocol
    // whitelist refuses any other protocol.
    const std::string url = "file:" + path;
    const int ret = avformat_open_input(ctx, url.c_str(), format, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so the dictionary
    // is freed here whether the open worked or not.
    av_dict_free(&options);
    return ret;
}

std::string avErrorText(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(err, buf, sizeof buf);
    // FFmpeg's codes are broad ("Invalid argument"); the line it logged says which.
    std::string detail = takeLibraryMessage();
    // The reader that would take the file is one openLocalInput() keeps out.
    const size_t refused = detail.find(" not on whitelist");
    // Example: "Format hls not on whitelist 'mov,...'" gives "its content is hls, which this muxer
    // does not read"; 7 is the length of "Format ".
    if (detail.compare(0, 7, "Format ") == 0 && refused != std::string::npos)
        return "its content is " + detail.substr(7, refused - 7) + ", which this muxer does not read";
    return detail.empty() ? std::string(buf) : std::string(buf) + " (" + detail + ")";
}

} // namespace mp4mux
