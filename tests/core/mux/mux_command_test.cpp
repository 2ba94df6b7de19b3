/*
 * Checks how MuxCommand::form turns a MuxSetup into MP4Box arguments. The video, audio, subtitle
 * and chapter part builders each yield an argument list and a quoted view text. form joins these
 * in that order before "-new" and the output, numbering track IDs across kinds. One call gives the
 * argument vector to run, the view form to show, and a run form that wraps the view in quotes.
 * When a part fails, form records the failures in step order and leaves both forms empty.
 * unquoteViewForm reverses the view quoting so the tests can prove the two forms agree.
 */
#include "check/setup_expectation.h"
#include "language/language_table.h"
#include "mux/mux_command.h"

#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
// The tool comes already quoted: program holds it without the quotes, and the view form shows it
// as given.
const QString kTool = R"("C:\Tools\MP4Box.exe")";

// The title a title option stands for: "" is none at all, ":name=X" the title X.
std::optional<QString> titleOf(const QString& option) {
    if (option.isEmpty())
        return std::nullopt;
    return option.mid(QStringLiteral(":name=").size());
}

// Video C:/v/a.mp4 at 23.976 titled Main in English, one audio track "#1" from
// C:/v/a.m4a, and the default output beside the video.
struct Example {
    MuxSetup setup;
    // The empty language name gives the code written as "und", and the single choice with ID 1
    // makes the audio part read "#1". output and lastOutput are the same path, so tests that reset
    // output still expect that path.
    Example() {
        setup.videoInput = "C:/v/a.mp4";
        setup.videoFrameRate = FrameRate::fromText("23.976");
        setup.videoTitle = "Main";
        setup.audioTracks[0].input = "C:/v/a.m4a";
        setup.audioTracks[0].offerChoices({{1, "Only One Track"}});
        setup.audioTracks[0].title = "";
        setup.output = R"(C:\v\a.muxed_output.mp4)";
        setup.lastOutput = R"(C:\v\a.muxed_output.mp4)";
        setup.videoLanguageCode = LanguageTable::codeOf("English");
        setup.audioTracks[0].languageCode = LanguageTable::codeOf("");
    }
};

// Undoes the view form's quoting: blank-separated words, a word in double quotes
// taken without them. Paths holding a double quote cannot come back this way.
QStringList unquoteViewForm(const QString& view) {
    QStringList words;
    qsizetype i = 0;
    while (i < view.size()) {
        if (view.at(i) == ' ') {
            ++i;
            continue;
        }
        // A word that opens with a quote runs to the next quote, blanks included, so a quoted
        // "C:/My Videos/a b.mp4#1:..." comes back as one word. EXPECT_GE reports a view with an
        // unclosed quote.
        if (view.at(i) == '"') {
            const qsizetype close = view.indexOf('"', i + 1);
            EXPECT_GE(close, 0) << view.toStdString();
            words.append(view.mid(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // An unquoted word ends at the next blank or at the end of the text.
            qsizetype end = view.indexOf(' ', i);
            if (end < 0)
                end = view.size();
            words.append(view.mid(i, end - i));
            i = end;
        }
    }
    return words;
}
} // namespace

TEST(MuxCommand, ExampleInBothForms) {
    const Example ex;
    const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
    ASSERT_TRUE(cmd.ok());
    // The video gets ID=1 and the audio ID=2. The audio writes delay=0 and an empty name= even
    // though its delay is zero and its title empty.
    EXPECT_EQ(cmd.viewForm,
              R"("C:\Tools\MP4Box.exe" -add "C:/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1")"
              R"( -add "C:/v/a.m4a#1:name=:delay=0:lang=und:ID=2" -new "C:\v\a.muxed_output.mp4")");
    // runForm wraps the whole view form, tool included, in one more pair of double quotes.
    EXPECT_EQ(cmd.runForm(), '"' + cmd.viewForm + '"');
    EXPECT_EQ(cmd.program, R"(C:\Tools\MP4Box.exe)");
    EXPECT_EQ(cmd.arguments, QStringList({"-add", "C:/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1", "-add",
                                          "C:/v/a.m4a#1:name=:delay=0:lang=und:ID=2", "-new",
                                          R"(C:\v\a.muxed_output.mp4)"}));
}

TEST(MuxCommand, PartsInOrderWithSubtitleAndChapter) {
    Example ex;
    ex.setup.subtitleTracks[0].input = "C:/v/a.srt";
    ex.setup.subtitleTracks[0].title = "Signs";
    ex.setup.chapterInput = R"(C:\v\a.txt)";
    ex.setup.subtitleTracks[0].languageCode = LanguageTable::codeOf("French");
    const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
    ASSERT_TRUE(cmd.ok());
    // The order is video, audio, subtitle, then chapter. The subtitle takes the next ID, 3, while
    // the chapter file gets no track number or ID, only the video's fps.
    EXPECT_EQ(cmd.viewForm, R"("C:\Tools\MP4Box.exe")"
                            R"( -add "C:/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1")"
                            R"( -add "C:/v/a.m4a#1:name=:delay=0:lang=und:ID=2")"
                            R"( -add "C:/v/a.srt#1:name=Signs:lang=fre:ID=3")"
                            R"( -add "C:\v\a.txt:fps=23.976")"
                            R"( -new "C:\v\a.muxed_output.mp4")");
}

TEST(MuxCommand, VideoPartOptions) {
    // The video is named by its ID in the file: a transport stream's PID, a MOV's track
    // ID; a setup without one (saved by an older version) names track 1 as it did.
    const struct {
        // Each Dolby Vision profile adds its own dv-profile value followed by hdr=none: Profile81
        // writes 8.hdr10, Profile5 writes 5, Profile82 writes 8.bt709, and None writes neither
        // option.
        DolbyVisionProfile dolby;
        std::optional<int> trackId;
        QString title, language, fps, part;
    } cases[] = {
        {DolbyVisionProfile::Profile81, std::nullopt, ":name=", "", "24",
         "C:/v/a.mp4#1:name=:lang=und:fps=24:dv-profile=8.hdr10:hdr=none:ID=1"},
        {DolbyVisionProfile::Profile5, 1, ":name=Main", "German", "25.000",
         "C:/v/a.mp4#1:name=Main:lang=ger:fps=25.000:dv-profile=5:hdr=none:ID=1"},
        {DolbyVisionProfile::Profile82, 4113, ":name=", "English", "23.976",
         "C:/v/a.mp4#4113:name=:lang=eng:fps=23.976:dv-profile=8.bt709:hdr=none:ID=1"},
        // An emptied title option adds nothing at all.
        {DolbyVisionProfile::None, 2, "", "Spanish", "50", "C:/v/a.mp4#2:lang=spa:fps=50:ID=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        Example ex;
        ex.setup.dolbyProfile = c.dolby;
        ex.setup.videoTrackId = c.trackId;
        ex.setup.videoLanguageCode = LanguageTable::codeOf(c.language);
        ex.setup.videoTitle = titleOf(c.title);
        ex.setup.videoFrameRate = FrameRate::fromText(c.fps);
        // videoPart yields an optional part, present in every case here. Its view starts with a
        // blank so that parts can be joined end to end.
        const auto part = videoPart(ex.setup);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->arguments, QStringList({"-add", c.part}));
        EXPECT_EQ(part->view, " -add \"" + c.part + '"');
        // The output check looks for the same track of the input.
        EXPECT_EQ(expectationOf(ex.setup).video.trackId, c.trackId);
    }
}

TEST(MuxCommand, AudioPartOptions) {
    // The second audioPart argument is the ID to write. A negative delay keeps its sign, and with
    // two choices the chosen ID 7 becomes "#7", not the position in the list.
    const struct {
        int delay;
        QString title, language;
        std::vector<TrackChoice> choices;
        int chosen;
        QString part;
    } cases[] = {
        {-500, ":name=", "", {{1, "Only One Track"}}, 1, "C:/v/a.m4a#1:name=:delay=-500:lang=und:ID=2"},
        {12,
         ":name=Commentary",
         "Japanese",
         {{1, "Only One Track"}},
         1,
         "C:/v/a.m4a#1:name=Commentary:delay=12:lang=jpn:ID=2"},
        {0, "", "", {{2, "Track #1:   x"}, {7, "Track #2:   y"}}, 7, "C:/v/a.m4a#7:delay=0:lang=und:ID=2"},
    };
    for (const auto& c : cases) {
        Example ex;
        ex.setup.audioTracks[0].delayMs = c.delay;
        ex.setup.audioTracks[0].languageCode = LanguageTable::codeOf(c.language);
        ex.setup.audioTracks[0].title = titleOf(c.title);
        ex.setup.audioTracks[0].choices = c.choices;
        ex.setup.audioTracks[0].chosenId = c.chosen;
        const auto part = audioPart(ex.setup.audioTracks[0], 2);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->arguments, QStringList({"-add", c.part}));
    }
}

// A default setup already has one audio tab and one subtitle tab. With no input they give a
// present but empty part, not a failure.
TEST(MuxCommand, AbsentInputsAddNothing) {
    const MuxSetup setup;
    for (const auto& part :
         {audioPart(setup.audioTracks[0], 2), subtitlePart(setup.subtitleTracks[0], 3), chapterPart(setup)}) {
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->view.isEmpty());
        EXPECT_TRUE(part->arguments.isEmpty());
    }
}

TEST(MuxCommand, FailuresAreReportedInStepOrder) {
    using K = CommandPartKind;
    const struct {
        const char* what;
        std::function<void(MuxSetup&)> change;
        std::vector<CommandFailure> failures;
    } cases[] = {
        {"video removed", [](MuxSetup& s) { s.videoInput.reset(); }, {K::Video}},
        {"video removed with a chapter file",
         [](MuxSetup& s) {
             // In each case here where the video fails and a chapter file is set, the chapter is
             // listed as failing right after it.
             s.videoInput.reset();
             s.videoFrameRate.reset();
             s.chapterInput = "C:/v/a.txt";
         },
         {K::Video, K::Chapter}},
        {"raw stream whose frame rate is not a number",
         [](MuxSetup& s) {
             s.videoInput = "C:/v/a.h264";
             s.videoFrameRate = FrameRate::fromText("");
         },
         {K::Video}},
        {"raw stream whose frame rate is not a number, and a chapter file",
         [](MuxSetup& s) {
             s.videoInput = "C:/v/a.HEVC";
             s.videoFrameRate = FrameRate::fromText("N/A");
             s.chapterInput = "C:/v/a.txt";
         },
         {K::Video, K::Chapter}},
        {"audio without track choices", [](MuxSetup& s) { s.audioTracks[0].offerChoices({}); }, {K::Audio}},
        {"chosen track not among the choices",
         [](MuxSetup& s) { s.audioTracks[0].chosenId = 3; },
         {K::Audio}},
        {"everything missing",
         [](MuxSetup& s) {
             s.videoInput.reset();
             s.videoFrameRate.reset();
             s.audioTracks[0].offerChoices({});
             // The subtitle file set here adds no failure, so only video, audio and chapter are
             // listed.
             s.subtitleTracks[0].input = "C:/v/a.srt";
             s.chapterInput = "C:/v/a.txt";
         },
         {K::Video, K::Audio, K::Chapter}},
    };
    for (const auto& c : cases) {
        Example ex;
        c.change(ex.setup);
        const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
        EXPECT_EQ(cmd.failures, c.failures) << c.what;
        // Nothing half-formed is left to show or run.
        EXPECT_TRUE(cmd.viewForm.isEmpty()) << c.what;
        EXPECT_TRUE(cmd.arguments.isEmpty()) << c.what;
    }
    // An Audio kind named without a number reads "audio #1". A subtitle reads without a number
    // only when it is the first, as the checks at the end of SeveralTracks show.
    EXPECT_EQ(failureName(K::Video), "video");
    EXPECT_EQ(failureName(K::Audio), "audio #1");
    EXPECT_EQ(failureName(K::Subtitle), "subtitle");
    EXPECT_EQ(failureName(K::Chapter), "chapter");
}

// Only a raw stream needs the rate from the command: a container times its own video,
// so one whose rate MediaInfo does not give is muxed without the option.
TEST(MuxCommand, AContainerVideoWithoutAKnownRateGoesWithoutTheRateOption) {
    // The .ts, .MTS and .mkv inputs are taken without fps, and their chapter file is still added.
    // The raw .264, .h265 and .m2v streams fail, and the chapter fails with them.
    const struct {
        const char* video;
        std::optional<QString> part; // nullopt: refused
    } cases[] = {
        {"C:/v/a.ts", "C:/v/a.ts#1:name=Main:lang=eng:ID=1"},
        {"C:/v/00000.MTS", "C:/v/00000.MTS#1:name=Main:lang=eng:ID=1"},
        {"C:/v/a.mkv", "C:/v/a.mkv#1:name=Main:lang=eng:ID=1"},
        {"C:/v/a.264", std::nullopt},
        {"C:/v/a.h265", std::nullopt},
        {"C:/v/a.m2v", std::nullopt},
    };
    for (const auto& c : cases) {
        Example ex;
        ex.setup.videoInput = c.video;
        ex.setup.videoFrameRate.reset();
        ex.setup.chapterInput = "C:/v/c.txt";
        const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
        if (!c.part) {
            EXPECT_EQ(cmd.failures,
                      (std::vector<CommandFailure>{CommandPartKind::Video, CommandPartKind::Chapter}))
                << c.video;
            continue;
        }
        ASSERT_TRUE(cmd.ok()) << c.video;
        // Index 1 is the value after the first "-add", which is the video part.
        EXPECT_EQ(cmd.arguments.at(1), *c.part) << c.video;
        EXPECT_TRUE(cmd.arguments.contains("C:/v/c.txt")) << c.video;
    }
}

TEST(MuxCommand, SeveralTracksCountTheirIdsOnAndFailUnderTheirTabs) {
    Example ex;
    AudioTrackSetup second;
    second.input = "C:/v/b.mp4";
    second.choices = {{1, "Track #1:   x"}, {2, "Track #2:   y"}};
    second.chosenId = 2;
    second.title = "French";
    second.languageCode = "fre";
    second.delayMs = 250;
    // The second audio holds a file, so two audio tracks now have files, and the non-default one,
    // ID 3, is written with ":disable".
    ex.setup.audioTracks.push_back(second);
    ex.setup.audioTracks.emplace_back(); // an empty tab adds nothing
    SubtitleTrackSetup full, forced;
    full.input = "C:/v/a.srt";
    forced.input = "C:/v/b.mkv"; // the text track with Matroska track number 5
    // trackId 5 is written as "#5", and forced adds a txtflags option after the disable.
    forced.trackId = 5;
    forced.languageCode = "fre";
    forced.title = "Forced";
    forced.forced = true;
    ex.setup.subtitleTracks = {full, forced};

    const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
    ASSERT_TRUE(cmd.ok());
    // IDs count on across kinds and skip tabs without a file: video 1, audio 2 and 3, subtitles 4
    // and 5.
    EXPECT_EQ(cmd.arguments,
              QStringList({"-add", "C:/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1", "-add",
                           "C:/v/a.m4a#1:name=:delay=0:lang=und:ID=2", "-add",
                           "C:/v/b.mp4#2:name=French:delay=250:lang=fre:ID=3:disable", "-add",
                           "C:/v/a.srt#1:name=:lang=und:ID=4", "-add",
                           "C:/v/b.mkv#5:name=Forced:lang=fre:ID=5:disable:txtflags=0xC0000000", "-new",
                           R"(C:\v\a.muxed_output.mp4)"}));
    // Two for the base plus one per track holding a file: 2 + 2 audio + 2 subtitles gives 6.
    // TotalProgressSegments shows that a chapter adds none.
    EXPECT_EQ(totalProgressSegments(ex.setup), 6);

    // Without audio the subtitles start at 3, as the one subtitle always did.
    MuxSetup noAudio = ex.setup;
    noAudio.audioTracks = {AudioTrackSetup{}};
    const MuxCommand subtitlesOnly = MuxCommand::form(kTool, noAudio);
    ASSERT_TRUE(subtitlesOnly.ok());
    // Arguments 2 and 3 are now the first subtitle's "-add" pair. The forced subtitle stays
    // disabled, since two subtitles still have files.
    EXPECT_TRUE(subtitlesOnly.arguments.at(3).endsWith(":ID=3"));
    EXPECT_TRUE(subtitlesOnly.arguments.at(5).endsWith(":ID=4:disable:txtflags=0xC0000000"));

    ex.setup.audioTracks[0].offerChoices({});
    ex.setup.audioTracks[1].offerChoices({});
    const MuxCommand failed = MuxCommand::form(kTool, ex.setup);
    // Each failing tab gives its own failure, numbered by position; the empty third tab gives
    // none.
    ASSERT_EQ(failed.failures.size(), 2u);
    EXPECT_EQ(failureName(failed.failures[0]), "audio #1");
    EXPECT_EQ(failureName(failed.failures[1]), "audio #2");
    EXPECT_EQ(failureName({CommandPartKind::Subtitle, 1}), "subtitle");
    EXPECT_EQ(failureName({CommandPartKind::Subtitle, 2}), "subtitle #2");
}

// Of a kind with several tracks holding a file, all but the default one are written
// disabled; a kind with one such track is written without the option, as it always was.
TEST(MuxCommand, TracksOtherThanTheDefaultOfTheirKindAreDisabled) {
    const struct {
        const char* what;
        std::vector<bool> audioFiles, audioDefaults, subtitleFiles, subtitleDefaults;
        QStringList disabled; // the "-add" values ending in ":disable", by their ID
    } cases[] = {
        {"one of each, nothing chosen", {true}, {false}, {true}, {false}, {}},
        {"one of each, chosen", {true}, {true}, {true}, {true}, {}},
        {"two of each, nothing chosen: the first",
         {true, true},
         {false, false},
         {true, true},
         {false, false},
         {"3", "5"}},
        {"second of each chosen", {true, true}, {false, true}, {true, true}, {false, true}, {"2", "4"}},
        {"chosen tab without a file: the first with one",
         {true, false, true},
         {false, true, false},
         {true, true},
         {true, false},
         {"3", "5"}},
        {"a second tab without a file is no second track", {true, false}, {false, true}, {true}, {false}, {}},
        {"three audio, the last chosen", {true, true, true}, {false, false, true}, {}, {}, {"2", "3"}},
    };
    // The expected IDs follow from video ID 1, then the audio IDs, then the subtitle IDs, counting
    // only tabs with a file. With two of each and no default, audio is 2 and 3 and the subtitles
    // are 4 and 5, so the second of each, 3 and 5, is disabled.
    for (const auto& c : cases) {
        Example ex;
        ex.setup.audioTracks.clear();
        for (size_t i = 0; i < c.audioFiles.size(); ++i) {
            AudioTrackSetup track;
            if (c.audioFiles[i])
                track.input = QStringLiteral("C:/v/a%1.m4a").arg(i);
            track.offerChoices({{1, "Only One Track"}});
            track.defaultTrack = c.audioDefaults[i];
            ex.setup.audioTracks.push_back(track);
        }
        ex.setup.subtitleTracks.clear();
        for (size_t i = 0; i < c.subtitleFiles.size(); ++i) {
            SubtitleTrackSetup track;
            if (c.subtitleFiles[i])
                track.input = QStringLiteral("C:/v/s%1.srt").arg(i);
            track.defaultTrack = c.subtitleDefaults[i];
            ex.setup.subtitleTracks.push_back(track);
        }
        // When a case lists no subtitles, the setup gets one empty subtitle tab, matching the
        // document rule that one tab of each kind stays.
        if (ex.setup.subtitleTracks.empty())
            ex.setup.subtitleTracks.emplace_back();
        const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
        ASSERT_TRUE(cmd.ok()) << c.what;
        QStringList disabled;
        for (const QString& argument : cmd.arguments) {
            // ":disable" may appear only once in an argument, and only as its last option.
            EXPECT_EQ(argument.count(":disable"), argument.endsWith(":disable") ? 1 : 0) << c.what;
            if (argument.endsWith(":disable"))
                disabled << argument.section(":ID=", 1).section(':', 0, 0);
        }
        EXPECT_EQ(disabled, c.disabled) << c.what;
        // The view form must show the same number of disabled tracks.
        EXPECT_EQ(cmd.viewForm.count(":disable"), c.disabled.size()) << c.what;
    }
}

TEST(MuxCommand, RemovedOutputKeepsTheLastQuotedOutput) {
    Example ex;
    // With output reset, the command still ends in lastOutput, which Example set to the same path.
    ex.setup.output.reset();
    const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
    ASSERT_TRUE(cmd.ok());
    EXPECT_TRUE(cmd.viewForm.endsWith(R"( -new "C:\v\a.muxed_output.mp4")"));
    EXPECT_EQ(cmd.arguments.mid(cmd.arguments.size() - 2),
              QStringList({"-new", R"(C:\v\a.muxed_output.mp4)"}));
}

TEST(MuxCommand, ViewFormUnquotedGivesTheArgumentVector) {
    // Names a shell would take apart or expand; the vector carries them untouched and
    // the view form shows them between quotes.
    const QString hostile[] = {
        "C:/My Videos/a b.mp4",
        "/v/a & del *.* ; rm -rf ~ | x.mp4",
        "/v/%PATH% $(id) `id` ^caret.mp4",
        "/v/it's #1: <best>.mp4",
        QString::fromUtf16(u"/v/\u00e9t\u00e9 \U0001F3AC.mp4"),
    };
    for (const QString& name : hostile) {
        Example ex;
        ex.setup.videoInput = name;
        ex.setup.audioTracks[0].input = name;
        ex.setup.subtitleTracks[0].input = name;
        ex.setup.chapterInput = name;
        ex.setup.videoTitle = "Main  Feature & more";
        ex.setup.lastOutput = name + ".out.mp4";
        // A tool path with a blank inside its quotes must come back as one word, the program.
        for (const QString& tool : {kTool, QString(R"("C:\Program Files\GPAC\MP4Box.exe")")}) {
            const MuxCommand cmd = MuxCommand::form(tool, ex.setup);
            ASSERT_TRUE(cmd.ok());
            // Unquoting the view gives the program followed by the exact vector, so the view
            // neither splits nor changes any of these names.
            EXPECT_EQ(unquoteViewForm(cmd.viewForm), QStringList{cmd.program} + cmd.arguments)
                << name.toStdString();
            // The video "-add" value starts with the name exactly as given.
            EXPECT_EQ(cmd.arguments.at(1).left(name.size()), name);
        }
    }
}

TEST(MuxCommand, ArgumentVectorCarriesADoubleQuoteExactly) {
    // The view form cannot show such a path unambiguously; the vector that runs still
    // holds it letter for letter.
    Example ex;
    ex.setup.videoInput = R"(/v/say "hi".mp4)";
    const MuxCommand cmd = MuxCommand::form(kTool, ex.setup);
    ASSERT_TRUE(cmd.ok());
    EXPECT_EQ(cmd.arguments.at(1), R"(/v/say "hi".mp4#1:name=Main:lang=eng:fps=23.976:ID=1)");
}

TEST(MuxCommand, TotalProgressSegments) {
    const struct {
        bool audio, subtitle, chapter;
        int total;
    } cases[] = {
        {false, false, false, 2}, {true, false, false, 3}, {false, true, false, 3},
        {true, true, false, 4},   {true, true, true, 4},   {false, false, true, 2},
    };
    // A setup with only video gives 2, each audio or subtitle holding a file adds one, and a
    // chapter adds none: audio plus subtitle gives 4, and adding a chapter keeps 4.
    for (const auto& c : cases) {
        MuxSetup setup;
        setup.videoInput = "/v/a.mp4";
        if (c.audio)
            setup.audioTracks[0].input = "/v/a.m4a";
        if (c.subtitle)
            setup.subtitleTracks[0].input = "/v/a.srt";
        if (c.chapter)
            setup.chapterInput = "/v/a.txt";
        EXPECT_EQ(totalProgressSegments(setup), c.total);
    }
}
