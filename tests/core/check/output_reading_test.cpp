// Reading an output as a player would: one good output of the real muxer, broken on
// purpose one thing at a time, and good outputs of real files that must check clean.
#include "check/cue_count.h"
#include "check/input_facts.h"
#include "check/mp4_layout.h"
#include "check/output_check.h"
#include "check/setup_expectation.h"
#include "mux/mux_command.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;

namespace {

QString realMedia(const QString& name) {
    return QDir(corvane::testing::sourceDir()).filePath(QStringLiteral("tests/media/real/") + name);
}

// Runs the included muxer on a setup into `output`; true when it made it.
bool muxInto(MuxSetup& setup, const QString& output) {
    setup.output = output;
    setup.lastOutput = output;
    const MuxCommand command = MuxCommand::form(corvane::testing::builtMp4box(), setup);
    if (!command.ok())
        return false;
    QProcess process;
    process.start(command.program, command.arguments);
    const bool ended = process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    return ended && process.exitCode() == 0;
}

quint32 be32(const QByteArray& bytes, qsizetype at) {
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
           quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
}

void putBe32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

void putBe16(QByteArray& bytes, qsizetype at, quint16 value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

// Where a box of `type` starts inside the track with `handler`: walks the boxes that
// hold others, from moov down. -1 when there is none.
qsizetype boxIn(const QByteArray& file, const QByteArray& handler, const QByteArray& type) {
    static const QList<QByteArray> kParents = {"moov", "trak", "mdia", "minf", "stbl", "edts"};
    std::function<qsizetype(qsizetype, qsizetype, bool)> walk = [&](qsizetype from, qsizetype to,
                                                                    bool inTrack) -> qsizetype {
        for (qsizetype at = from; at + 8 <= to;) {
            const qsizetype size = be32(file, at);
            const QByteArray name = file.mid(at + 4, 4);
            if (size < 8)
                return -1;
            if (name == "trak") {
                const qsizetype hdlr = file.indexOf("hdlr", at);
                if (hdlr > 0 && hdlr < at + size && file.mid(hdlr + 12, 4) == handler) {
                    const qsizetype found = walk(at + 8, at + size, true);
                    if (found >= 0)
                        return found;
                }
            } else if (inTrack && name == type) {
                return at;
            } else if (kParents.contains(name)) {
                const qsizetype found = walk(at + 8, at + size, inTrack);
                if (found >= 0)
                    return found;
            }
            at += size;
        }
        return -1;
    };
    return walk(0, file.size(), false);
}

const Mp4Track* trackOf(const Mp4Layout& layout, const QByteArray& handler) {
    for (const Mp4Track& track : layout.tracks)
        if (track.handler == handler)
            return &track;
    return nullptr;
}

QString joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// The full setup: raw H.264 with B-frames, AAC, a SubRip file and OGG chapters, each
// with a language and a title. Its output is made once for the suite.
class OutputReading : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        setup_ = std::make_unique<MuxSetup>();
        MuxSetup& setup = *setup_;
        setup.videoInput = corvane::testing::testMedia(QStringLiteral("video.h264"));
        setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
        setup.videoTitle = QStringLiteral("Main");
        setup.videoLanguageCode = QStringLiteral("eng");
        AudioTrackSetup& audio = setup.audioTracks[0];
        audio.input = corvane::testing::testMedia(QStringLiteral("audio.m4a"));
        audio.offerChoices({{1, QStringLiteral("Track 1")}});
        audio.languageCode = QStringLiteral("fre");
        audio.delayMs = 0;
        SubtitleTrackSetup& subtitle = setup.subtitleTracks[0];
        subtitle.input = corvane::testing::testMedia(QStringLiteral("subtitle.srt"));
        subtitle.languageCode = QStringLiteral("jpn");
        setup.chapterInput = corvane::testing::testMedia(QStringLiteral("chapters.txt"));
        good_ = dir_->filePath(QStringLiteral("good.mp4"));
        made_ = muxInto(setup, good_);
        facts_ = std::make_unique<OutputExpectation>(readInputFacts(expectationOf(setup)));
    }
    static void TearDownTestSuite() {
        facts_.reset();
        setup_.reset();
        dir_.reset();
    }

    void SetUp() override { ASSERT_TRUE(made_); }

    static QByteArray goodBytes() {
        QFile file(good_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static OutputCheckResult checkBytes(const QByteArray& bytes, const DemuxerProbe& demuxer = {}) {
        const QString path = dir_->filePath(QStringLiteral("changed.mp4"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        OutputExpectation expected = *facts_;
        expected.output = path;
        return checkOutput(expected, demuxer);
    }

    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline std::unique_ptr<MuxSetup> setup_;
    static inline std::unique_ptr<OutputExpectation> facts_;
    static inline QString good_;
    static inline bool made_ = false;
};

TEST_F(OutputReading, GoodOutputChecksClean) {
    OutputExpectation expected = *facts_;
    expected.output = good_;
    EXPECT_EQ(facts_->video.inputCount, 48);
    EXPECT_EQ(facts_->subtitles.front().inputCount, 2);
    const OutputCheckResult result = checkOutput(expected);
    EXPECT_TRUE(result.matches()) << joined(result.logLines()).toStdString();
}

TEST_F(OutputReading, EachBrokenThingIsNamed) {
    QString fault;
    const std::optional<Mp4Layout> layout = readMp4Layout(good_, &fault);
    ASSERT_TRUE(layout) << fault.toStdString();
    const Mp4Track* text = trackOf(*layout, "sbtl");
    if (!text)
        text = trackOf(*layout, "text");
    const Mp4Track* video = trackOf(*layout, "vide");
    ASSERT_TRUE(text && video);
    const std::vector<quint64> textOffsets = text->sampleOffsets();
    ASSERT_EQ(textOffsets.size(), text->sampleCount);
    // The first sample with text ("Hello there"), after the empty one before 0.2 s.
    quint32 cue = 0;
    while (cue < text->sampleCount && text->sampleSize(cue) <= 2)
        ++cue;
    ASSERT_LT(cue, text->sampleCount);
    const qsizetype cueAt = qsizetype(textOffsets[cue]);
    const quint32 cueSize = text->sampleSize(cue);

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        QStringList failures;
        QStringList differences;
    };
    const Case cases[] = {
        {"a text sample's length prefix longer than the sample",
         [&](QByteArray& f) { putBe16(f, cueAt, quint16(cueSize)); },
         {},
         {QStringLiteral("subtitle 1: 1 of 2 cues unreadable")}},
        {"a text sample that is no UTF-8",
         [&](QByteArray& f) { f[cueAt + 2] = char(0xC3); },
         {},
         {QStringLiteral("subtitle 1: 1 of 2 cues unreadable")}},
        {"a cue dropped: its text emptied, the rest of the sample a free box",
         [&](QByteArray& f) {
             putBe16(f, cueAt, 0);
             putBe32(f, cueAt + 2, cueSize - 2);
             f.replace(cueAt + 6, 4, "free");
         },
         {},
         {QStringLiteral("subtitle 1 shows 1 cue, its input 2")}},
        {"a cue shown for no time",
         [&](QByteArray& f) {
             // The cue's own run in the time-to-sample table.
             const qsizetype stts = boxIn(f, text->handler, "stts");
             quint32 first = 0;
             for (quint32 entry = 0; entry < be32(f, stts + 12); ++entry) {
                 const qsizetype at = stts + 16 + 8 * entry;
                 if (cue < first + be32(f, at)) {
                     putBe32(f, at + 4, 0);
                     break;
                 }
                 first += be32(f, at);
             }
         },
         {},
         {QStringLiteral("subtitle 1: 1 cue is shown for no time")}},
        {"two pictures at one time",
         [&](QByteArray& f) {
             // The second composition run starts where the first run's last picture is shown.
             const qsizetype ctts = boxIn(f, "vide", "ctts");
             ASSERT_GE(ctts, 0);
             const std::vector<qint64> decode = video->decodeTimes();
             const std::vector<qint64> shown = video->presentationTimes();
             const quint32 firstRun = be32(f, ctts + 16);
             putBe32(f, ctts + 24, quint32(shown[firstRun - 1] - decode[firstRun]));
         },
         {},
         {QStringLiteral("video: 2 of 48 pictures are shown at the time of another picture")}},
        {"the audio track gone",
         [&](QByteArray& f) { f.replace(f.lastIndexOf("trak", boxIn(f, "soun", "mdia")), 4, "free"); },
         {},
         {QStringLiteral("0 audio tracks, expected 1")}},
        {"an emptied decoder configuration",
         [&](QByteArray& f) {
             const qsizetype avcC = boxIn(f, "vide", "stsd");
             const qsizetype config = f.indexOf("avcC", avcC) - 4;
             const qsizetype size = be32(f, config);
             f.replace(config + 8, size - 8, QByteArray(size - 8, '\0'));
         },
         {QStringLiteral("video: its decoder configuration (avcC) is empty")},
         {}},
        {"a missing decoder configuration",
         [&](QByteArray& f) {
             const qsizetype stsd = boxIn(f, "soun", "stsd");
             f.replace(f.indexOf("esds", stsd), 4, "free");
         },
         {QStringLiteral("audio 1: its decoder configuration (esds) is missing")},
         // Without it MediaInfo no longer knows the format either.
         {QStringLiteral("audio 1 is mp4a, its input AAC")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = goodBytes();
        c.change(bytes);
        const OutputCheckResult result = checkBytes(bytes);
        EXPECT_EQ(result.failures, c.failures);
        EXPECT_EQ(result.differences, c.differences);
        EXPECT_FALSE(result.matches());
    }
}

// Tracks the setup asked for: each one there, as asked, and none beyond.
TEST_F(OutputReading, MissingExtraAndMislabelledTracksAreNamed) {
    struct Case {
        const char* name;
        std::function<void(OutputExpectation&)> asked;
        QStringList differences;
    };
    const Case cases[] = {
        {"an audio track more than the output holds",
         [](OutputExpectation& e) { e.audio.push_back(e.audio.front()); },
         {QStringLiteral("1 audio track, expected 2")}},
        {"no subtitle asked, one in the output",
         [](OutputExpectation& e) { e.subtitles.clear(); },
         {QStringLiteral("1 subtitle track, expected 0")}},
        {"another format in the input",
         [](OutputExpectation& e) { e.audio.front().inputFormat = QStringLiteral("AC-3"); },
         {QStringLiteral("audio 1 is AAC, its input AC-3")}},
        {"not the default subtitle",
         [](OutputExpectation& e) { e.subtitles.front().isDefault = false; },
         {QStringLiteral("subtitle 1 is marked as a default track, expected not")}},
        {"a picture more in the input",
         [](OutputExpectation& e) { e.video.inputCount = 49; },
         {QStringLiteral("video holds 48 pictures, its input 49")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputExpectation expected = *facts_;
        expected.output = good_;
        c.asked(expected);
        EXPECT_EQ(checkOutput(expected).differences, c.differences);
    }
}

// What no player opens fails the job, with the reason.
TEST_F(OutputReading, UnplayableOutputsFail) {
    struct Case {
        const char* name;
        QByteArray bytes;
        DemuxerProbe demuxer;
        QString failure;
    };
    const QByteArray good = goodBytes();
    QByteArray noIndex = good;
    noIndex.replace(noIndex.indexOf("moov"), 4, "free");
    const Case cases[] = {
        {"no media file at all",
         "not a movie\n",
         {},
         QStringLiteral("the output cannot be played: it is not an MP4 file")},
        {"its index renamed",
         noIndex,
         {},
         QStringLiteral("the output cannot be played: it has no index (moov box)")},
        {"the demuxer refuses it", good,
         [](const QString&) {
             return std::optional<QString>(QStringLiteral("FFmpeg says \"Invalid data\""));
         },
         QStringLiteral("the output cannot be opened by a player: FFmpeg says \"Invalid data\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputCheckResult result = checkBytes(c.bytes, c.demuxer);
        EXPECT_EQ(result.failures, QStringList{c.failure});
        EXPECT_FALSE(result.playable());
        EXPECT_EQ(result.logLines(), QStringList{QStringLiteral("Output check: ") + c.failure});
    }
}

// Good outputs of real files check clean: an MKV whose tracks start 67 and 129 ms
// after 0 with overlapping SubRip cues starting 100 ms after, ASS subtitles, an MKV's
// own chapters, a Matroska XML chapter file.
TEST(OutputReadingReal, GoodOutputsOfRealFilesCheckClean) {
    QTemporaryDir dir;
    // The video, audio (track 2) and subtitle (track 3) of one of the sample MKVs.
    const auto takeOwnTracks = [](MuxSetup& s, const QString& mkv) {
        s.videoInput = mkv;
        s.videoTrackId = 1;
        s.audioTracks[0].input = mkv;
        s.audioTracks[0].offerChoices({{2, QStringLiteral("Track 2")}});
        s.audioTracks[0].delayMs = 0;
        s.subtitleTracks[0].input = mkv;
        s.subtitleTracks[0].trackId = 3;
    };
    struct Case {
        const char* name;
        std::function<void(MuxSetup&)> set;
    };
    const Case cases[] = {
        {"MKV starting after 0, overlapping cues",
         [&](MuxSetup& s) {
             takeOwnTracks(s, realMedia(QStringLiteral("mkv/sample_with_overlapping_srt.mkv")));
         }},
        {"ASS subtitles of an MKV starting after 0, with an ASS file beside",
         [&](MuxSetup& s) {
             takeOwnTracks(s, realMedia(QStringLiteral("mkv/sample_with_ass_subtitles.mkv")));
             s.subtitleTracks.push_back(SubtitleTrackSetup{});
             s.subtitleTracks[1].input = realMedia(QStringLiteral("ass/ax_overlapping_timecodes.ass"));
         }},
        {"an MKV's own chapters, imported as the program imports them",
         [&dir](MuxSetup& s) {
             s.videoInput = realMedia(QStringLiteral("mkv/sample_with_chapters.mkv"));
             s.videoChapterCount = 2;
             const QString chapters = dir.filePath(QStringLiteral("imported.txt"));
             QProcess dump;
             dump.start(corvane::testing::builtMp4box(),
                        {*s.videoInput, QStringLiteral("-dump-chap-ogg"), QStringLiteral("-out"), chapters});
             ASSERT_TRUE(dump.waitForFinished(60000));
             s.chapterInput = chapters;
             s.chaptersImportedFrom = s.videoInput;
         }},
        {"Matroska XML chapters",
         [](MuxSetup& s) {
             s.videoInput = corvane::testing::testMedia(QStringLiteral("video.h264"));
             s.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
             s.chapterInput = corvane::testing::testMedia(QStringLiteral("full_chapters.xml"));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MuxSetup setup;
        c.set(setup);
        const OutputExpectation facts = readInputFacts(expectationOf(setup));
        OutputExpectation expected = facts;
        expected.output = dir.filePath(QStringLiteral("real%1.mp4").arg(++n));
        ASSERT_TRUE(muxInto(setup, expected.output));
        const OutputCheckResult result = checkOutput(expected);
        EXPECT_TRUE(result.matches()) << joined(result.logLines()).toStdString();
    }
}

// What the inputs give a player, counted before the job: cue start times (overlaps and
// cues sharing a start count once, cues that last no time or whose times cannot be read
// not at all), and the chapters of an XML file's first edition that a player shows.
TEST(InputCounts, CueStartsAndXmlChaptersAsAPlayerShowsThem) {
    QTemporaryDir dir;
    const struct {
        const char* file;
        QByteArray text;
        std::optional<int> count;
    } cues[] = {
        {"a.srt",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:01,000 --> 00:00:03,000\nB\n\n"
         "3\n00:00:04,000 --> 00:00:04,000\nNo time\n\n4\n00:00:05,5 --> 00:00:06,000\nC\n\n"
         "5\n00:0x:07,000 --> 00:00:08,000\nBroken\n",
         2},
        {"b.vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\n00:00:03.000 --> 00:00:04.000 line:90%\nB\n\n"
         "00:05.00 --> 00:06.000\nBad timing\n",
         2},
        {"c.ass",
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,A\n"
         "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,B\n"
         "Dialogue: 0,0:00:0x.00,0:00:04.00,Default,,0,0,0,,Broken\n",
         1},
        {"d.sub", "{1}{1}25\n{10}{20}A\n{30}{40}B|C\n", 2},
        {"e.ttxt", "<TextStream/>", std::nullopt},
    };
    for (const auto& c : cues) {
        SCOPED_TRACE(c.file);
        QFile file(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        EXPECT_EQ(countCueStarts(file.fileName()), c.count);
    }

    const QByteArray atom = "<ChapterAtom><ChapterTimeStart>00:00:00.000</ChapterTimeStart></ChapterAtom>";
    const struct {
        const char* name;
        QByteArray xml;
        std::optional<int> count;
    } chapters[] = {
        {"two chapters, one with a nested chapter",
         "<?xml version=\"1.0\"?><Chapters><EditionEntry>" + atom +
             "<ChapterAtom><ChapterTimeStart>00:01:00.000</ChapterTimeStart>" + atom +
             "</ChapterAtom></EditionEntry></Chapters>",
         2},
        {"hidden and disabled chapters left out",
         "<Chapters><EditionEntry>" + atom +
             "<ChapterAtom><ChapterFlagHidden>1</ChapterFlagHidden></ChapterAtom>"
             "<ChapterAtom><ChapterFlagEnabled>0</ChapterFlagEnabled></ChapterAtom></EditionEntry></"
             "Chapters>",
         1},
        {"the first edition only",
         "<Chapters><EditionEntry>" + atom + "</EditionEntry><EditionEntry>" + atom + atom +
             "</EditionEntry></Chapters>",
         1},
        {"OGG chapter text", "CHAPTER01=00:00:00.000\nCHAPTER01NAME=A\n", std::nullopt},
        {"broken XML", "<Chapters><EditionEntry>", std::nullopt},
    };
    for (const auto& c : chapters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countXmlChapters(c.xml), c.count);
    }
}

} // namespace
