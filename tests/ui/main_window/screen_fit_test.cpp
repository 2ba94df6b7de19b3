/*
 * Checks that the main window fits small screens by running this same executable again, once per
 * screen, with the offscreen platform given a screen of that size and Qt scaling set. ScreenFit
 * writes the screen description, puts the expected logical size in the variable named by
 * kScaledRun, and runs only the ScaledScreen tests. ScaledScreen skips unless that variable is
 * set, and ScreenFit skips when it is, so each runs only in its own process.
 */
#include "ui/main_window/shell_fixture.h"

#include "ui/main_window/main_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

namespace corvane::testing {
namespace {

// When set, its value is the expected logical screen size written as WIDTHxHEIGHT, which the child
// run compares with the primary screen's geometry.
const char* const kScaledRun = "CORVANE_TEST_SCALED_SCREEN";

// The window on a laptop's 1366 by 768 screen, and on a 1920 by 1080 screen at 200 %
// (960 by 540 logical pixels). The screen and the scale are the process's own, so this
// executable runs once more on each such screen with only the ScaledScreen tests, which
// otherwise skip; the logical size expected goes with it.
TEST(ScreenFit, WindowFitsA1366ScreenAndA1080ScreenAt200Percent) {
    if (qEnvironmentVariableIsSet(kScaledRun))
        GTEST_SKIP() << "runs the scaled tests only";
    const struct {
        int width, height;
        const char* scale;
        const char* logical;
    } screens[] = {{1366, 768, "1", "1366x768"}, {1920, 1080, "2", "960x540"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.logical);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(screen.width)
                .arg(screen.height)
                .toUtf8());
        file.close();

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(screen.scale));
        env.insert(QString::fromLatin1(kScaledRun), QString::fromLatin1(screen.logical));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The child's merged output must report exactly one passing test, so a child run in which
        // everything skipped does not count as a pass.
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ScaledScreen.*")});
        ASSERT_TRUE(run.waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

class ScaledScreen : public ShellTest {
  public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kScaledRun))
            GTEST_SKIP() << "runs in ScreenFit's scaled run";
        ShellTest::SetUp();
    }
};

TEST_F(ScaledScreen, WindowFitsTheScreenAndScrollsToEveryControl) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->geometry().size();
    // Confirms the child got the screen it was meant to have; for example, 1920x1080 at scale 2
    // must read 960x540 here.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), qEnvironmentVariable(kScaledRun));
    includeBoth();
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video_only.mp4")), QStringLiteral("a.mp4")));
    MainWindow& w = startWindow();
    w.openFiles({QStringLiteral("a.mp4")});
    QApplication::processEvents();

    // All of the window, title bar included, on the screen.
    EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry()))
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x"
        << w.frameGeometry().height();
    // It shrinks to 480 pixels high.
    EXPECT_LE(w.minimumHeight(), 480);
    // Resizing to the minimum height checked above must really take effect, not be held back by
    // some larger minimum inside the window.
    w.resize(w.width(), 480);
    QApplication::processEvents();
    EXPECT_EQ(w.height(), 480);

    // Every control scrolls into view.
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("main_scroll_area"));
    ASSERT_NE(scroll, nullptr);
    int controls = 0;
    // Counts only widgets that Tab can reach, that are enabled and visible, that hand focus to no
    // proxy and that are not a combobox's inner part. Each one is scrolled to with zero margins
    // and must then lie wholly inside the viewport.
    for (QWidget* control : w.panel()->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() || !control->isEnabled() ||
            !control->isVisibleTo(&w) || qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        ++controls;
        scroll->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << control->objectName().toStdString();
    }
    // Requiring more than ten controls guards against the filter skipping almost everything and
    // passing with nothing checked.
    EXPECT_GT(controls, 10);
    // The status bar at the bottom too.
    auto* status = w.findChild<QLabel*>(QStringLiteral("status_label"));
    ASSERT_NE(status, nullptr);
    // The status label is mapped to the scroll area's viewport, so it sits inside the scrolled
    // content and must be reachable at 480 pixels high as well.
    scroll->ensureWidgetVisible(status, 0, 0);
    const QRect shown(status->mapTo(scroll->viewport(), QPoint(0, 0)), status->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
}

} // namespace
} // namespace corvane::testing
