#include "ui/main_window/shell_fixture.h"

#include "ui/main_window/main_panel.h"

#include <QComboBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

namespace corvane::testing {
namespace {

const char* const kScaledRun = "CORVANE_TEST_SCALED_SCREEN";

// The window on a 1920 by 1080 screen at 200 %: 960 by 540 logical pixels. The scale
// is the process's own, so this executable runs once more on such a screen with only
// the ScaledScreen tests, which otherwise skip.
TEST(ScreenFit, WindowFitsA1080ScreenAt200Percent) {
    if (qEnvironmentVariableIsSet(kScaledRun))
        GTEST_SKIP() << "runs the scaled tests only";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "fullhd", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QString::fromLatin1(kScaledRun), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ScaledScreen.*")});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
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
    ASSERT_EQ(screen->geometry().size(), QSize(960, 540));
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
    w.resize(w.width(), 480);
    QApplication::processEvents();
    EXPECT_EQ(w.height(), 480);

    // Every control scrolls into view.
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("main_scroll_area"));
    ASSERT_NE(scroll, nullptr);
    int controls = 0;
    for (QWidget* control : w.panel()->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() || !control->isEnabled() ||
            !control->isVisibleTo(&w) || qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        ++controls;
        scroll->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << control->objectName().toStdString();
    }
    EXPECT_GT(controls, 10);
}

} // namespace
} // namespace corvane::testing
