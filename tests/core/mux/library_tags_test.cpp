// The file's tags as the command carries them: one "-itags" argument of MP4Box's tag
// names, shown quoted in the view form, and texts the muxer would cut refused.

#include "language/language_table.h"
#include "mux/mux_command.h"
#include "mux/mux_document.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Sets only the video input and lets setDefaultOutput derive the output from its path, so every
// formed command ends in a "-new" target that the tags must come before.
MuxSetup videoSetup() {
    MuxSetup setup;
    setup.videoInput = "/v/Show.S01E02.mp4";
    setup.setDefaultOutput(*setup.videoInput);
    return setup;
}

} // namespace

TEST(LibraryTagsCommand, TagsBecomeOneItagsArgumentBeforeTheOutput) {
    struct Case {
        const char* label;
        LibraryTags tags;
        QString itags; // empty: no "-itags" at all
    };
    LibraryTags episode;
    episode.title = "Pilot: First Light";
    episode.show = "The Show";
    episode.season = 1;
    episode.episode = 2;
    // The colons in this path and in the title are not followed by a tag name and '=', so the
    // expected "-itags" text keeps them unchanged.
    episode.cover = "/v/C:/folder.jpg";
    LibraryTags film;
    film.title = "Arrival";
    film.year = 2016;
    film.genre = "Science Fiction";
    film.description = "A linguist, \"quoted\" and more";
    LibraryTags seasonOnly;
    seasonOnly.season = 0; // season 0: the specials
    // The expected values put the fields in a fixed order (name, show, season, episode, cover,
    // created, genre, sdesc) and end with media. It is 10 when a show, season or episode field is
    // set, as the season-0 case shows, and 9 for the film.
    const Case cases[] = {
        {"none", LibraryTags{}, {}},
        {"episode", episode,
         "name=Pilot: First Light:show=The Show:season=1:episode=2:cover=/v/C:/folder.jpg:media=10"},
        {"film", film,
         "name=Arrival:created=2016:genre=Science Fiction:sdesc=A linguist, \"quoted\" and more:media=9"},
        {"a season alone is a TV show", seasonOnly, "season=0:media=10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MuxSetup setup = videoSetup();
        setup.tags = c.tags;
        const MuxCommand command = MuxCommand::form("MP4Box", setup);
        ASSERT_TRUE(command.ok());
        const qsizetype at = command.arguments.indexOf("-itags");
        if (c.itags.isEmpty()) {
            EXPECT_EQ(at, -1);
            EXPECT_FALSE(command.viewForm.contains("-itags"));
            continue;
        }
        ASSERT_GE(at, 0);
        EXPECT_EQ(command.arguments.at(at + 1), c.itags);
        EXPECT_EQ(command.arguments.at(at + 2), "-new");
        // The view form quotes the whole value once, and the double quotes inside the description
        // appear as they are, not escaped.
        EXPECT_TRUE(command.viewForm.contains(" -itags \"" + c.itags + "\" -new "))
            << command.viewForm.toStdString();
    }
}

TEST(LibraryTagsCommand, ATextTheMuxerWouldCutIsRefusedAndNothingChanges) {
    MuxDocument document;
    int notices = 0;
    QObject::connect(&document, &MuxDocument::tagsChanged, [&] { ++notices; });
    LibraryTags good;
    good.title = "First Contact: Arrival";
    good.show = "C:\\Shows\\name";
    // setTags answers with a refusal text, so an empty optional means the tags were taken; this
    // call gives exactly one tagsChanged notice.
    ASSERT_FALSE(document.setTags(good));
    EXPECT_EQ(notices, 1);
    // Each bad text holds a colon, then a tag name in some letter case, then '='. For "desc
    // :Desc=" the colon is at 5 and '=' at 10, so the refusal must quote mid(5, 6), which is
    // ":Desc=".
    for (const QString bad : {"a:show=b", "x:SEASON=2", "y:Cover=z", "desc :Desc=", "t:tvShow=u"}) {
        LibraryTags tags = good;
        tags.description = bad;
        const std::optional<QString> refusal = document.setTags(tags);
        ASSERT_TRUE(refusal) << bad.toStdString();
        EXPECT_TRUE(refusal->contains(bad.mid(bad.indexOf(':'), bad.indexOf('=') - bad.indexOf(':') + 1)))
            << refusal->toStdString();
        EXPECT_TRUE(document.setup().tags == good);
    }
    // Refused texts neither store anything nor notify.
    EXPECT_EQ(notices, 1);
    document.clearInputs();
    EXPECT_TRUE(document.setup().tags.empty());
}
