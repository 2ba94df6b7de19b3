#include "ui/main_window/shell_fixture.h"

#include "ui/common/widget_helpers.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/main_panel.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <map>

namespace corvane::testing {
namespace {

// Screen readers keep a field's label through its label relation, whatever the field
// shows. Every field, combobox and spin box the user sets has one, on added tabs too;
// the path fields are named by their "Open File" buttons and their own names.
TEST_F(ShellTest, EveryInputIsRelatedToItsLabel) {
    includeBoth();
    MainWindow& w = startWindow();
    w.panel()->audioFrame()->addTrack();

    std::map<QWidget*, QLabel*> labelOf;
    for (QLabel* label : w.panel()->findChildren<QLabel*>())
        if (label->buddy())
            labelOf[label->buddy()] = label;

    int inputs = 0;
    for (QWidget* input : w.panel()->findChildren<QWidget*>()) {
        const bool settable =
            qobject_cast<QComboBox*>(input) || qobject_cast<QAbstractSpinBox*>(input) ||
            (qobject_cast<QLineEdit*>(input) && !qobject_cast<QComboBox*>(input->parentWidget()) &&
             !qobject_cast<QAbstractSpinBox*>(input->parentWidget()));
        if (!settable || input->objectName().contains(QStringLiteral("input_entry")) ||
            input->objectName() == QStringLiteral("output_entry"))
            continue;
        ++inputs;
        const auto found = labelOf.find(input);
        ASSERT_NE(found, labelOf.end()) << input->objectName().toStdString() << " has no label";
        // What assistive technology is told: the label labels the field.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(input);
        ASSERT_NE(field, nullptr);
        bool related = false;
        for (const auto& [other, relation] : field->relations(QAccessible::Label))
            related = related || other->object() == found->second;
        EXPECT_TRUE(related) << input->objectName().toStdString();
    }
    // Video: language, title, frame rate, Dolby Vision; two audio tabs of three; a subtitle tab of two.
    EXPECT_EQ(inputs, 4 + 2 * 3 + 2);

    const std::map<QString, QString> texts{{"video_combo_language", "Language:"},
                                           {"video_title_entrybox", "Video Title:"},
                                           {"fps_entry", "Framerate (FPS):"},
                                           {"dolby_v_profile_combo", "Dolby Vision:"},
                                           {"audio_title_entrybox", "Audio Title:"},
                                           {"audio_delay_spinbox", "Delay:"},
                                           {"subtitle_title_entrybox", "Subtitle Title:"}};
    for (const auto& [name, text] : texts) {
        QWidget* input = w.panel()->findChild<QWidget*>(name);
        ASSERT_NE(input, nullptr) << name.toStdString();
        ASSERT_TRUE(labelOf.count(input)) << name.toStdString();
        // The words shown; a mnemonic's mark only underlines a letter.
        EXPECT_EQ(widget_helpers::withoutMnemonic(labelOf[input]->text()), text) << name.toStdString();
    }
}

} // namespace
} // namespace corvane::testing
