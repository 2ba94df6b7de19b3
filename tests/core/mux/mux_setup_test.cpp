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
    EXPECT_EQ(titleOption(setup.videoTitle), ":name=");
    EXPECT_EQ(titleOption(setup.audioTracks[0].title), ":name=");
    EXPECT_EQ(titleOption(setup.subtitleTracks[0].title), ":name=");
    EXPECT_TRUE(setup.audioTracks[0].choices.empty());
    EXPECT_EQ(setup.audioTracks[0].delayMs, 0);
    EXPECT_EQ(titleOption(std::nullopt), ""); // a cleared title: no option at all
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
        EXPECT_EQ(dolbyName(dolbyProfiles()[i].profile), expected[i].first);
        EXPECT_EQ(dolbyFragment(dolbyProfiles()[i].profile), expected[i].second);
    }
}

TEST(MuxSetup, ChosenAudioTrack) {
    AudioTrackSetup track;
    EXPECT_EQ(track.chosen(), nullptr);
    track.offerChoices({{2, "Track #1:   a"}, {5, "Track #2:   b"}});
    ASSERT_NE(track.chosen(), nullptr);
    EXPECT_EQ(track.chosen()->id, 2); // the first is chosen until the user picks another
    track.chosenId = 5;
    EXPECT_EQ(track.chosen()->label, "Track #2:   b");
    track.chosenId = 1; // not offered by this file
    EXPECT_EQ(track.chosen(), nullptr);
    track.offerChoices({});
    EXPECT_FALSE(track.chosenId);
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
        EXPECT_EQ(setup.defaultOutputFolder, c.folder) << c.video.toStdString();
        EXPECT_EQ(setup.defaultOutputName, c.name) << c.video.toStdString();
        EXPECT_EQ(setup.output, c.output) << c.video.toStdString();
        EXPECT_EQ(setup.lastOutput, c.output) << c.video.toStdString();
    }
}
