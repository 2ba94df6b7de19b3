// Reading a finished output back: real muxer runs on generated media, real MediaInfo.
#include "check/input_facts.h"
#include "check/output_check.h"
#include "check/setup_expectation.h"
#include "mux/mux_command.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Each test gets a new temporary directory and a default MuxSetup. fullSetup fills the setup, mux
// runs the bundled muxer on it, and check reads the output back against the expectation built from
// the setup as it stands at that moment.
class OutputCheck : public ::testing::Test {
  public:
    // If the directory cannot be made, the ASSERT stops the test before anything is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The setup a user leaves for a full job: every input with a language and a title.
    void fullSetup() {
        setup.videoInput = corvane::testing::testMedia(QStringLiteral("video.h264"));
        setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
        setup.videoTitle = QStringLiteral("Main");
        setup.videoLanguageCode = QStringLiteral("eng");
        AudioTrackSetup& audio = setup.audioTracks[0];
        audio.input = corvane::testing::testMedia(QStringLiteral("audio.m4a"));
        audio.offerChoices({{1, QStringLiteral("Track 1")}});
        audio.title = QStringLiteral("Commentary");
        audio.languageCode = QStringLiteral("fre");
        // The 500 ms delay is why the good output lasts 2.5 s while its video lasts about 2 s.
        audio.delayMs = 500;
        SubtitleTrackSetup& subtitle = setup.subtitleTracks[0];
        subtitle.input = corvane::testing::testMedia(QStringLiteral("subtitle.srt"));
        subtitle.title = QStringLiteral("Signs");
        subtitle.languageCode = QStringLiteral("jpn");
        setup.chapterInput = corvane::testing::testMedia(QStringLiteral("chapters.txt"));
    }

    // Runs the included muxer on the setup into the named output; returns its path.
    QString mux(const QString& name) {
        const QString output = dir.filePath(name);
        setup.output = output;
        // output and lastOutput are both pointed at the same file.
        setup.lastOutput = output;
        const MuxCommand command = MuxCommand::form(corvane::testing::builtMp4box(), setup);
        // EXPECT rather than ASSERT: a failure is recorded, the run goes on, and the path is still
        // returned.
        EXPECT_TRUE(command.ok());
        QProcess process;
        process.start(command.program, command.arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        // On a failed run, the muxer's own output is printed with the exit code.
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        return output;
    }

    // The expectation is built on each call, so any change to setup after muxing changes what the
    // output is held against.
    OutputCheckResult check() { return checkOutput(expectationOf(setup)); }

    QTemporaryDir dir;
    MuxSetup setup;
};

TEST_F(OutputCheck, GoodMuxIsCheckedWithItsCounts) {
    fullSetup();
    mux(QStringLiteral("good.mp4"));
    const OutputCheckResult result = check();
    EXPECT_TRUE(result.matches()) << result.differences.join(QLatin1Char('\n')).toStdString();
    // The delayed audio makes the file half a second longer than the video.
    EXPECT_EQ(result.logLines(), QStringList{QStringLiteral(
                                     "Output checked: 1 video, 1 audio, 1 subtitle, 2 chapters, 0:00:02.5")});

    // Run in the background, it gives the same.
    QFuture<OutputCheckResult> future = checkOutputInBackground(expectationOf(setup));
    // The test blocks until the background check has finished, and then compares its log with the
    // direct check.
    future.waitForFinished();
    EXPECT_EQ(future.result().logLines(), result.logLines());
}

TEST_F(OutputCheck, EveryDifferenceGetsItsLine) {
    struct Case {
        const char* name;
        // Changes the setup the output is made from, then the one it is held against.
        std::function<void(OutputCheck&)> made, asked;
        QStringList differences;
    };
    // Every asked lambda is empty, so each case muxes the full setup with one field changed and
    // expects exactly that one difference. For example, a frame rate of 12 makes the roughly 48
    // frames of the 2.002 s input, which was read at 23.976, last 48 / 12 = 4.000 s. A delay of
    // -500 instead of 500 shortens the audio to 1.500 s against the expected 2.500 s.
    const Case cases[] = {
        {"audio track missing",
         [](OutputCheck& t) { t.setup.audioTracks[0].input.reset(); },
         [](OutputCheck&) {},
         {QStringLiteral("0 audio tracks, expected 1")}},
        {"subtitle missing",
         [](OutputCheck& t) { t.setup.subtitleTracks[0].input.reset(); },
         [](OutputCheck&) {},
         {QStringLiteral("0 subtitle tracks, expected 1")}},
        {"wrong language",
         [](OutputCheck& t) { t.setup.audioTracks[0].languageCode = QStringLiteral("ger"); },
         [](OutputCheck&) {},
         {QStringLiteral("audio 1 language is ger, expected fre")}},
        {"undetermined where a language was asked",
         [](OutputCheck& t) { t.setup.videoLanguageCode = QStringLiteral("und"); },
         [](OutputCheck&) {},
         {QStringLiteral("video language is und, expected eng")}},
        {"wrong title",
         [](OutputCheck& t) { t.setup.subtitleTracks[0].title = QStringLiteral(""); },
         [](OutputCheck&) {},
         {QStringLiteral("subtitle 1 title is \"\", expected \"Signs\"")}},
        {"chapters missing",
         [](OutputCheck& t) { t.setup.chapterInput.reset(); },
         [](OutputCheck&) {},
         {QStringLiteral("0 chapters, expected 2")}},
        {"audio shorter than its input plus its delay",
         [](OutputCheck& t) { t.setup.audioTracks[0].delayMs = -500; },
         [](OutputCheck&) {},
         {QStringLiteral("audio 1 lasts 1.500 s, expected 2.500 s (its input with a delay of 500 ms)")}},
        {"video longer than its input",
         [](OutputCheck& t) { t.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("12")); },
         [](OutputCheck&) {},
         {QStringLiteral("video lasts 4.000 s, its input 2.002 s")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fullSetup();
        c.made(*this);
        mux(QStringLiteral("out.mp4"));
        // fullSetup writes back every field a made lambda may have changed, including a reset
        // input, so the expectation is that of the full setup.
        fullSetup();
        c.asked(*this);
        // The output is pointed again at the file just made, independent of what the lambdas did.
        setup.output = dir.filePath(QStringLiteral("out.mp4"));
        setup.lastOutput = *setup.output;
        const OutputCheckResult result = check();
        // The lists are compared whole, so an extra line or a different order fails the case.
        EXPECT_EQ(result.differences, c.differences);
        // Each log line of a mismatched check carries the "Output check: " prefix.
        for (const QString& line : result.logLines())
            EXPECT_TRUE(line.startsWith(QStringLiteral("Output check: ")));
    }
}

TEST_F(OutputCheck, CutOutputsAndEmptyChapterFilesAreDifferences) {
    fullSetup();
    const QString output = mux(QStringLiteral("good.mp4"));
    // The size is taken before the cut, so the cut file can be set to a fraction of the full one.
    const qint64 size = QFileInfo(output).size();

    // The end cut off, as a full disk or a copy stopped half-way leaves it.
    {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // For example, 40000 bytes become 30000, while the headers still announce the full length.
        ASSERT_TRUE(f.resize(size * 3 / 4));
    }
    // The setup still points at the file that was cut, so this checks the truncated output.
    OutputCheckResult result = check();
    EXPECT_TRUE(result.differences.contains(
        QStringLiteral("the file is cut short: it holds less than its headers announce")))
        << result.differences.join(QLatin1Char('\n')).toStdString();

    // A chapter file without a chapter: the job completes, but without chapters.
    QFile empty(dir.filePath(QStringLiteral("empty chapters.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // fullSetup restores the setup; only the chapter input is then swapped for the empty file, so
    // the chapter line is the only difference expected.
    fullSetup();
    setup.chapterInput = empty.fileName();
    mux(QStringLiteral("no chapters.mp4"));
    result = check();
    EXPECT_EQ(result.differences, QStringList{QStringLiteral("the chapter file holds no chapter")});

    // An output that is no media file at all.
    QFile text(dir.filePath(QStringLiteral("text.mp4")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie\n");
    text.close();
    // The expectation is copied, and only its output path is changed for the two unreadable cases.
    const OutputExpectation expected = expectationOf(setup);
    OutputExpectation wrong = expected;
    wrong.output = dir.filePath(QStringLiteral("missing.mp4"));
    // A missing file yields a single log line with the prefix.
    EXPECT_EQ(checkOutput(wrong).logLines(),
              QStringList{QStringLiteral("Output check: the output cannot be read")});
    wrong.output = text.fileName();
    // A file that is not MP4 is reported among the failures, not among the differences.
    EXPECT_EQ(checkOutput(wrong).failures,
              QStringList{QStringLiteral("the output cannot be played: it is not an MP4 file")});
}

// The inputs are read as the job starts: a raw stream whole (its quick read guesses
// from its first frames), so a correct output of a long raw stream checks clean, and
// an input that lost its second half during the job is caught.
TEST_F(OutputCheck, HeldAgainstTheInputsAsTheJobStarted) {
    const QString raw = dir.filePath(QStringLiteral("long.h264"));
    QProcess ffmpeg;
    // This needs ffmpeg with libx264 on the PATH. It makes 7 s at 25 fps with B-frames, and the
    // noise keeps the frames from being alike.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=size=320x240:rate=25,noise=alls=40:allf=t", "-t", "7", "-c:v", "libx264",
                  "-preset", "ultrafast", "-bf", "2", "-pix_fmt", "yuv420p", raw});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    const QString half = dir.filePath(QStringLiteral("half.h264"));
    ASSERT_TRUE(QFile::copy(raw, half));
    {
        QFile f(half);
        // The copy is cut to half its bytes, leaving a stream that ends part-way through.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    struct Case {
        const char* name;
        QString madeFrom; // the input the output is made from
    };
    const Case cases[] = {
        {"a correct output of a long raw stream", raw},
        {"an output of the input's first half", half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup = MuxSetup();
        setup.videoInput = raw;
        setup.videoFrameRate = FrameRate::fromText(QStringLiteral("25"));
        // The facts are always read from the full raw stream, as at the start of a job; only the
        // mux below uses madeFrom.
        const OutputExpectation expected = readInputFacts(expectationOf(setup));
        ASSERT_TRUE(expected.video.inputDurationMs);
        // The 41 ms tolerance is about one frame at 25 fps, which lasts 40 ms.
        EXPECT_NEAR(*expected.video.inputDurationMs, 7000.0, 41.0);
        setup.videoInput = c.madeFrom;
        OutputExpectation asked = expected;
        // mux reads setup, which now names madeFrom, while asked keeps the facts of the full
        // input.
        asked.output = mux(QStringLiteral("raw.mp4"));
        const OutputCheckResult result = checkOutput(asked);
        if (c.madeFrom == raw) {
            EXPECT_TRUE(result.matches()) << result.differences.join(QLatin1Char('\n')).toStdString();
        } else {
            // Shorter, and with fewer pictures than the input had.
            ASSERT_EQ(result.differences.size(), 2);
            EXPECT_TRUE(result.differences.front().startsWith(QStringLiteral("video holds ")))
                << result.differences.front().toStdString();
            EXPECT_TRUE(result.differences.back().startsWith(QStringLiteral("video lasts 3.")))
                << result.differences.back().toStdString();
        }
    }
}

TEST(OutputCheckText, DurationsAndChapterCounts) {
    // 5402300 ms is 1 h 30 min 2.3 s.
    EXPECT_EQ(formatCheckDuration(5402300), QStringLiteral("1:30:02.3"));
    // 2599.9 ms is shown as 2.5 and not 2.6, so the tenths are cut off rather than rounded.
    EXPECT_EQ(formatCheckDuration(2599.9), QStringLiteral("0:00:02.5"));
    EXPECT_EQ(formatCheckDuration(0), QStringLiteral("0:00:00.0"));

    QTemporaryDir dir;
    const struct {
        QByteArray text;
        int chapters;
    } cases[] = {
        {"CHAPTER01=00:00:00.000\nCHAPTER01NAME=A\nCHAPTER02=00:01:00.000\nCHAPTER02NAME=B\n", 2},
        {"\xEF\xBB\xBF  chapter1=00:00:00.000\r\nchapter1name=x=y\r\n", 1},
        {QByteArray("\xFF\xFE", 2) + QByteArray("C\0H\0A\0P\0T\0E\0R\0\x30\0\x31\0=\0\x30\0\n\0", 24), 1},
        {"", 0},
        {"\n\n", 0},
    };
    for (const auto& c : cases) {
        QFile file(dir.filePath(QStringLiteral("c.txt")));
        // The same c.txt is reused for each case; Truncate clears what the case before left in it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(countChapterEntries(file.fileName()), c.chapters) << c.text.toStdString();
    }
    // A missing file gives nullopt, which sets it apart from an empty file's 0.
    EXPECT_EQ(countChapterEntries(dir.filePath(QStringLiteral("none.txt"))), std::nullopt);
}

} // namespace
