#include "queue/queue_file.h"

#include "check/setup_expectation.h"
#include "mux/mux_command.h"
#include "support/full_disk.h"
#include "support/read_only_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;

namespace {
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(QueueFile, ADamagedOrForeignFileIsSetAsideWithItsBytesAndReadsAsNoJobs) {
    const struct {
        const char* label;
        QByteArray bytes;
        const char* problemStart;
    } cases[] = {
        {"cut short", R"({"format": "corvane-queue", "version": 1, "jobs": [{"vid)", "it is not valid JSON"},
        {"not JSON at all", "\x00\xff\xfe garbage", "it is not valid JSON"},
        {"someone else's", R"({"jobs": []})", "it is not a queue of this program"},
        {"a list", R"([1, 2])", "it is not a queue of this program"},
        {"a later version", R"({"format": "corvane-queue", "version": 9, "jobs": []})",
         "it was written by another"},
        {"larger than any queue", QByteArray(queue_file::kMaxFileBytes + 1, ' '),
         "it is larger than any queue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(queue_file::kFileName);
        writeAll(path, c.bytes);
        const queue_file::ReadResult result = queue_file::read(path);
        EXPECT_TRUE(result.jobs.empty());
        ASSERT_TRUE(result.problem);
        EXPECT_TRUE(result.problem->startsWith(QLatin1String(c.problemStart)))
            << result.problem->toStdString();
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_FALSE(result.setAsidePath.isEmpty());
        EXPECT_TRUE(QFileInfo(result.setAsidePath).fileName().startsWith("queue.json.invalid-"));
        EXPECT_EQ(readAll(result.setAsidePath), c.bytes);
        // Read again, nothing is there any more: the next start asks nothing.
        EXPECT_FALSE(queue_file::read(path).problem);
    }
}

TEST(QueueFile, MissingFileAndNoJobs) {
    QTemporaryDir dir;
    const QString path = queue_file::pathBeside(dir.filePath("config.ini"));
    EXPECT_EQ(path, dir.filePath("queue.json"));
    const queue_file::ReadResult missing = queue_file::read(path);
    EXPECT_FALSE(missing.problem);
    EXPECT_TRUE(missing.jobs.empty());
    // A queue that ran dry leaves no file behind.
    MuxSetup setup;
    setup.videoInput = dir.filePath("a.h264");
    ASSERT_TRUE(queue_file::write(path, {setup}));
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_TRUE(queue_file::write(path, {}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

namespace {
// A setup with every field away from its default.
MuxSetup fullSetup(const QString& folder) {
    MuxSetup setup;
    setup.videoInput = folder + "/Show S01E01 {1} [x] & 'y' #2:3.h264";
    setup.videoTrackId = 4113; // a Blu-ray transport stream's video PID
    setup.videoFrameRate = FrameRate::fromText("23.976");
    setup.videoTitle = "Pilot: \"the one\"";
    setup.videoLanguageCode = "eng";
    setup.dolbyProfile = DolbyVisionProfile::Profile81;
    AudioTrackSetup first;
    first.input = folder + "/audio 1.mkv";
    first.choices = {{1, "Track #1:   |  AC-3  |"}, {3, "Track #2:   |  DTS  |"}};
    first.chosenId = 3;
    first.title = "Commentary";
    first.languageCode = "fre";
    first.delayMs = 1200;
    AudioTrackSetup cleared; // a tab whose title field was cleared
    cleared.title.reset();
    cleared.defaultTrack = true; // chosen as the audio track players pick first
    setup.audioTracks = {first, cleared};
    SubtitleTrackSetup sub;
    sub.input = folder + "/Show.en.srt";
    sub.title = "English SDH";
    sub.languageCode = "eng";
    SubtitleTrackSetup chosen;
    chosen.input = folder + "/Show.mkv"; // the third text track of a container
    chosen.trackId = 3;
    chosen.defaultTrack = true;
    chosen.forced = true; // its lines shown whatever subtitles the viewer chose
    setup.subtitleTracks = {sub, chosen};
    // What a media library lists the file by.
    setup.tags.title = "Pilot: First Light";
    setup.tags.show = "Show";
    setup.tags.season = 1;
    setup.tags.episode = 1;
    setup.tags.cover = folder + "/folder.jpg";
    // Chapters imported from the video with it: the output is held to the video's own count.
    setup.chapterInput = folder + "/Show.txt";
    setup.chaptersImportedFrom = "Show S01E01.h264";
    setup.videoChapterCount = 2;
    setup.setDefaultOutput(*setup.videoInput);
    setup.chooseOutput(folder + "/out/Show S01E01.mp4");
    return setup;
}
} // namespace

TEST(QueueFile, JobsComeBackAsTheyWereWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(queue_file::kFileName);
    const std::vector<MuxSetup> jobs{fullSetup(dir.path()), MuxSetup{}};
    ASSERT_TRUE(queue_file::write(path, jobs));
    const queue_file::ReadResult read = queue_file::read(path);
    ASSERT_FALSE(read.problem) << read.problem->toStdString();
    ASSERT_EQ(read.jobs.size(), 2u);
    EXPECT_TRUE(read.jobs[0] == jobs[0]);
    EXPECT_TRUE(read.jobs[1] == jobs[1]);
    EXPECT_EQ(read.jobs[0].videoFrameRate->text(), "23.976");
    // After a restart the job still checks its output against the video's own chapters.
    EXPECT_EQ(expectationOf(read.jobs[0]).videoChapters, 2);
    EXPECT_EQ(expectationOf(read.jobs[1]).videoChapters, std::nullopt);
    // The file holds values, never command text.
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains("-add")) << bytes.constData();
    EXPECT_FALSE(bytes.contains(":name=")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"delayMs\": 1200")) << bytes.constData();
    // Only the forced track says so: a file without one reads as it did before.
    EXPECT_EQ(bytes.count("\"forced\""), 1) << bytes.constData();
}

TEST(QueueFile, AJobWithAFieldThatWouldChangeTheCommandIsRefused) {
    const struct {
        const char* label;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"title carrying an option", "videoTitle", "x:lang=ger"},
        {"unknown language", "videoLanguage", "xx; rm"},
        {"frame rate as text", "frameRate", "24:fps=1"},
        {"profile unknown", "dolbyVision", "9"},
        {"output not a text", "output", 5},
        {"no audio entry", "audio", QJsonArray()},
        {"chapter count as text", "videoChapterCount", "2"},
        {"video track ID as text", "videoTrackId", "256 -add x"},
        {"video track ID negative", "videoTrackId", -1},
        {"chapter count negative", "videoChapterCount", -1},
        {"chapter count not whole", "videoChapterCount", 1.5},
        {"subtitle track ID as text", "subtitles",
         QJsonArray{
             QJsonObject{{"path", "Show.mkv"}, {"trackId", "3 -add x"}, {"title", ""}, {"language", "und"}}}},
        {"default flag as text", "audio",
         QJsonArray{QJsonObject{{"path", QJsonValue::Null},
                                {"choices", QJsonArray()},
                                {"chosenId", QJsonValue::Null},
                                {"title", ""},
                                {"language", "und"},
                                {"delayMs", 0},
                                {"default", "yes"}}}},
        {"tag the muxer would cut", "tags", QJsonObject{{"title", "a:show=b"}}},
        {"season as text", "tags", QJsonObject{{"season", "1 -add x"}}},
        {"forced flag as text", "subtitles",
         QJsonArray{QJsonObject{
             {"path", "Show.mkv"}, {"title", ""}, {"language", "und"}, {"forced", "yes -add x"}}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QJsonObject job = QJsonDocument::fromJson(queue_file::serialise({fullSetup(dir.path())}))
                              .object()
                              .value("jobs")
                              .toArray()
                              .at(0)
                              .toObject();
        job.insert(QLatin1String(c.key), c.value);
        QJsonObject root{
            {"format", queue_file::kFormat}, {"version", queue_file::kVersion}, {"jobs", QJsonArray{job}}};
        QString why;
        EXPECT_FALSE(queue_file::parse(QJsonDocument(root).toJson(), &why));
        EXPECT_TRUE(why.startsWith("job 1 cannot be read: ")) << why.toStdString();
    }
}

TEST(QueueFile, AReadJobFormsTheCommandItFormedBeforeSaving) {
    // Container subtitle tracks (not their files' first track) and a default that is not
    // the first track of its kind: all of it reaches the command after a round trip.
    QTemporaryDir dir;
    MuxSetup setup = fullSetup(dir.path());
    AudioTrackSetup second;
    second.input = dir.filePath("audio 2.ac3");
    second.choices = {{1, "Track #1:   |  AC-3  |"}};
    second.chosenId = 1;
    second.defaultTrack = true;
    setup.audioTracks = {setup.audioTracks.front(), second};
    SubtitleTrackSetup first;
    first.input = dir.filePath("Show.mkv");
    first.trackId = 4;
    first.languageCode = "ger";
    setup.subtitleTracks = {first, setup.subtitleTracks.back()};

    const MuxCommand before = MuxCommand::form("MP4Box", setup);
    ASSERT_TRUE(before.ok());
    const QString path = dir.filePath(queue_file::kFileName);
    ASSERT_TRUE(queue_file::write(path, {setup}));
    const queue_file::ReadResult read = queue_file::read(path);
    ASSERT_EQ(read.jobs.size(), 1u);
    const MuxCommand after = MuxCommand::form("MP4Box", read.jobs.front());
    EXPECT_EQ(after.arguments, before.arguments);
    EXPECT_EQ(after.viewForm, before.viewForm);
    EXPECT_TRUE(before.viewForm.contains("Show.mkv#4:")) << before.viewForm.toStdString();
    EXPECT_TRUE(before.viewForm.contains("Show.mkv#3:")) << before.viewForm.toStdString();
    EXPECT_TRUE(before.viewForm.contains(":disable")) << before.viewForm.toStdString();
}

// A queue written before the video's own chapter count, imported chapters and subtitle
// and video track IDs were kept still loads; its jobs are checked as ones whose chapter
// file the user gave, and take each subtitle file's first track.
TEST(QueueFile, AJobWrittenBeforeTrackIdsAndImportedChaptersWereKeptStillReads) {
    QTemporaryDir dir;
    QJsonObject job = QJsonDocument::fromJson(queue_file::serialise({fullSetup(dir.path())}))
                          .object()
                          .value("jobs")
                          .toArray()
                          .at(0)
                          .toObject();
    job.remove("videoChapterCount");
    job.remove("chaptersImportedFrom");
    job.remove("videoTrackId");
    QJsonArray subtitles = job.value("subtitles").toArray();
    for (qsizetype i = 0; i < subtitles.size(); ++i) {
        QJsonObject entry = subtitles.at(i).toObject();
        entry.remove("trackId");
        subtitles.replace(i, entry);
    }
    job.insert("subtitles", subtitles);
    const QJsonObject root{
        {"format", queue_file::kFormat}, {"version", queue_file::kVersion}, {"jobs", QJsonArray{job}}};
    QString why;
    const std::optional<std::vector<MuxSetup>> jobs = queue_file::parse(QJsonDocument(root).toJson(), &why);
    ASSERT_TRUE(jobs) << why.toStdString();
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ(jobs->at(0).videoChapterCount, std::nullopt);
    EXPECT_EQ(jobs->at(0).chaptersImportedFrom, std::nullopt);
    EXPECT_EQ(jobs->at(0).chapterInput, dir.path() + "/Show.txt");
    for (const SubtitleTrackSetup& track : jobs->front().subtitleTracks)
        EXPECT_EQ(track.trackId, 1);
    // The video names track 1, the form the command had when the file was written.
    EXPECT_EQ(jobs->at(0).videoTrackId, std::nullopt);
    const MuxCommand command = MuxCommand::form("MP4Box", jobs->at(0));
    ASSERT_TRUE(command.ok());
    EXPECT_TRUE(command.arguments.at(1).startsWith(*jobs->at(0).videoInput + "#1:"))
        << command.arguments.at(1).toStdString();
}

namespace {
QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
}

QByteArray fileWithJobs(const QJsonArray& jobs) {
    const QJsonObject root{
        {"format", queue_file::kFormat}, {"version", queue_file::kVersion}, {"jobs", jobs}};
    return QJsonDocument(root).toJson();
}

QJsonObject jobObject(const MuxSetup& setup) {
    return QJsonDocument::fromJson(queue_file::serialise({setup}))
        .object()
        .value("jobs")
        .toArray()
        .at(0)
        .toObject();
}

// Runs step in a child process of its own, so that a limit it sets or a user it becomes
// ends with it, and returns the text it gave back.
QString inChildProcess(const std::function<QString()>& step) {
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray answer = step().toUtf8();
        (void)!::write(channel[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<int>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(answer);
}
} // namespace

// The queue file of the folder is replaced only by a file that holds every byte: when
// the disk is full or the folder cannot be written, the old file stays as it was,
// nothing else is left in the folder, and the cause is told once.
TEST(QueueFile, AWriteThatFailsLeavesTheOldFileWholeAndSaysWhy) {
    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "read-only folder");
        QTemporaryDir dir;
        const QString folder = dir.filePath("Runtime");
        ASSERT_TRUE(QDir().mkpath(folder));
        std::optional<corvane::testing::FullDisk> disk;
        if (fullDisk)
            disk.emplace(folder);
        const QString path = QDir(folder).filePath(queue_file::kFileName);
        ASSERT_TRUE(queue_file::write(path, {fullSetup(folder)}));
        const QByteArray before = readAll(path);
        const QStringList listed = listing(folder);
        std::optional<corvane::testing::ReadOnlyFolder> readOnly;
        if (fullDisk) {
            disk->fill();
        } else {
            readOnly.emplace(folder);
            if (!readOnly->works())
                continue;
        }
        const QStringList full = listing(folder);
        const std::vector<MuxSetup> more(8, fullSetup(folder));
        QString error;
        EXPECT_FALSE(queue_file::write(path, more, &error));
        // A read-only mount (as root) and a folder without write permission say it
        // each in their own words.
        const char* readOnlyCause = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
        const QString cause = QString::fromLatin1(!fullDisk      ? readOnlyCause
                                                  : disk->real() ? "No space left on device"
                                                                 : "File too large");
        EXPECT_TRUE(error.contains(cause)) << error.toStdString();
        {
            queue_file::Keeper keeper(path);
            const std::optional<QString> told = keeper.save(more);
            ASSERT_TRUE(told);
            EXPECT_TRUE(told->startsWith("The waiting jobs cannot be kept")) << told->toStdString();
            EXPECT_TRUE(told->contains(cause)) << told->toStdString();
            EXPECT_FALSE(keeper.save(more)) << "told twice";
        }
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(listing(folder), full);
        if (disk)
            disk->room();
        EXPECT_EQ(listing(folder), listed);
    }
}

// One job that cannot be used is set aside on its own: the others are offered, the
// whole file is kept as a copy, and the file keeps only the usable jobs.
TEST(QueueFile, OneBadJobAmongGoodOnesIsSetAsideAlone) {
    QTemporaryDir dir;
    const MuxSetup good = fullSetup(dir.path());
    QJsonObject refusedTitle = jobObject(good);
    refusedTitle.insert("videoTitle", "x:lang=ger");
    QJsonObject hugeTitle = jobObject(good);
    hugeTitle.insert("videoTitle", QString(queue_file::kMaxFieldChars + 1, 'x'));
    const struct {
        const char* label;
        QJsonValue bad;
        const char* reason;
    } cases[] = {
        {"wrong type", 7, "it is not a job"},
        {"refused title", refusedTitle, ""},
        {"huge title", hugeTitle, "longer than any path or title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(queue_file::kFileName);
        const QByteArray bytes = fileWithJobs({jobObject(good), c.bad, jobObject(MuxSetup{})});
        writeAll(path, bytes);
        const queue_file::ReadResult result = queue_file::read(path);
        EXPECT_FALSE(result.problem);
        ASSERT_EQ(result.jobs.size(), 2u);
        EXPECT_TRUE(result.jobs[0] == good);
        EXPECT_TRUE(result.jobs[1] == MuxSetup{});
        ASSERT_EQ(result.refusedJobs.size(), 1u);
        EXPECT_EQ(result.refusedJobs[0].number, 2);
        EXPECT_TRUE(result.refusedJobs[0].reason.contains(c.reason))
            << result.refusedJobs[0].reason.toStdString();
        ASSERT_FALSE(result.setAsidePath.isEmpty());
        EXPECT_EQ(readAll(result.setAsidePath), bytes);
        QFile::remove(result.setAsidePath);
        const queue_file::ReadResult again = queue_file::read(path);
        EXPECT_EQ(again.jobs.size(), 2u);
        EXPECT_TRUE(again.refusedJobs.empty());
    }
}

// Two programs started in one folder: the first owns the queue file until it ends;
// the second neither offers nor overwrites the first one's jobs, and says once that its
// own waiting jobs cannot be kept.
TEST(QueueFile, TwoProgramsInOneFolderNeverLoseEachOthersJobs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(queue_file::kFileName);
    const MuxSetup first = fullSetup(dir.path());
    MuxSetup second;
    second.videoInput = dir.filePath("other.h264");
    auto owner = std::make_unique<queue_file::Keeper>(path);
    EXPECT_FALSE(owner->heldElsewhere());
    EXPECT_FALSE(owner->save({first}));
    // The second program in its own process, as it would be.
    const QString answer = inChildProcess([&] {
        queue_file::Keeper other(path);
        const std::optional<QString> told = other.save({second});
        return QStringLiteral("%1|%2|%3|%4")
            .arg(other.heldElsewhere() ? "elsewhere" : "owner")
            .arg(other.read().jobs.size())
            .arg(told.value_or("untold"))
            .arg(other.save({second, second}) ? "told twice" : "once");
    });
    const QStringList parts = answer.split('|');
    ASSERT_EQ(parts.size(), 4) << answer.toStdString();
    EXPECT_EQ(parts[0], "elsewhere");
    EXPECT_EQ(parts[1], "0");
    EXPECT_TRUE(parts[2].contains("another copy of this program")) << parts[2].toStdString();
    EXPECT_EQ(parts[3], "once");
    const queue_file::ReadResult kept = queue_file::read(path);
    ASSERT_EQ(kept.jobs.size(), 1u);
    EXPECT_TRUE(kept.jobs[0] == first);
    // Once the first program ends, the next one owns the file and finds its jobs.
    owner.reset();
    queue_file::Keeper next(path);
    EXPECT_FALSE(next.heldElsewhere());
    EXPECT_EQ(next.read().jobs.size(), 1u);
}
