#include "job/start_rules.h"

#include <QDir>
#include <QFile>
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

} // namespace
} // namespace corvane
