#pragma once

#include <QString>

class QApplication;
class QCheckBox;
class QWidget;

namespace corvane {

// The one look shared by every window: a dark grey window background, light grey
// entry fields, white labels, grey notebook tabs, dark comboboxes and a purple
// progress bar. Buttons style themselves (HoverButton).
namespace theme {
inline const char* const kWindowBackground = "#434547";
inline const char* const kEntryBackground = "#CACACA";
inline const char* const kStatusBackground = "#717171";
inline const char* const kMenuActiveBackground = "#696969"; // "dim grey"
inline const char* const kFieldBackground = "#23272A";      // comboboxes, spin boxes
inline const char* const kListBackground = "#404040";       // combobox drop-down lists
inline const char* const kButtonBackground = "#23272A";
inline const char* const kButtonActiveBackground = "grey"; // under the pointer or pressed
inline const char* const kDisabledText = "#a3a3a3";
inline const char* const kTrackChoiceBackground = "#191a1a"; // the track choice window
inline const char* const kTrackChoiceFrame = "#636669";      // and its frame

// Object names the application style sheet knows, for widgets that have no class of
// their own in Qt.
inline const char* const kStatusBarName = "status_label";       // a QLabel shown as a status bar
inline const char* const kProgressBarName = "app_progress_bar"; // the purple progress bar
} // namespace theme

// Sets the widget style, the palette and the application style sheet. Calling it again
// does nothing.
void applyTheme(QApplication& app);

// The application style sheet (for windows that are shown before applyTheme ran, and
// for tests).
QString applicationStyleSheet();

// Gives a check button its look: Helvetica at the given size, white text on the window
// colour also under the pointer, an indicator in the window colour with a white tick.
// It takes the keyboard focus like any control.
void styleCheckButton(QCheckBox* box, int pointSize);

// Gives a QLabel the status bar look: "#717171", white text, sunken border, text on
// the right. Same as naming it theme::kStatusBarName.
void styleAsStatusBar(QWidget* label);

// Gives a QProgressBar the purple bar. Same as naming it theme::kProgressBarName;
// every QProgressBar of the program gets the purple bar anyway.
QString purpleProgressBarStyleSheet();

} // namespace corvane
