/*
 * Builds the output's chapter list in an FFmpeg format context, timed in milliseconds, and can
 * take the lead-in chapter out again. addChapters first appends an untitled id-0 chapter from 0
 * when the first entry starts after 0, then appends each entry with id index+1, each ending where
 * the next one starts. chapterTrackSamples counts the chapters that addChapters makes.
 * removeChapterLeadIn recognises the lead-in only as an id-0 first chapter, frees it and shifts
 * the rest down, so it depends on real chapters being numbered from 1.
 */
#include "text/chapter_layout.h"

#include <algorithm>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace mp4mux {
namespace {

// Real chapters are numbered from 1; the lead-in is the only one with id 0.
constexpr int64_t kLeadInId = 0;

void appendChapter(AVFormatContext* oc, int64_t id, int64_t startMs, int64_t endMs,
                   const std::string& title) {
    auto* ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!ch)
        return;
    ch->id = id;
    ch->time_base = AVRational{1, 1000};
    ch->start = startMs;
    ch->end = endMs;
    // An empty title still makes a sample of the chapter track (one without text).
    av_dict_set(&ch->metadata, "title", title.c_str(), 0);
    // av_dynarray_add works with an int count, so the unsigned nb_chapters goes through a local
    // and is written back after the append.
    int count = int(oc->nb_chapters);
    av_dynarray_add(&oc->chapters, &count, ch);
    oc->nb_chapters = unsigned(count);
}

} // namespace

void addChapters(AVFormatContext* oc, const std::vector<ChapterEntry>& entries, int64_t endMs) {
    // For an empty list the count is 0, so entries.front() is read only when there is at least one
    // entry.
    if (chapterTrackSamples(entries) > entries.size())
        appendChapter(oc, kLeadInId, 0, entries.front().startMs, std::string());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int64_t end =
            i + 1 < entries.size() ? entries[i + 1].startMs : std::max(endMs, entries[i].startMs + 1);
        appendChapter(oc, int64_t(i) + 1, entries[i].startMs, end, entries[i].name);
    }
}

size_t chapterTrackSamples(const std::vector<ChapterEntry>& entries) {
    return entries.size() + (!entries.empty() && entries.front().startMs > 0 ? 1 : 0);
}

void removeChapterLeadIn(AVFormatContext* oc) {
    if (oc->nb_chapters == 0 || oc->chapters[0]->id != kLeadInId)
        return;
    AVChapter* leadIn = oc->chapters[0];
    av_dict_free(&leadIn->metadata);
    av_free(leadIn);
    std::copy(oc->chapters + 1, oc->chapters + oc->nb_chapters, oc->chapters);
    --oc->nb_chapters;
}

} // namespace mp4mux
