/*
 * Tests the offer of companion files for a video. matchSidecars finds the files beside it that
 * share its stem, companionFilesToOffer drops those already given, and companionQuestion names the
 * rest in one question with the language each name carries. Audio files come before subtitles,
 * endings match in any letter case, and chapter texts, other videos and other stems are never
 * offered.
 */
#include "queue/companion_files.h"

#include "queue/season_setup.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(CompanionFiles, TheQuestionNamesTheAudioAndSubtitlesBesideTheVideoWithTheirLanguages) {
    const struct {
        const char* what;
        QStringList folder; // file names beside /films/Show.mp4
        QStringList held;   // paths already given
        QString question;   // empty: nothing is offered, no question
    } cases[] = {
        {"two subtitles with languages",
         {"Show.mp4", "Show.en.srt", "Show.fr.srt"},
         {},
         "Also add: Show.en.srt (English), Show.fr.srt (French)?"},
        {"audio first, a name without a language, upper-case ending",
         {"Show.mp4", "Show.SRT", "Show.de.ac3", "Other.en.srt"},
         {},
         "Also add: Show.de.ac3 (German), Show.SRT?"},
        {"a language among other tags",
         {"Show.mp4", "Show.forced.es.ass"},
         {},
         "Also add: Show.forced.es.ass (Spanish)?"},
        {"chapters, other videos and another stem are no companions",
         {"Show.mp4", "Show.txt", "Show.chapters.txt", "Show.mkv", "Show.en.mkv", "Show 2.en.srt",
          "Shows.en.srt"},
         {},
         ""},
        {"a file already given is not offered again",
         {"Show.mp4", "Show.en.srt", "Show.fr.srt"},
         {"/films/./Show.en.srt"},
         "Also add: Show.fr.srt (French)?"},
        {"nothing beside the video", {"Show.mp4"}, {}, ""},
    };
    for (const auto& c : cases) {
        // The video is /films/Show.mp4 in every case. A held path written with a "./" segment is
        // still recognised as the file beside it.
        SCOPED_TRACE(c.what);
        const std::vector<Sidecar> offered =
            companionFilesToOffer(matchSidecars("/films/Show.mp4", c.folder, frameSidecarKinds()), c.held);
        // companionQuestion is called only when something is offered, so an empty expected
        // question means an empty offer.
        EXPECT_EQ(offered.empty() ? QString() : companionQuestion(offered), c.question);
    }
}
