#include "mux/mux_setup.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(MuxSetup, TitleOptionTrimsWhiteSpaceAtBothEnds) {
    const struct {
        QString field, option;
    } cases[] = {
        {"", ":name="},         {"   ", ":name="},      {"\t", ":name="},
        {"\r\n", ":name="},     {"Main", ":name=Main"}, {" \tDirector's Cut \n", ":name=Director's Cut"},
        {"a  b", ":name=a  b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titleOption(c.field), c.option) << c.field.toStdString();
}

TEST(MuxSetup, StartsWithEveryInputAbsentAndEmptyNameOptions) {
    const MuxSetup setup;
    EXPECT_FALSE(setup.videoInput || setup.audioTracks[0].input || setup.subtitleTracks[0].input ||
                 setup.chapterInput || setup.output);
    EXPECT_EQ(setup.videoTitleCmdInput, ":name=");
    EXPECT_EQ(setup.audioTracks[0].titleCmdInput, ":name=");
    EXPECT_EQ(setup.subtitleTracks[0].titleCmdInput, ":name=");
    EXPECT_TRUE(setup.audioTracks[0].acodecStreamChoices.empty());
}

TEST(MuxSetup, DolbyVisionTableInComboboxOrder) {
    const std::vector<std::pair<QString, QString>> expected = {
        {"None", ""},
        {"Profile 5", ":dv-profile=5:hdr=none"},
        {"Profile 8.1", ":dv-profile=8.hdr10:hdr=none"},
        {"Profile 8.2", ":dv-profile=8.bt709:hdr=none"},
    };
    ASSERT_EQ(dolbyProfiles().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dolbyProfiles()[i].name, expected[i].first);
        EXPECT_EQ(dolbyProfiles()[i].fragment, expected[i].second);
        EXPECT_EQ(dolbyFragment(expected[i].first), expected[i].second);
    }
    EXPECT_EQ(dolbyFragment("Profile 9"), "");
}

TEST(MuxSetup, ChosenAudioSelector) {
    MuxSetup setup;
    EXPECT_EQ(setup.audioTracks[0].chosenSelector(), std::nullopt);
    setup.audioTracks[0].acodecStreamChoices = {{"Track #1:   a", "#2"}, {"Track #2:   b", "#5"}};
    setup.audioTracks[0].acodecStream = "Track #2:   b";
    EXPECT_EQ(setup.audioTracks[0].chosenSelector(), "#5");
    setup.audioTracks[0].acodecStream = "Only One Track";
    EXPECT_EQ(setup.audioTracks[0].chosenSelector(), std::nullopt);
}

TEST(MuxSetup, DefaultOutputBesideTheVideo) {
    const struct {
        QString video, folder, name, output;
    } cases[] = {
#ifdef Q_OS_WIN
        {"C:/clip.h265", "C:/", "clip.muxed_output", "C:\\clip.muxed_output.mp4"},
        {"D:/Films/My Film.mp4", "D:/Films", "My Film.muxed_output", "D:\\Films\\My Film.muxed_output.mp4"},
        {"C:/v/a.b.mp4", "C:/v", "a.b.muxed_output", "C:\\v\\a.b.muxed_output.mp4"},
#else
        {"/v/clip.h265", "/v", "clip.muxed_output", "/v/clip.muxed_output.mp4"},
        {"/clip.h265", "/", "clip.muxed_output", "/clip.muxed_output.mp4"},
        {"/Films/My Film.mp4", "/Films", "My Film.muxed_output", "/Films/My Film.muxed_output.mp4"},
        {"/v/a.b.mp4", "/v", "a.b.muxed_output", "/v/a.b.muxed_output.mp4"},
        {"/v/.hidden", "/v", ".hidden.muxed_output", "/v/.hidden.muxed_output.mp4"},
        // A drive-letter path keeps its name rule on any system.
        {"C:/clip.h265", "C:", "clip.muxed_output", "C:/clip.muxed_output.mp4"},
#endif
    };
    for (const auto& c : cases) {
        MuxSetup setup;
        setup.setDefaultOutput(c.video);
        EXPECT_EQ(setup.autofilesaveDirPath, c.folder) << c.video.toStdString();
        EXPECT_EQ(setup.autosavefilename, c.name) << c.video.toStdString();
        EXPECT_EQ(setup.output, c.output) << c.video.toStdString();
        EXPECT_EQ(setup.outputQuoted(), '"' + c.output + '"') << c.video.toStdString();
    }
}
