// The queue file as the runner keeps it: a damaged job set aside on its own, and a queue
// that cannot be kept told once, with the cause.
#include "queue_fixture.h"

#include "queue/queue_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::testing {
namespace {

using QueueKeeping = QueueFixture;

TEST_F(QueueKeeping, AJobThatCannotBeReadIsNamedAndTheOthersOffered) {
    const MuxSetup good = setupNamed(QStringLiteral("Good"));
    QJsonArray jobs = QJsonDocument::fromJson(queue_file::serialise({good})).object().value("jobs").toArray();
    jobs.append(QJsonValue(7));
    const QJsonObject root{
        {"format", queue_file::kFormat}, {"version", queue_file::kVersion}, {"jobs", jobs}};
    runner.reset(); // the file's owner is the runner made below
    QDir().mkpath(QFileInfo(queueFile()).path());
    QFile file(queueFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(root).toJson());
    file.close();
    makeRunner();
    runner->queue().hold(true);
    dialogs.yesNoAnswers = {true};
    runner->offerSavedQueue(nullptr);
    const std::vector<ScriptedDialogs::Call> errors = dialogs.callsOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains("job 2: it is not a job")) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains("queue.json.invalid-")) << errors[0].text.toStdString();
    ASSERT_EQ(runner->queue().queuedJobs().size(), 1u);
    EXPECT_TRUE(runner->queue().queuedJobs().front()->setup == good);
}

TEST_F(QueueKeeping, AQueueThatCannotBeKeptIsToldOnceWithTheCause) {
    // The folder the queue file belongs in is gone: no write can succeed.
    runner.reset();
    const QString gone = dir.filePath(QStringLiteral("gone/queue.json"));
    QueueRunner lost(
        *services, autoClose, notifier, [this] { return host.tool; }, nullptr, gone);
    lost.queue().hold(true);
    lost.enqueue(setupNamed(QStringLiteral("One")));
    lost.enqueue(setupNamed(QStringLiteral("Two")));
    const std::vector<ScriptedDialogs::Call> errors = dialogs.callsOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith("The waiting jobs cannot be kept")) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains("No such file or directory")) << errors[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
}

} // namespace
} // namespace corvane::testing
