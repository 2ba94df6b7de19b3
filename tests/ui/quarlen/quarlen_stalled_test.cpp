// A source whose reading never ends (a share that stopped answering): Quarlen asks
// "Keep waiting?" as the main window does, "No" abandons the reading at once, the next
// source is read with real MediaInfo meanwhile, and the window closes without waiting.
#include "quarlen_test_fixture.h"

#include "media/inspection_slot.h"
#include "support/stalled_inspector.h"
#include "util/detached_work.h"

#include <QElapsedTimer>

namespace corvane::testing {
namespace {

TEST_F(QuarlenTest, AStalledSourceIsAskedAboutAndGivenUpAtOnce) {
    StalledInspector stalled;
    Services services{config_, stalled, dialogs_, tools_, browser_, jobs_};
    QuarlenLauncher launcher(services, nullptr);
    launcher.launch();
    auto* window = qobject_cast<QuarlenWindow*>(launcher.window());
    ASSERT_TRUE(window);
    window->setPatienceMs(50);
    const QString slow = copyAs(QStringLiteral("with_chapters.mkv"), QStringLiteral("slow.mkv"));
    stalled.stall(slow);
    dialogs_.yesNoAnswers = {false};
    window->updateFileInput(slow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.callsOf("yesno").empty(); }, 10000));
    EXPECT_TRUE(dialogs_.callsOf("yesno")[0].text.startsWith("\"slow.mkv\" is still being read."));
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(window->findChild<QLineEdit*>("input_entry")->text(), QString());
    EXPECT_EQ(stalled.stalledNow(), 1);

    // The next source is read while the first still hangs (and not asked about).
    window->setPatienceMs(600000);
    window->updateFileInput(path(QStringLiteral("with_chapters.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->busy(); }, 30000));
    EXPECT_TRUE(window->findChild<QPushButton*>("extract_button")->isEnabled())
        << dialogs_.messageLog().join('\n').toStdString() << window->statusText().toStdString();
    EXPECT_EQ(stalled.stalledNow(), 1);

    // Closed with a reading still hanging: nothing waits for it.
    window->updateFileInput(slow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.stalledNow() == 2; }, 10000));
    QElapsedTimer clock;
    clock.start();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(launcher.window());
    EXPECT_EQ(stalled.stalledNow(), 2);
    stalled.release();
    ASSERT_TRUE(QTest::qWaitFor([] { return unfinishedDetachedWork() == 0; }, 30000));
}

} // namespace
} // namespace corvane::testing
