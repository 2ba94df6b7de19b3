#include "queue/season_setup.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// A reader that finds no media: the job is built from the names alone.
class SeasonSetupNoMedia : public MediaInspector {
  public:
    std::optional<MediaReport> inspect(const QString&) const override { return std::nullopt; }
};
} // namespace

// The main window's video had its own chapters imported; another video of the season
// did not, so its output is never held to the first video's chapter count.
TEST(SeasonSetup, TheMainWindowsImportedChaptersStayWithItsVideo) {
    MuxSetup base;
    base.videoInput = QStringLiteral("/tv/Movie.mp4");
    base.chapterInput = QStringLiteral("/tv/Movie.txt");
    base.videoChapterCount = 2;
    const SeasonSetupNoMedia media;
    for (const bool useBaseFiles : {false, true}) {
        SCOPED_TRACE(useBaseFiles);
        const SeasonJob job =
            seasonJob(base, VideoSidecars{QStringLiteral("/tv/Ep1.mp4"), {}}, useBaseFiles, media);
        EXPECT_EQ(job.setup.videoInput, QStringLiteral("/tv/Ep1.mp4"));
        EXPECT_EQ(job.setup.videoChapterCount, std::nullopt);
    }
}
