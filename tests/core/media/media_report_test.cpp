/*
 * Checks the MediaReport that MediaInfoInspector builds from generated test files: the type and
 * order of tracks, the values the program reads through media_field names, the further textual
 * renditions of those values, the audio delay, the paths that give no report, and readings on
 * several threads at once. Each MediaTrack holds a type, a value per field taken from MediaInfo's
 * first form, and a list of the remaining forms. One test parses MediaInfo's own complete OLDXML
 * report directly and compares it field by field with the inspector's report.
 */
#include "media/media_report.h"

#include "support/test_env.h"

#include <MediaInfo/MediaInfo.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvane;
namespace f = corvane::media_field;

namespace {

// On failure it records a test failure and returns an empty report, so the caller's check on
// general() stops that case instead of reading a missing track.
MediaReport inspectOrFail(const QString& name) {
    const auto report = MediaInfoInspector().inspect(corvane::testing::testMedia(name));
    if (!report) {
        ADD_FAILURE() << "cannot inspect " << name.toStdString();
        return {};
    }
    return *report;
}

// Types come in report order, so comparing these lists also checks the order of tracks.
QStringList types(const MediaReport& report) {
    QStringList out;
    for (const MediaTrack& track : report.tracks)
        out << track.type;
    return out;
}

// Present values are quoted so that an empty value and an absent one differ, both in comparisons
// and in failure messages.
std::string show(const std::optional<QString>& value) {
    return value ? '"' + value->toStdString() + '"' : "(absent)";
}

} // namespace

// One row per file: the track layout and the values the program reads.
struct FileCase {
    // Counts come from the General track, and the three audio lists hold one entry per Audio track
    // in report order.
    const char* file;
    QStringList types;
    std::optional<QString> menuCount;
    std::optional<QString> audioCount;
    std::optional<QString> frameRate;  // first Video track
    std::optional<QString> videoTitle; // first Video track
    QStringList audioIds;
    QStringList audioTitles;
    QStringList audioLanguages;
};

TEST(MediaReport, ValuesOfGeneratedFiles) {
    const QString none;
    const std::optional<QString> absent;
    const QString fps = QStringLiteral("23.976");
    // A chaptered MP4 reports two Menu tracks, which matches the General menu count of 2.
    const QStringList mp4Chaptered = {"General", "Video", "Audio", "Menu", "Menu"};
    // A file whose name holds non-ASCII letters, quotes and a hash sign must read exactly like
    // with_chapters.mp4, so the path has to reach MediaInfo unchanged; audio.ac3 has no ID while
    // audio.m4a gives ID 1.
    const FileCase cases[] = {
        {"with_chapters.mp4", mp4Chaptered, "2", "1", fps, "Main Video", {"2"}, {"French Stereo"}, {"fr"}},
        {"odd name Ünï 'q' #1.mp4",
         mp4Chaptered,
         "2",
         "1",
         fps,
         "Main Video",
         {"2"},
         {"French Stereo"},
         {"fr"}},
        {"three_audio.mp4",
         {"General", "Video", "Audio", "Audio", "Audio"},
         absent,
         "3",
         fps,
         absent,
         {"2", "3", "4"},
         {"English Stereo", "German Stereo", "Japanese Commentary"},
         {"en", "de", "ja"}},
        {"video_only.mp4", {"General", "Video"}, absent, absent, fps, absent, {}, {}, {}},
        {"audio.m4a", {"General", "Audio"}, absent, "1", absent, absent, {"1"}, {none}, {"en"}},
        {"with_chapters.mkv",
         {"General", "Video", "Audio", "Menu"},
         "1",
         "1",
         fps,
         absent,
         {"2"},
         {none},
         {none}},
        {"plain.mkv", {"General", "Video", "Audio"}, absent, "1", fps, absent, {"2"}, {none}, {none}},
        {"video.avi", {"General", "Video"}, absent, absent, fps, absent, {}, {}, {}},
        {"chaptered_avi.avi",
         {"General", "Video", "Audio", "Menu"},
         "1",
         "1",
         fps,
         absent,
         {"2"},
         {none},
         {none}},
        {"video.h264", {"General", "Video"}, absent, absent, fps, absent, {}, {}, {}},
        {"audio.ac3", {"General", "Audio"}, absent, "1", absent, absent, {none}, {none}, {none}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const MediaReport report = inspectOrFail(QString::fromUtf8(c.file));
        EXPECT_EQ(types(report), c.types);
        const MediaTrack* general = report.general();
        ASSERT_NE(general, nullptr);
        // An absent count stays absent rather than 0, as video_only.mp4 has no audio count at all.
        EXPECT_EQ(show(general->value(f::kMenuCount)), show(c.menuCount));
        EXPECT_EQ(show(general->value(f::kAudioCount)), show(c.audioCount));

        const auto videos = report.tracksOfType("Video");
        // Frame rate and title come from the first Video track only, and count as absent when
        // there is no Video track.
        EXPECT_EQ(show(videos.empty() ? std::nullopt : videos.front()->value(f::kFrameRate)),
                  show(c.frameRate));
        EXPECT_EQ(show(videos.empty() ? std::nullopt : videos.front()->value(f::kTitle)), show(c.videoTitle));

        // An empty expectation stands for an absent value.
        QStringList ids, titles, languages;
        for (const MediaTrack* audio : report.tracksOfType("Audio")) {
            ids << audio->value(f::kId).value_or(QString());
            titles << audio->value(f::kTitle).value_or(QString());
            languages << audio->value(f::kLanguage).value_or(QString());
        }
        EXPECT_EQ(ids, c.audioIds);
        EXPECT_EQ(titles, c.audioTitles);
        EXPECT_EQ(languages, c.audioLanguages);
    }
}

// value gives MediaInfo's first form of a field and renditions gives the remaining forms in order,
// repeats kept, such as English twice for with_chapters.mp4; the General audio count has no
// further forms.
TEST(MediaReport, RenditionsOfTheValuesTheProgramReads) {
    struct Case {
        const char* file;
        const char* type;
        int index; // among the tracks of that type
        const QString& name;
        const char* value;
        QStringList renditions;
    };
    // The duration value 2000 reads as 2 s 0 ms, so raw durations are in milliseconds; channels
    // keep the bare count 2 while its rendition says 2 channels.
    const Case cases[] = {
        {"with_chapters.mp4", "Video", 0, f::kLanguage, "en", {"English", "English", "en", "eng", "en"}},
        {"with_chapters.mp4", "Video", 0, f::kFrameRate, "23.976", {"23.976 (24000/1001) FPS"}},
        {"three_audio.mp4", "Audio", 1, f::kLanguage, "de", {"German", "German", "de", "deu", "de"}},
        {"three_audio.mp4", "Audio", 2, f::kId, "4", {"4"}},
        {"audio.ac3", "Audio", 0, f::kFormat, "AC-3", {"AC-3"}},
        {"audio.ac3", "Audio", 0, f::kChannels, "2", {"2 channels"}},
        {"audio.ac3", "Audio", 0, f::kBitRate, "192000", {"192 kb/s"}},
        {"audio.ac3", "Audio", 0, f::kSamplingRate, "48000", {"48.0 kHz"}},
        {"audio.m4a",
         "Audio",
         0,
         f::kDuration,
         "2000",
         {"2 s 0 ms", "2 s 0 ms", "2 s 0 ms", "00:00:02.000", "00:00:02.000"}},
        {"twelve_audio.mp4", "General", 0, f::kAudioCount, "12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.type + " " + c.name.toStdString());
        const MediaReport report = inspectOrFail(QString::fromUtf8(c.file));
        const auto tracks = report.tracksOfType(QString::fromLatin1(c.type));
        // ASSERT_GT stops a case whose file has too few tracks of the type before any indexing.
        ASSERT_GT(int(tracks.size()), c.index);
        EXPECT_EQ(show(tracks[c.index]->value(c.name)), show(QString::fromUtf8(c.value)));
        EXPECT_EQ(tracks[c.index]->renditions(c.name), c.renditions);
    }
}

// The delay a track description shows: MediaInfo's Delay, or for an MP4 track (which
// MediaInfo reports through its edit list as Source_Delay) that offset.
TEST(MediaReport, AudioDelay) {
    // Zero is kept as a present value for with_chapters.mkv, a negative offset keeps its sign as
    // -21, and a raw AC-3 stream has no delay at all.
    struct Case {
        const char* file;
        std::optional<QString> delay;
    };
    const Case cases[] = {
        {"delayed_audio.mp4", "120"},
        {"three_audio.mp4", "-21"}, // the AAC encoder delay the edit list skips
        {"with_chapters.mkv", "0"},
        {"audio.ac3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const MediaReport report = inspectOrFail(QString::fromUtf8(c.file));
        const auto audio = report.tracksOfType("Audio");
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(show(audio.front()->value(f::kDelay)), show(c.delay));
    }
}

// MediaInfo's own complete report, read the way a reader of its XML groups repeated
// tags, must give the same value and other forms for every name the program reads.
TEST(MediaReport, MatchesMediaInfosCompleteReport) {
    // Maps each media_field name to the tag MediaInfo's OLDXML report uses for it, and a field
    // left out of this map is not compared.
    const QMap<QString, QString> tagOfField = {{f::kMenuCount, "Count_of_menu_streams"},
                                               {f::kAudioCount, "Count_of_audio_streams"},
                                               {f::kFrameRate, "Frame_rate"},
                                               {f::kLanguage, "Language"},
                                               {f::kTitle, "Title"},
                                               {f::kId, "ID"},
                                               {f::kFormat, "Format"},
                                               {f::kChannels, "Channel_s_"},
                                               {f::kBitRate, "Bit_rate"},
                                               {f::kSamplingRate, "Sampling_rate"},
                                               {f::kDuration, "Duration"}};
    const char* files[] = {"with_chapters.mp4", "three_audio.mp4",  "audio.m4a", "with_chapters.mkv",
                           "video.avi",         "video.h264",       "audio.ac3", "audio.aac",
                           "audio.mp3",         "delayed_audio.mp4"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        MediaInfoLib::MediaInfo info;
        // Complete asks for every form of each field, which OLDXML writes as repeated tags in
        // order; both options must be set before Inform is called.
        info.Option(L"ParseSpeed", L"0.5");
        info.Option(L"Complete", L"1");
        info.Option(L"Inform", L"OLDXML");
        // Open returns the number of files it opened, so 0 means MediaInfo could not read the
        // file.
        ASSERT_NE(info.Open(corvane::testing::testMedia(QString::fromUtf8(file)).toStdWString()), 0u);
        QXmlStreamReader xml(QString::fromStdWString(info.Inform()));
        info.Option(L"Complete", L"0");

        std::vector<QMap<QString, QStringList>> reportTracks;
        // Each track start element opens a new map, and every later start element adds its text
        // under its tag name, so repeated tags gather into a list; elements before the first track
        // are skipped.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("track"))
                reportTracks.emplace_back();
            else if (!reportTracks.empty())
                reportTracks.back()[xml.name().toString()] << xml.readElementText();
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

        const MediaReport report = inspectOrFail(QString::fromUtf8(file));
        // Equal track counts let tracks be paired by position with reportTracks.
        ASSERT_EQ(report.tracks.size(), reportTracks.size());
        for (size_t t = 0; t < reportTracks.size(); ++t) {
            for (auto it = tagOfField.cbegin(); it != tagOfField.cend(); ++it) {
                SCOPED_TRACE(report.tracks[t].type.toStdString() + " " + it.key().toStdString());
                const QStringList forms = reportTracks[t].value(it.value());
                const MediaTrack& track = report.tracks[t];
                // The first form of a tag is the value and the rest are renditions, and a tag
                // missing from the XML must also be missing from the report.
                EXPECT_EQ(show(track.value(it.key())),
                          show(forms.isEmpty() ? std::nullopt : std::optional(forms.front())));
                EXPECT_EQ(track.renditions(it.key()), forms.mid(1));
            }
        }
    }
}

TEST(MediaReport, FilesThatCannotBeOpenedGiveNoReport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile empty(dir.filePath("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    const MediaInfoInspector inspector;
    // A file MediaInfo does not recognise is still a file: a report with its General track.
    const auto emptyReport = inspector.inspect(empty.fileName());
    ASSERT_TRUE(emptyReport.has_value());
    EXPECT_EQ(types(*emptyReport), QStringList{"General"});
    // The lone General track holds no audio count, so no audio shows as an absent value rather
    // than 0.
    EXPECT_FALSE(emptyReport->general()->value(f::kAudioCount).has_value());

    // A missing file, a directory, an empty path and a URL each give no report at all.
    for (const QString& path : {dir.filePath("missing.mp4"), dir.path(), QString(),
                                QStringLiteral("http://localhost:1/video.mp4")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(inspector.inspect(path).has_value());
    }
}

// Readings on several threads at once keep their own depth: a raw stream read whole
// beside headers-only readings counts all its frames, and neither waits for the other.
TEST(MediaReport, ReadingsAtOnceKeepTheirOwnDepth) {
    const QString stream = corvane::testing::testMedia(QStringLiteral("video.h264"));
    const QString container = corvane::testing::testMedia(QStringLiteral("with_chapters.mp4"));
    const MediaInfoInspector whole(MediaInfoInspector::Depth::Full);
    const MediaInfoInspector headers(MediaInfoInspector::Depth::HeadersOnly);
    // frames gives an empty string when there is no report, no Video track or no FrameCount, so
    // the baseline must be non-empty for the later comparison to mean anything.
    const auto frames = [&] {
        const std::optional<MediaReport> report = whole.inspect(stream);
        const auto videos =
            report ? report->tracksOfType(QStringLiteral("Video")) : std::vector<const MediaTrack*>();
        return videos.empty() ? QString()
                              : videos.front()->value(QStringLiteral("FrameCount")).value_or(QString());
    };
    // The baseline is read with no other reading running, so it is the count a Full reading gives
    // undisturbed.
    const QString alone = frames();
    ASSERT_FALSE(alone.isEmpty());
    std::atomic<bool> done{false};
    // Keeps headers-only readings of the MP4 going on another thread until the four Full readings
    // end, and their results are thrown away.
    std::thread beside([&] {
        while (!done)
            (void)headers.inspect(container);
    });
    QStringList together;
    for (int i = 0; i < 4; ++i)
        together << frames();
    done = true;
    beside.join();
    // All four must match the undisturbed count exactly.
    EXPECT_EQ(together, QStringList(4, alone));
}
