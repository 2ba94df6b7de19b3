#include "ui/main_window/shell_fixture.h"

#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/main_window/main_panel.h"
#include "ui/track_choice/track_choice_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QTabWidget>

namespace corvane::testing {
namespace {

QTabWidget* notebookOf(QWidget* frame) {
    return frame->findChild<QTabWidget*>();
}

// Each track tab tells its file, language and title without being opened: in its
// tooltip, which is also what assistive technology reads as the tab's description.
TEST_F(ShellTest, TrackTabsTellTheirFileLanguageAndTitle) {
    includeBoth();
    MainWindow& w = startWindow();
    w.openFiles({testMedia(QStringLiteral("video_only.mp4")), testMedia(QStringLiteral("eng_fre_audio.mp4")),
                 testMedia(QStringLiteral("subtitle.srt"))});
    // The audio file holds two tracks: its choice window waits for the user.
    waitForInputs(&w);
    if (TrackChoiceWindow* choice = w.panel()->audioFrame()->trackChoiceWindow())
        choice->chooseTrack();
    waitForInputs(&w);

    QTabWidget* audioTabs = notebookOf(w.panel()->audioFrame());
    QTabWidget* subtitleTabs = notebookOf(w.panel()->subtitleFrame());
    ASSERT_NE(audioTabs, nullptr);
    ASSERT_NE(subtitleTabs, nullptr);
    struct Case {
        const char* name;
        QTabWidget* tabs;
        QString tip;
    };
    const Case cases[] = {
        {"audio", audioTabs, QStringLiteral("File: eng_fre_audio.mp4\nLanguage: English\nTitle: English")},
        {"subtitle", subtitleTabs, QStringLiteral("File: subtitle.srt\nLanguage: undetermined")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tabs->tabToolTip(0), c.tip) << c.name;
        EXPECT_EQ(c.tabs->widget(0)->accessibleDescription(), c.tip) << c.name;
        // The tab itself, as assistive technology sees it.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(c.tabs->tabBar());
        ASSERT_NE(bar, nullptr) << c.name;
        ASSERT_GT(bar->childCount(), 0) << c.name;
        EXPECT_EQ(bar->child(0)->text(QAccessible::Description), c.tip) << c.name;
    }
    // An added tab without a file says so.
    w.panel()->audioFrame()->addTrack();
    EXPECT_EQ(audioTabs->tabToolTip(1), QStringLiteral("No file\nLanguage: undetermined"));
}

// The track choice list is wide enough for each track's whole description, whose
// language and title come last.
TEST_F(ShellTest, TrackChoiceListShowsWholeDescriptions) {
    includeBoth();
    MainWindow& w = startWindow();
    w.openFiles({testMedia(QStringLiteral("video_only.mp4"))});
    waitForInputs(&w);
    w.panel()->audioFrame()->takeFileOfDrop(testMedia(QStringLiteral("long_titles.mp4")));
    waitForInputs(&w);
    TrackChoiceWindow* choice = w.panel()->audioFrame()->trackChoiceWindow();
    ASSERT_NE(choice, nullptr);
    QComboBox* menu = choice->choiceMenu();
    QAbstractItemView* list = menu->view();
    const int available = QGuiApplication::primaryScreen()->availableGeometry().width() - 20;
    for (int i = 0; i < menu->count(); ++i) {
        const QString label = menu->itemText(i);
        EXPECT_GE(list->minimumWidth(), std::min(list->fontMetrics().horizontalAdvance(label), available))
            << label.toStdString();
        EXPECT_EQ(menu->itemData(i, Qt::ToolTipRole).toString(), label);
    }
    choice->chooseTrack();
}

} // namespace
} // namespace corvane::testing
