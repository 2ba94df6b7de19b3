#include "ui/main_window/shell_fixture.h"

#include "ui/command_viewer/command_viewer.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/main_panel.h"
#include "ui/track_choice/track_choice_window.h"

#include "ui/common/widget_helpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <map>
#include <set>

namespace corvane::testing {
namespace {

class Keyboard : public ShellTest {
  public:
    // The window started, a video taken (so every frame is unlocked) and the window
    // active, as it is for a user at the keyboard.
    MainWindow& startWithVideo() {
        includeBoth();
        EXPECT_TRUE(QFile::copy(testMedia(QStringLiteral("video_only.mp4")), QStringLiteral("a.mp4")));
        MainWindow& w = startWindow();
        w.openFiles({QStringLiteral("a.mp4")});
        waitForInputs(&w);
        activate(w);
        return w;
    }
    static void activate(QWidget& w) {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The control that has the keyboard now, by the name its user knows it by: a spin
    // box's inner field counts as the spin box.
    static QString focused() {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("<none>");
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            w = w->parentWidget();
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }
};

TEST_F(Keyboard, FocusStartsOnTheVideoAndTabWalksTheWindowInReadingOrder) {
    MainWindow& w = startWithVideo();
    w.panel()->focusFirstControl();
    EXPECT_EQ(focused(), QStringLiteral("input_button"));

    // Tab through the window until Start Job, recording each stop.
    QStringList stops{focused()};
    std::set<QWidget*> reached{QApplication::focusWidget()};
    for (int i = 0; i < 80 && stops.last() != QStringLiteral("start_button"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << focused();
        reached.insert(QApplication::focusWidget());
    }

    // Landmarks of each frame, top to bottom, then the job buttons, in this order (the
    // audio and subtitle title fields are locked until their tab holds a file).
    const QStringList landmarks{"input_button",
                                "delete_input_button",
                                "video_combo_language",
                                "video_title_entrybox",
                                "audio_input_button",
                                "audio_default_checkbox",
                                "delete_audio_input_button",
                                "audio_language",
                                "audio_delay_spinbox",
                                "add_audio_track_button",
                                "subtitle_input_button",
                                "subtitle_default_checkbox",
                                "delete_subtitle_input_button",
                                "subtitle_language",
                                "chapter_input_button",
                                "auto_chap_import_checkbox",
                                "output_button",
                                "delete_output_button",
                                "show_command",
                                "start_button"};
    int previous = -1;
    for (const QString& landmark : landmarks) {
        const int at = stops.indexOf(landmark);
        EXPECT_GT(at, previous) << landmark.toStdString() << " in " << stops.join(", ").toStdString();
        previous = std::max(previous, at);
    }

    // Every control a user can use on the shown pages is one of the stops.
    for (QWidget* control : w.panel()->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() || !control->isEnabled() ||
            !control->isVisibleTo(&w) || control->window() != &w ||
            qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        EXPECT_TRUE(reached.count(control)) << control->objectName().toStdString() << " cannot be reached";
    }

    // After Start Job, Tab goes back to the top, and Shift+Tab from there to Start Job:
    // the video and audio frames are reached with Tab alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("input_button"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("start_button"));

    // Round the whole ring once more: the same stops in the same order, each one named.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QStringList again{focused()};
    for (int i = 0; i < 80 && (again.size() == 1 || again.last() != QStringLiteral("input_button")); ++i) {
        QWidget* control = QApplication::focusWidget();
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->objectName().isEmpty() && control->accessibleName().isEmpty())
            << "an unnamed " << control->metaObject()->className() << " after " << again.last().toStdString();
        QTest::keyClick(control, Qt::Key_Tab);
        again << focused();
    }
    again.removeLast();
    EXPECT_EQ(again, stops);
}

TEST_F(Keyboard, ShortcutsAndMnemonicsReachTheirActions) {
    MainWindow& w = startWithVideo();
    // Start Job meets an existing output first: its question shows the shortcut reached it.
    QFile existing(QStringLiteral("a.muxed_output.mp4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    struct Case {
        const char* name;
        QKeyCombination key;
        QString call; // "kind|title" of the dialog the key leads to
    };
    const Case cases[] = {
        {"Ctrl+O opens a video", Qt::CTRL | Qt::Key_O, "open|Select A File"},
        {"Ctrl+Return starts the job", Qt::CTRL | Qt::Key_Return, "yesno|Overwrite?"},
        {"Alt+S is Start Job", Qt::ALT | Qt::Key_S, "yesno|Overwrite?"},
        {"Alt+U is Output", Qt::ALT | Qt::Key_U, "save|Select a Save Location"},
        {"Ctrl+Q asks before exiting", Qt::CTRL | Qt::Key_Q, "yesno|Prompt"},
    };
    for (const Case& c : cases) {
        w.panel()->focusFirstControl();
        dialogs.calls.clear();
        QTest::keyClick(&w, c.key.key(), c.key.keyboardModifiers());
        // A mnemonic presses its button the way a click looks: a moment later.
        for (int i = 0; i < 100 && dialogs.calls.empty(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(dialogs.calls.empty()) << c.name;
        EXPECT_EQ(dialogs.calls.front().kind + '|' + dialogs.calls.front().title, c.call) << c.name;
    }
    // Exit answered "no" (unscripted): the program goes on.
    EXPECT_EQ(programEnded, 0);
    EXPECT_TRUE(w.isVisible());

    // F1 opens About.
    QTest::keyClick(&w, Qt::Key_F1);
    QWidget* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("about_window") && top->isVisible())
            about = top;
    ASSERT_NE(about, nullptr);
    about->close();
}

// The letter a text's "&" marks, lower-cased; a null character for none.
QChar mnemonicOf(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

TEST_F(Keyboard, EveryMenuEntryAndVisibleControlHasALetterOfItsOwn) {
    MainWindow& w = startWithVideo();
    // Each menu's entries, the menu bar included: a letter each, none twice, and the
    // texts read stay the plain ones.
    std::vector<QMenu*> menus;
    for (QAction* action : w.menuBar()->actions())
        if (action->menu())
            menus.push_back(action->menu());
    for (size_t m = 0; m < menus.size(); ++m)
        for (QAction* action : menus[m]->actions())
            if (action->menu())
                menus.push_back(action->menu());
    std::vector<QList<QAction*>> levels{w.menuBar()->actions()};
    for (QMenu* menu : menus)
        levels.push_back(menu->actions());
    for (const QList<QAction*>& level : levels) {
        std::set<QChar> letters;
        for (QAction* action : level) {
            if (action->isSeparator())
                continue;
            const QChar letter = mnemonicOf(action->text());
            EXPECT_FALSE(letter.isNull()) << action->text().toStdString();
            EXPECT_TRUE(letters.insert(letter).second) << action->text().toStdString() << " repeats a letter";
        }
    }
    EXPECT_NE(w.menuAction({"File", "Add Videos\u2026"}), nullptr);
    EXPECT_NE(w.menuAction({"Tools", "Jobs"}), nullptr);

    // The controls shown together, with the menu bar's letters: no letter twice.
    std::map<QChar, QString> owners;
    for (QAction* action : w.menuBar()->actions())
        owners[mnemonicOf(action->text())] = action->text();
    int buttonsWithLetters = 0;
    for (QWidget* control : w.findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
            text = label->text();
        if (text.isEmpty() || !control->isVisible())
            continue;
        const QString name = control->objectName().isEmpty() ? text : control->objectName();
        EXPECT_FALSE(control->accessibleName().contains('&')) << name.toStdString();
        const QChar letter = mnemonicOf(text);
        if (letter.isNull())
            continue;
        buttonsWithLetters += qobject_cast<QPushButton*>(control) ? 1 : 0;
        const auto [owner, isNew] = owners.emplace(letter, name);
        EXPECT_TRUE(isNew) << name.toStdString() << " and " << owner->second.toStdString() << " share Alt+"
                           << QString(letter).toStdString();
    }
    EXPECT_GE(buttonsWithLetters, 10);

    // Each "Open File" answers to its own letter, and opens its own frame's dialog.
    for (const char* name :
         {"input_button", "audio_input_button", "subtitle_input_button", "chapter_input_button"}) {
        SCOPED_TRACE(name);
        auto* button = w.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(widget_helpers::withoutMnemonic(button->text()), QStringLiteral("Open File"));
        dialogs.calls.clear();
        button->click();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        const QString filter = dialogs.calls.front().filter;
        const QChar letter = mnemonicOf(button->text());
        ASSERT_FALSE(letter.isNull());
        dialogs.calls.clear();
        QTest::keyClick(&w, Qt::Key(QChar(letter).toUpper().unicode()), Qt::AltModifier);
        for (int i = 0; i < 100 && dialogs.calls.empty(); ++i)
            QTest::qWait(10);
        ASSERT_EQ(dialogs.calls.size(), 1u) << "Alt+" << QString(letter).toStdString();
        EXPECT_EQ(dialogs.calls.front().filter, filter);
    }
}

// Enter takes the track picked in the choice window; Escape takes none of the file's
// tracks and leaves the tab as it was, here holding the file taken before.
TEST_F(Keyboard, EnterConfirmsAndEscapeCancelsTheTrackChoice) {
    MainWindow& w = startWithVideo();
    AudioFrame* audio = w.panel()->audioFrame();
    const AudioTrackSetup& track = w.muxSetup().audioTracks.at(0);
    auto openChoice = [&](const QString& media) -> TrackChoiceWindow* {
        audio->tab(0)->takePath(testMedia(media));
        waitForInputs(&w);
        TrackChoiceWindow* choice = audio->trackChoiceWindow();
        if (choice)
            activate(*choice);
        return choice;
    };

    TrackChoiceWindow* choice = openChoice(QStringLiteral("three_audio.mp4"));
    ASSERT_NE(choice, nullptr);
    // The field shows each track's language, whatever else its description holds.
    QComboBox* menu = choice->choiceMenu();
    QStyleOptionComboBox option;
    option.initFrom(menu);
    const int shownWidth =
        menu->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, menu)
            .width();
    for (const QString& language :
         {QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Japanese")}) {
        const int index = menu->findText(language, Qt::MatchContains);
        ASSERT_GE(index, 0) << language.toStdString();
        const QString shown =
            menu->fontMetrics().elidedText(menu->itemText(index), Qt::ElideRight, shownWidth);
        EXPECT_TRUE(shown.contains(language)) << shown.toStdString();
    }
    QTest::keyClick(choice->choiceMenu(), Qt::Key_Down);
    const int pickedIndex = choice->choiceMenu()->currentIndex();
    QTest::keyClick(choice->choiceMenu(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(audio->trackChoiceWindow(), nullptr);
    EXPECT_EQ(track.input, testMedia(QStringLiteral("three_audio.mp4")));
    ASSERT_GT(int(track.choices.size()), pickedIndex);
    EXPECT_EQ(track.chosenId, track.choices[size_t(pickedIndex)].id);
    const AudioTrackSetup before = track;
    const QString shownBefore = w.findChild<QLineEdit*>(QStringLiteral("audio_input_entry"))->text();
    const QString titleBefore = w.findChild<QLineEdit*>(QStringLiteral("audio_title_entrybox"))->text();

    // The same window for another file, left with Escape: nothing of it is taken.
    choice = openChoice(QStringLiteral("eng_fre_audio.mp4"));
    ASSERT_NE(choice, nullptr);
    QTest::keyClick(choice->choiceMenu(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(audio->trackChoiceWindow(), nullptr);
    EXPECT_TRUE(track == before);
    EXPECT_EQ(track.input, before.input);
    EXPECT_EQ(track.chosenId, before.chosenId);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("audio_input_entry"))->text(), shownBefore);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("audio_title_entrybox"))->text(), titleBefore);
    EXPECT_EQ(w.windowOpacity(), 1.0);
}

TEST_F(Keyboard, EscapeClosesTheCommandLineWindow) {
    MainWindow& w = startWithVideo();
    w.findChild<QPushButton*>(QStringLiteral("show_command"))->click();
    QWidget* commandWindow = w.commandViewer()->window();
    ASSERT_NE(commandWindow, nullptr);
    ASSERT_TRUE(commandWindow->isVisible());
    activate(*commandWindow);
    QTest::keyClick(commandWindow, Qt::Key_Escape);
    EXPECT_FALSE(commandWindow->isVisible());
}

} // namespace
} // namespace corvane::testing
