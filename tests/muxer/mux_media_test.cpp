// Real muxes through the built muxer, checked with MediaInfo (and ffprobe for the
// presentation order of B-frames).

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "mux_test_support.h"

using namespace muxtest;

namespace {

// Extra inputs the shared test media do not have, made once for this suite.
class MuxMedia : public ::testing::Test {
  protected:
    // Runs once before any test of the suite and makes the inputs the shared media lack: two
    // seconds of HEVC with three B-frames, MPEG-2 with two B-frames, and Opus in Ogg. What each
    // ffmpeg call returns is kept in a flag rather than asserted. A missing encoder then fails
    // only the cases that need that input. dir_ has to exist before the first call because extra()
    // builds every output path inside it.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir();
        // The rate 30000/1001 is about 29.97 frames a second, so two seconds gives 60 frames. That
        // is the FrameCount the HEVC and MPEG-2 cases expect whatever fps option they pass.
        const QString video = QStringLiteral("testsrc=size=320x240:rate=30000/1001");
        hevcOk_ = ffmpeg({"-f", "lavfi", "-t", "2", "-i", video, "-c:v", "libx265", "-x265-params",
                          "bframes=3:log-level=error", "-pix_fmt", "yuv420p", extra("video.hevc")});
        m2vOk_ = ffmpeg(
            {"-f", "lavfi", "-t", "2", "-i", video, "-c:v", "mpeg2video", "-bf", "2", extra("video.m2v")});
        opusOk_ = ffmpeg({"-f", "lavfi", "-t", "2", "-i", "sine=frequency=440:sample_rate=48000", "-c:a",
                          "libopus", extra("audio.opus")});
    }
    // Deleting the QTemporaryDir removes it and the generated inputs with it. dir_ goes back to
    // null, so extra() may only be called between set-up and tear-down.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Path of a generated input inside the suite's temporary folder. It is not checked that the
    // file was made; the matching flag says that.
    static QString extra(const QString& name) { return dir_->filePath(name); }

    static QTemporaryDir* dir_;
    // Set by SetUpTestSuite from the result of each ffmpeg call. InputCombinations reaches them
    // through Case::ready.
    static bool hevcOk_, m2vOk_, opusOk_;
};

// They start null and false, so if set-up never runs, every case that needs a generated input
// reports a failure instead of using a stale path.
QTemporaryDir* MuxMedia::dir_ = nullptr;
bool MuxMedia::hevcOk_ = false;
bool MuxMedia::m2vOk_ = false;
bool MuxMedia::opusOk_ = false;

// Presentation times of the decoded video frames, in output order.
std::vector<double> framePresentationTimes(const QString& file) {
    // Asks ffprobe for pts_time of each decoded frame of the first video stream, one CSV line per
    // frame with no section name. It waits at most 120 s. Only the first comma field of each line
    // is parsed, and lines that do not parse as a number are dropped, such as the empty one after
    // the last newline. If ffprobe cannot run, the list is empty and the caller's size check
    // fails.
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "frame=pts_time", "-of", "csv=p=0", file});
    p.waitForFinished(120000);
    std::vector<double> times;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.split(',').first().trimmed().toDouble(&ok);
        if (ok)
            times.push_back(t);
    }
    return times;
}

} // namespace

// The argument shape a calling program uses: each -add names track 1 of a file, followed by
// colon-separated name, lang, fps, delay and ID options. An empty name must give an empty Title.
// The three-letter language comes back from MediaInfo as two letters (eng → en). There is one
// stage per imported track plus one for writing, so two tracks make three stages.
TEST_F(MuxMedia, ProgramCommandShapeGivesTracksAsAsked) {
    WorkDir work;
    const RunResult r =
        runMuxer({"-add", media("video.h264") + "#1:name=Main:lang=eng:fps=23.976:ID=1", "-add",
                  media("audio.m4a") + "#1:name=:delay=0:lang=und:ID=2", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const auto report = inspect(work.path("out.mp4"));
    ASSERT_TRUE(report);
    EXPECT_EQ(value(*report, "Video", "ID"), "1");
    EXPECT_EQ(value(*report, "Video", "Format"), "AVC");
    EXPECT_EQ(value(*report, "Video", "FrameRate"), "23.976");
    EXPECT_EQ(value(*report, "Video", "FrameCount"), "48");
    EXPECT_EQ(value(*report, "Video", "Title"), "Main");
    EXPECT_EQ(value(*report, "Video", "Language"), "en");
    EXPECT_EQ(value(*report, "Audio", "ID"), "2");
    EXPECT_EQ(value(*report, "Audio", "Format"), "AAC");
    EXPECT_EQ(value(*report, "Audio", "Title"), "");
    EXPECT_EQ(r.stageStarts(), 3);
    EXPECT_EQ(r.stageTitles(), QStringList({"Importing AVC-H264", "Importing AAC", "ISO File Writing"}));
}

// Table of muxes. Each case gives its -add arguments, the stage titles the muxer must announce in
// order, and MediaInfo values to check as (track type, field, expected text).
TEST_F(MuxMedia, InputCombinations) {
    struct Case {
        const char* label;
        QStringList adds;
        QStringList stageTitles;
        // type, value name, expected text
        std::vector<std::tuple<QString, QString, QString>> expected;
        // Points at the flag that says the case's input exists: a set-up flag for generated
        // inputs, or always for the shared media.
        bool* ready;
    };
    // Lives for the whole loop, so the cases that point at it stay valid.
    bool always = true;
    const std::vector<Case> cases = {
        {"raw H.264 without a rate takes the rate the stream states",
         {media("video.264") + "#1:ID=1"},
         {"Importing AVC-H264", "ISO File Writing"},
         {{"Video", "FrameRate", "23.976"}, {"Video", "FrameCount", "48"}},
         &always},
        {"raw HEVC with B-frames at 29.97",
         {extra("video.hevc") + "#1:name=Feature:lang=jpn:fps=29.97:ID=1"},
         {"Importing HEVC", "ISO File Writing"},
         {{"Video", "Format", "HEVC"},
          {"Video", "FrameRate", "29.970"},
          {"Video", "FrameCount", "60"},
          {"Video", "Language", "ja"},
          {"Video", "Title", "Feature"}},
         &hevcOk_},
        {"raw MPEG-2 at 59.94",
         {extra("video.m2v") + "#1:fps=59.94:ID=1"},
         {"Importing MPEG-2 Video", "ISO File Writing"},
         {{"Video", "Format", "MPEG Video"}, {"Video", "FrameRate", "59.940"}, {"Video", "FrameCount", "60"}},
         &m2vOk_},
        {"video, audio, subtitle and chapters: four stages",
         {media("video.h264") + "#1:name=Main:lang=eng:fps=23.976:ID=1",
          media("audio.ac3") + "#1:name=Surround: Main:delay=500:lang=fre:ID=2",
          media("subtitle.srt") + "#1:name=Forced: yes:lang=ger:ID=3", media("chapters.txt") + ":fps=23.976"},
         {"Importing AVC-H264", "Importing AC-3", "Importing SRT", "ISO File Writing"},
         {{"Audio", "ID", "2"},
          {"Audio", "Format", "AC-3"},
          {"Audio", "Title", "Surround: Main"},
          {"Audio", "Language", "fr"},
          {"Audio", "Delay", "500"},
          {"Text", "ID", "3"},
          {"Text", "Format", "Timed Text"},
          {"Text", "Title", "Forced: yes"},
          {"Text", "Language", "de"},
          {"General", "MenuCount", ""}},
         &always},
        {"video and audio of one MP4, read once",
         {media("with_chapters.mp4") + "#1:name=V:lang=eng:fps=23.976:ID=1",
          media("with_chapters.mp4") + "#2:name=A: b:delay=0:lang=ger:ID=2"},
         {"Importing AVC-H264", "Importing AAC", "ISO File Writing"},
         {{"Video", "ID", "1"},
          {"Video", "Title", "V"},
          {"Video", "FrameCount", "48"},
          {"Audio", "ID", "2"},
          {"Audio", "Title", "A: b"},
          {"Audio", "Language", "de"}},
         &always},
        {"AVI video and MP3 audio",
         {media("video.avi") + "#1:fps=23.976:ID=1", media("audio.mp3") + "#1:lang=und:ID=2"},
         {"Importing MPEG-4 Visual", "Importing MPEG-1 Audio Layer III", "ISO File Writing"},
         {{"Video", "Format", "MPEG-4 Visual"},
          {"Video", "FrameCount", "48"},
          {"Audio", "Format", "MPEG Audio"}},
         &always},
        {"negative delay",
         {media("video.h264") + "#1:fps=23.976:ID=1", media("audio.aac") + "#1:delay=-500:ID=2"},
         {"Importing AVC-H264", "Importing AAC", "ISO File Writing"},
         {{"Audio", "Delay", "-500"}},
         &always},
        {"one track of three by its ID",
         {media("three_audio.mp4") + "#3:lang=ger:ID=2"},
         {"Importing AAC", "ISO File Writing"},
         {{"Audio", "ID", "2"}, {"Audio", "Title", "German Stereo"}, {"Audio", "Language", "de"}},
         &always},
        {"Opus from Ogg by the single-track rule",
         {extra("audio.opus") + "#1:ID=5"},
         {"Importing Opus", "ISO File Writing"},
         {{"Audio", "ID", "5"}, {"Audio", "Format", "Opus"}},
         &opusOk_},
        {"Dolby Vision 8.hdr10 on HEVC",
         {extra("video.hevc") + "#1:fps=23.976:dv-profile=8.hdr10:hdr=none:ID=1"},
         {"Importing HEVC", "ISO File Writing"},
         {{"Video", "HDR_Format", "Dolby Vision"}},
         &hevcOk_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A case whose input could not be made counts as a failure, not a skip, so a broken
        // encoder cannot pass the suite unnoticed; the remaining cases still run.
        if (!*c.ready) {
            ADD_FAILURE() << "test input could not be generated";
            continue;
        }
        // Each case gets a fresh folder; the relative out.mp4 is read back through work.path.
        WorkDir work;
        QStringList args;
        for (const QString& add : c.adds)
            args << "-add" << add;
        args << "-new"
             << "out.mp4";
        const RunResult r = runMuxer(args);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(r.stageTitles(), c.stageTitles);
        const auto report = inspect(work.path("out.mp4"));
        ASSERT_TRUE(report);
        for (const auto& [type, name, expected] : c.expected) {
            // MenuCount only marks that chapters must be present. Its expected text is ignored and
            // the check passes for one or more Menu tracks.
            if (name == "MenuCount") {
                EXPECT_GE(trackCount(*report, "Menu"), 1);
                continue;
            }
            const QString actual = value(*report, type, name);
            // For Format and HDR_Format only the leading text is fixed, so "MPEG Video" or "Dolby
            // Vision" matches any longer text MediaInfo reports after it.
            if (name == "HDR_Format" || name == "Format")
                EXPECT_TRUE(actual.startsWith(expected)) << name.toStdString() << "=" << actual.toStdString();
            else
                EXPECT_EQ(actual, expected) << type.toStdString() << " " << name.toStdString();
        }
    }
}

// Each raw stream is muxed with fps=25, so frames must be shown exactly 0.04 s apart. If B-frames
// were stored in presentation order as well as decode order, or timed by decode order, a gap would
// come out at 0 s, 0.08 s or negative instead. Every gap must be within 0.0015 s of 0.04. One
// folder serves all three inputs, and each run writes out.mp4 again.
TEST_F(MuxMedia, RawVideoKeepsPresentationOrderOfBFrames) {
    WorkDir work;
    for (const QString& input : {media("video.h264"), extra("video.hevc"), extra("video.m2v")}) {
        SCOPED_TRACE(input.toStdString());
        const RunResult r = runMuxer({"-add", input + "#1:fps=25", "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const std::vector<double> times = framePresentationTimes(work.path("out.mp4"));
        // The H.264 clip has 48 frames and the generated ones 60, so 48 is the least any input may
        // give.
        ASSERT_GE(times.size(), 48u);
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_NEAR(times[i] - times[i - 1], 0.04, 0.0015) << "frame " << i;
    }
}

TEST_F(MuxMedia, ChaptersBecomeAMenu) {
    WorkDir work;
    const RunResult r = runMuxer({"-add", media("video.h264") + "#1:fps=23.976:ID=1", "-add",
                                  media("chapters.txt") + ":fps=23.976", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // Only the video is counted here, since the chapter file adds no stage of its own.
    EXPECT_EQ(r.stageStarts(), 2); // a chapter file is no stage of its own
    const auto report = inspect(work.path("out.mp4"));
    ASSERT_TRUE(report);
    ASSERT_GE(trackCount(*report, "Menu"), 1);
    // front() is safe because the assert above stops the test when there is no Menu track.
    const auto menu = report->tracksOfType("Menu").front();
    QStringList names;
    // The chapter names are the values of the Menu track's fields. Joining them with | lets each
    // expected title be found wherever it sits.
    for (auto it = menu->values.begin(); it != menu->values.end(); ++it)
        names << it.value();
    EXPECT_TRUE(names.join('|').contains("Opening")) << names.join('|').toStdString();
    EXPECT_TRUE(names.join('|').contains("Middle part"));
}
