// Chapters of MP4 and Matroska files through libavformat.

#include "text/text_tracks.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

namespace mp4mux {

bool readContainerChapters(const std::string& path, std::vector<ChapterEntry>& out, std::string& error) {
    out.clear();
    AVDictionary* options = nullptr;
    // The path names a local file whatever it looks like ("http:", "pipe:", "concat:"...).
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* ctx = nullptr;
    const std::string url = "file:" + path;
    const int rc = avformat_open_input(&ctx, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        char msg[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, msg, sizeof msg);
        error = "cannot read \"" + path + "\": " + msg;
        return false;
    }
    // The mov demuxer merges the chapter track and the Nero chapter list by chapter id;
    // files from other tools may still carry both with different ids, so exact repeats
    // are dropped below.
    for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
        const AVChapter* ch = ctx->chapters[i];
        // Cut to whole milliseconds, as mkvextract does, so both dumps agree.
        const int64_t ms = av_rescale_q_rnd(ch->start, ch->time_base, AVRational{1, 1000},
                                            static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
        const AVDictionaryEntry* title = av_dict_get(ch->metadata, "title", nullptr, 0);
        out.push_back(ChapterEntry{std::max<int64_t>(ms, 0), title ? title->value : ""});
    }
    const bool mp4 = std::string(ctx->iformat->name).find("mp4") != std::string::npos;
    avformat_close_input(&ctx);
    std::stable_sort(out.begin(), out.end(),
                     [](const ChapterEntry& a, const ChapterEntry& b) { return a.startMs < b.startMs; });
    // In an MP4, a chapter track whose first chapter starts after 0 begins with an empty sample, which
    // FFmpeg reports as an untitled chapter at 0; it marks the time before the first
    // chapter and is no chapter itself.
    if (mp4 && out.size() > 1 && out.front().startMs == 0 && out.front().name.empty() && out[1].startMs > 0)
        out.erase(out.begin());
    out.erase(std::unique(out.begin(), out.end(),
                          [](const ChapterEntry& a, const ChapterEntry& b) {
                              return a.startMs == b.startMs && a.name == b.name;
                          }),
              out.end());
    return true;
}

} // namespace mp4mux
