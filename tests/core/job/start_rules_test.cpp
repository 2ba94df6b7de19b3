#include "job/start_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// One output reached by different names is one output; a file that is there is
// replaced only with the user's yes, and at a job's turn (nobody asked) only when the
// user agreed for that job.
TEST(StartRules, OneFileByAnyNameIsOneOutputAndAnExistingOneNeedsAYes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QFile::link(out, dir.filePath(QStringLiteral("linked"))));
    QFile existing(out + QStringLiteral("/there.mp4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ASSERT_TRUE(QFile::link(existing.fileName(), out + QStringLiteral("/alias.mp4")));
    const QString busy = out + QStringLiteral("/busy.mp4");

    const struct {
        const char* label;
        QString output;
        QStringList inUse;
        const char* refusal; // start of the reason; empty when allowed
        bool replacesFile;
    } cases[] = {
        {"a new name", out + "/new.mp4", {busy}, "", false},
        {"the name another job writes", busy, {busy}, "Another job is already writing", false},
        {"that name through a linked folder",
         dir.filePath("linked/busy.mp4"),
         {busy},
         "Another job is already writing",
         false},
        {"that name with dots", out + "/../out/./busy.mp4", {busy}, "Another job is already writing", false},
        {"a link to the file another job writes",
         out + "/alias.mp4",
         {existing.fileName()},
         "Another job is already writing",
         true},
        {"an existing file", existing.fileName(), {}, "", true},
        {"a missing folder", out + "/gone/x.mp4", {}, "The folder of the output", false},
        {"no output", QString(), {}, "The job has no output.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const StartVerdict verdict = judgeStart(c.output, c.inUse);
        if (QLatin1String(c.refusal).isEmpty()) {
            EXPECT_TRUE(verdict.allowed()) << verdict.refusal.value_or(QString()).toStdString();
            EXPECT_EQ(verdict.replacesFile, c.replacesFile);
        } else {
            ASSERT_FALSE(verdict.allowed());
            EXPECT_TRUE(verdict.refusal->startsWith(QLatin1String(c.refusal)))
                << verdict.refusal->toStdString();
        }
    }

    // At its turn: an existing output only with the yes given for this job.
    MuxSetup setup;
    setup.chooseOutput(existing.fileName());
    Job job;
    job.setup = setup;
    const std::optional<QString> refused = refusalAtTurn(job, {});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("Retry asks"))) << refused->toStdString();
    job.replaceAgreed = true;
    EXPECT_FALSE(refusalAtTurn(job, {}));
    EXPECT_TRUE(refusalAtTurn(job, {out + QStringLiteral("/alias.mp4")})); // written by a running job
}

std::optional<VolumeFileLimit> fatVolume(const QString&) {
    return VolumeFileLimit{kFatMaxFileBytes, QStringLiteral("FAT32")};
}
std::optional<VolumeFileLimit> unlimitedVolume(const QString&) {
    return std::nullopt;
}

// A job whose inputs together pass the largest file its output's volume takes is
// refused before it starts, by every path that starts one, and says why.
TEST(StartRules, AnOutputPastItsVolumesFileLimitIsRefusedBeforeTheRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sparse files: their sizes are what counts, not their blocks.
    auto input = [&](const char* name, qint64 bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes)) << name;
        return file.fileName();
    };
    constexpr qint64 kGiB = qint64(1) << 30;
    const QString justUnder = input("under.mkv", kFatMaxFileBytes);
    const QString fourGiB = input("four.mkv", 4 * kGiB);
    const QString video = input("video.mp4", 3 * kGiB);
    const QString audio = input("audio.ac3", kGiB);
    const QString subtitles = input("subs.srt", 100);

    const struct {
        const char* label;
        QStringList inputs; // the video first
        VolumeLimitProbe limitOf;
        QString output;
        bool refused;
    } cases[] = {
        {"one byte under 4 GiB on FAT32", {justUnder}, fatVolume, dir.filePath("a.mp4"), false},
        {"4 GiB on FAT32", {fourGiB}, fatVolume, dir.filePath("a.mp4"), true},
        {"inputs adding up past 4 GiB", {video, audio, subtitles}, fatVolume, dir.filePath("a.mp4"), true},
        {"inputs adding up to less", {video, subtitles}, fatVolume, dir.filePath("a.mp4"), false},
        {"a video's own audio counts its file once", {video, video}, fatVolume, dir.filePath("a.mp4"), false},
        {"4 GiB where the volume sets no limit", {fourGiB}, unlimitedVolume, dir.filePath("a.mp4"), false},
        {"4 GiB, the volume not asked", {fourGiB}, nullptr, dir.filePath("a.mp4"), false},
        {"a missing input counts nothing",
         {dir.filePath("gone.mkv")},
         fatVolume,
         dir.filePath("a.mp4"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Job job;
        job.setup.videoInput = c.inputs.first();
        for (qsizetype i = 1; i < c.inputs.size(); ++i) {
            if (c.inputs[i].endsWith(QLatin1String(".srt")))
                job.setup.subtitleTracks.emplace_back().input = c.inputs[i];
            else
                job.setup.audioTracks.emplace_back().input = c.inputs[i];
        }
        job.setup.chooseOutput(c.output);
        const StartVerdict verdict = judgeStart(job, {}, c.limitOf);
        EXPECT_EQ(!verdict.allowed(), c.refused) << verdict.refusal.value_or(QString()).toStdString();
        EXPECT_EQ(refusalAtTurn(job, {}, c.limitOf).has_value(), c.refused);
        if (verdict.refusal) {
            EXPECT_TRUE(verdict.refusal->contains(QDir::toNativeSeparators(c.output)));
            EXPECT_TRUE(verdict.refusal->contains(QStringLiteral("(FAT32) takes no file over 4 GiB")))
                << verdict.refusal->toStdString();
        }
    }

    // The output's own rules come first: a missing folder is told, not the size.
    Job elsewhere;
    elsewhere.setup.videoInput = fourGiB;
    elsewhere.setup.chooseOutput(dir.filePath(QStringLiteral("gone/a.mp4")));
    const StartVerdict missing = judgeStart(elsewhere, {}, fatVolume);
    ASSERT_TRUE(missing.refusal);
    EXPECT_TRUE(missing.refusal->startsWith(QStringLiteral("The folder of the output")));
}

// The volumes this machine has are read for real: a disk's and a memory file system's
// folders set no limit (the C library's generic answer of 32 bits for a type it does not
// know would stop every large job there).
TEST(StartRules, VolumesThatTakeLargeFilesSetNoLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(volumeFileLimit(dir.path()));
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        EXPECT_FALSE(volumeFileLimit(QStringLiteral("/dev/shm")));
    EXPECT_FALSE(volumeFileLimit(dir.filePath(QStringLiteral("no such folder"))));
}

} // namespace
} // namespace corvane
