#pragma once

#include "ui/common/widget_helpers.h"

#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace corvane {

class FileInputRow;
class HoverButton;

// Building blocks shared by the input frames of the main window.
namespace frame_widgets {

// Character widths and read-only text, as every window gives them.
using widget_helpers::characterWidth;
using widget_helpers::setReadOnlyText;

// A notebook of fixed page height whose pages get the frame colour.
QTabWidget* notebook(QWidget* parent, int pageHeight);

// The notebook of 110 pixels that fills a frame, 10 pixels clear left and right and 5
// above and below.
QTabWidget* frameNotebook(QGroupBox* frame);

// A new page of the notebook under the tab title; its object name lets the panel give
// it the window colour.
QWidget* addPage(QTabWidget* tabs, const QString& objectName, const QString& tabTitle);

// A grid on owner without spacing between cells whose first `columns` columns and
// first `rows` rows share the space alike.
QGridLayout* stretchingGrid(QWidget* owner, int columns, int rows);

// An entry field, disabled and empty as every field of the window starts, asking for
// the width of the given number of characters (0: Qt's own width).
QLineEdit* entry(const QString& objectName, const QString& accessibleName, QWidget* parent,
                 int characters = 0);

// A title field asking for 20 characters and keeping the width of keptCharacters
// however narrow its column gets, so a usual title stays readable. Text that the muxer
// would read as an option of its own is refused as it is typed or pasted; the field's
// tool tip then says why and is shown at once.
QLineEdit* titleEntry(const QString& objectName, const QString& accessibleName, QWidget* parent,
                      int keptCharacters = 20);

// A label naming the field below it: the field is its buddy, so assistive technology
// keeps reading the label with the field whatever the field shows.
QLabel* label(const QString& text, QWidget* field, QWidget* parent);

// Tells on a track tab what its page holds: the tooltip of the tab (which is also its
// accessible description) and the page's accessible description give the file name,
// the language and the title, so tabs are told apart without opening each.
void describeTrackTab(QWidget* page, const std::optional<QString>& path, const QString& language,
                      const QString& title);

// The "Default" box of a track tab: checked on the one track of its kind players pick
// first. onClicked hears the user's clicks only, not showDefaultBox.
QCheckBox* defaultBox(const QString& kind, QWidget* parent, std::function<void(bool checked)> onClicked);
void showDefaultBox(QCheckBox* box, bool isDefault);
// Puts a track tab's "Default" box, labelled "Default" on its right, into its file row
// between the path field and "X" (where the row has room, so the page grows no wider).
// The box is marked to take the keyboard just before "X" (see focusesBefore). A
// subtitle tab's "Forced" box, when given, follows it, labelled "Forced".
void placeDefaultBox(QGridLayout* grid, FileInputRow* row, QCheckBox* box, int below,
                     QCheckBox* forced = nullptr);

// The control a control placed out of its making order should precede in the Tab
// chain, or nullptr: a row's parts are made together, a box put into the row later
// would otherwise come after the whole page.
QWidget* focusesBefore(const QWidget* control);

// A hover button with its object name; its accessible name is its text unless given.
HoverButton* button(const QString& text, const QString& objectName, QWidget* parent,
                    const QString& accessibleName = {});

// A read-only combobox holding the names, showing the current one centred, at position 0.
QComboBox* readOnlyCombo(const QStringList& names, const QString& objectName, const QString& accessibleName,
                         QWidget* parent);

// A read-only combobox of the language table's names; every change of the shown name
// hands its code to onCode, so what the command needs is kept as the user picks it.
QComboBox* languageCombo(const QString& objectName, const QString& accessibleName, QWidget* parent,
                         std::function<void(const QString& code)> onCode);

// Puts the widget into a grid cell with blank space around it (left, top, right,
// bottom), like padding in a grid. The space belongs to no widget, so pointer
// events and drops there reach the page underneath.
void place(QGridLayout* grid, QWidget* widget, int row, int column, int rowSpan, int columnSpan,
           const QMargins& space, Qt::Alignment alignment = {});

// A disabled field takes no typing and no emptying: only an enabled one is emptied.
void emptyIfEnabled(QLineEdit* field);

// Puts a title a file gave into a title field. One the muxer would read as an option
// of its own is not taken: the field is emptied and says why, as for typing.
void showTitle(QLineEdit* field, const QString& title);

// "Name (*.a *.b)" for a file dialog, from extensions with their dots.
QString dialogFilter(const QString& name, const QStringList& extensions);

} // namespace frame_widgets
} // namespace corvane
