// View Command: one window, shown again with the current command; nothing when a part
// cannot be formed.
#include "ui/job/job_fixture.h"

#include "ui/command_viewer/command_viewer.h"
#include "ui/common/hover_button.h"
#include "ui/common/widget_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>

namespace corvane::testing {
namespace {

class CommandViewerTest : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        host.tool = QStringLiteral("\"/opt/tools/MP4Box\"");
        host.setup.videoInput = QStringLiteral("/v/a.mp4");
        host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
        host.setup.videoTitle = QStringLiteral("Main");
        host.setup.setDefaultOutput(QStringLiteral("/v/a.mp4"));
        host.setup.videoLanguageCode = QStringLiteral("eng");
    }
    QString shownText() const {
        return viewer.window()
            ->findChild<QPlainTextEdit*>(QStringLiteral("encode_window_progress"))
            ->toPlainText();
    }
    CommandViewer viewer{host};
};

TEST_F(CommandViewerTest, ShowsTheCommandAndCopiesItWithOneLineFeed) {
    viewer.viewCommand();
    QWidget* window = viewer.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Command Line"));
    const QString expected =
        QStringLiteral("\"/opt/tools/MP4Box\" -add \"/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1\" -new "
                       "\"/v/a.muxed_output.mp4\"");
    EXPECT_EQ(shownText(), expected);
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("encode_window_progress"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->accessibleName().isEmpty());

    auto* copy = window->findChild<HoverButton*>(QStringLiteral("copy_to_clipboard"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(widget_helpers::withoutMnemonic(copy->text()), QStringLiteral("Copy to clipboard"));
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy to clipboard"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected + QLatin1Char('\n'));
}

TEST_F(CommandViewerTest, ClosingHidesAndViewingAgainBringsTheSameWindowWithTheCurrentCommand) {
    viewer.viewCommand();
    QPointer<QWidget> first = viewer.window();
    first->close();
    EXPECT_TRUE(first);
    EXPECT_FALSE(first->isVisible());

    // Removing the output keeps the last quoted path in the command.
    host.setup.output.reset();
    host.setup.videoTitle = QStringLiteral("Other");
    viewer.viewCommand();
    EXPECT_EQ(viewer.window(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(shownText().contains(QStringLiteral(":name=Other")));
    EXPECT_TRUE(shownText().endsWith(QStringLiteral(" -new \"/v/a.muxed_output.mp4\"")));

    first->showMinimized();
    viewer.viewCommand();
    EXPECT_FALSE(first->isMinimized());
}

TEST_F(CommandViewerTest, APartThatCannotBeFormedShowsNothing) {
    struct Case {
        const char* name;
        std::function<void(TestHost&)> change;
    };
    const Case cases[] = {
        {"a raw stream without a frame rate",
         [](TestHost& h) {
             h.setup.videoInput = QStringLiteral("/v/a.h264");
             h.setup.videoFrameRate.reset();
         }},
        {"video removed", [](TestHost& h) { h.setup.videoInput.reset(); }},
        {"audio without a track",
         [](TestHost& h) { h.setup.audioTracks[0].input = QStringLiteral("/v/a.m4a"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost saved = host;
        c.change(host);
        viewer.viewCommand();
        EXPECT_FALSE(viewer.window());
        host = saved;
    }
    // Once the window exists, a failing view leaves it and its text alone.
    viewer.viewCommand();
    const QString before = shownText();
    viewer.window()->hide();
    host.setup.videoInput = QStringLiteral("/v/a.h264");
    host.setup.videoFrameRate.reset();
    viewer.viewCommand();
    EXPECT_FALSE(viewer.window()->isVisible());
    EXPECT_EQ(shownText(), before);
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace
} // namespace corvane::testing
