#include "ui/common/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace corvane {

namespace {

const char* const kThemeAppliedProperty = "corvaneThemeApplied";
const char* const kStatusBarProperty = "corvaneStatusBar";

// Fusion draws the same on every system, so the dark colours look alike on Windows
// and on Linux; the native Windows style ignores most palette colours.
QPalette darkPalette() {
    const QColor window(theme::kWindowBackground);
    const QColor entry(theme::kEntryBackground);
    const QColor field(theme::kFieldBackground);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, entry);
    p.setColor(QPalette::AlternateBase, entry.darker(110));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor("#505050"));
    p.setColor(QPalette::Button, field);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(theme::kMenuActiveBackground));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(theme::kStatusBackground));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, QColor("#9ecbff"));
    // Disabled text stays readable on the light entry fields and on the dark window.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor("#505050"));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#b0b0b0"));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#a3a3a3"));
    return p;
}

} // namespace

QString purpleProgressBarStyleSheet() {
    return QStringLiteral("QProgressBar { background-color: #c3c3c3; border: 1px solid #2b2b2b; "
                          "qproperty-textVisible: false; min-height: 14px; }"
                          "QProgressBar::chunk { background-color: purple; }");
}

QString applicationStyleSheet() {
    QString sheet = QStringLiteral(R"(
QMainWindow, QDialog { background-color: #434547; }

/* A labelled frame: the top border runs through the middle of the title line, and
   the title, on the window colour, interrupts it. */
QGroupBox {
    background-color: #434547; color: white;
    border: 4px groove #6a6c6e; margin-top: 0.5em; padding-top: 2px;
}
QGroupBox::title {
    subcontrol-origin: margin; subcontrol-position: top left;
    left: 8px; top: 0px; padding: 0 1px; color: white; background-color: #434547;
}

QLabel { color: white; background-color: transparent; }

QLineEdit {
    background-color: #CACACA; color: black;
    border: 4px inset #CACACA; padding: 0 1px;
    selection-background-color: #696969; selection-color: white;
}
/* A disabled field is greyed, its text still clear (7:1): path fields are disabled
   throughout and must stay readable. */
QLineEdit:disabled { background-color: #A9A9A9; color: #1A1A1A; border-color: #A9A9A9; }

QLabel[corvaneStatusBar="true"], QLabel#status_label, QStatusBar {
    background-color: #717171; color: white;
    border: 4px inset #717171; padding: 0 2px;
}
QLabel[corvaneStatusBar="true"], QLabel#status_label { qproperty-alignment: 'AlignRight | AlignVCenter'; }
QStatusBar QLabel { background-color: transparent; border: none; }

QMenuBar { background-color: #434547; color: white; }
QMenuBar::item { background-color: transparent; padding: 3px 8px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background-color: #696969; color: white; }
QMenu { background-color: #434547; color: white; border: 1px solid #2b2b2b; }
QMenu::item { padding: 3px 20px 3px 24px; }
QMenu::item:selected { background-color: #696969; color: white; }
QMenu::item:disabled { color: #a3a3a3; }
QMenu::separator { height: 1px; background-color: #6a6c6e; margin: 3px 6px; }

QTabWidget::pane { background-color: #434547; border: 1px solid #6a6c6e; top: -1px; }
QTabWidget::tab-bar { left: 5px; }
/* Unselected tabs a shade darker than "grey", for 5:1 contrast with their white text. */
QTabBar::tab {
    background-color: #6B6B6B; color: white;
    padding: 1px 5px; margin-top: 5px; margin-right: 0px;
    border: 1px solid #6a6c6e; border-bottom: none;
}
QTabBar::tab:selected { background-color: #434547; margin-top: 4px; padding: 2px 6px 1px 6px; }
QTabBar::tab:focus { outline: none; }

/* combobox-popup 0: the list drops below the field with its own colours and a
   limited number of rows, instead of a menu laid over the window. */
QComboBox {
    combobox-popup: 0;
    background-color: #23272A; color: white;
    selection-background-color: #23272A; selection-color: white;
    border: 1px solid #1b1d1f; padding: 1px 4px;
}
QComboBox:hover { background-color: grey; color: white; }
QComboBox:disabled { color: #a3a3a3; }
QComboBox QAbstractItemView {
    background-color: #404040; color: #FFFFFF;
    selection-background-color: #FFFFFF; selection-color: #404040;
    border: 1px solid #2b2b2b; outline: none;
}

/* Spin boxes: dark field, black arrow buttons, a one-pixel ring that lights up with
   the keyboard focus. */
QAbstractSpinBox {
    background-color: #23272A; color: white;
    border: 1px solid #434547; padding: 1px 2px;
    selection-background-color: #696969; selection-color: white;
}
QAbstractSpinBox:focus { border-color: white; }
QAbstractSpinBox:disabled { color: #a3a3a3; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    background-color: black; border: none; width: 14px;
}
QAbstractSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; }
QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed { background-color: #696969; }
/* Arrows drawn as border triangles: white on the black buttons. */
QAbstractSpinBox::up-arrow {
    width: 0px; height: 0px;
    border-left: 4px solid black; border-right: 4px solid black; border-bottom: 5px solid white;
}
QAbstractSpinBox::down-arrow {
    width: 0px; height: 0px;
    border-left: 4px solid black; border-right: 4px solid black; border-top: 5px solid white;
}

/* Check buttons keep white text on the window colour, under the pointer too; the
   indicator's own colour comes from styleCheckButton(). */
QCheckBox, QCheckBox:hover, QCheckBox:pressed {
    color: white; background-color: #434547; spacing: 6px;
}
QCheckBox:disabled { color: #a3a3a3; }

QPushButton {
    color: white; background-color: #23272A;
    border: 3px outset #23272A; padding: 2px 10px;
}
QPushButton:hover, QPushButton:pressed { background-color: grey; border-color: grey; }
QPushButton:pressed { border-style: inset; }
QPushButton:disabled { color: #a3a3a3; }

QPlainTextEdit, QTextEdit, QListView, QTreeView, QTableView {
    selection-background-color: #696969; selection-color: white;
}
QToolTip { background-color: #717171; color: white; border: 1px solid #2b2b2b; }
)");
    // Every progress bar of the program is the purple one.
    sheet += purpleProgressBarStyleSheet();
    return sheet;
}

void applyTheme(QApplication& app) {
    if (app.property(kThemeAppliedProperty).toBool())
        return;
    app.setProperty(kThemeAppliedProperty, true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(darkPalette());
    app.setStyleSheet(applicationStyleSheet());
}

void styleCheckButton(QCheckBox* box, int pointSize) {
    box->setFont(QFont(QStringLiteral("Helvetica"), pointSize));
    // Reachable with Tab like every control, and toggled with Space.
    box->setFocusPolicy(Qt::StrongFocus);
    // The indicator box is painted from the Base colour, its tick from Text.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(theme::kWindowBackground));
    p.setColor(QPalette::Text, Qt::white);
    box->setPalette(p);
}

void styleAsStatusBar(QWidget* label) {
    label->setProperty(kStatusBarProperty, true);
    // A property change is not seen by the style sheet until the widget is polished again.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace corvane
