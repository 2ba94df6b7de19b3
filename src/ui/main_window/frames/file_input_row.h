#pragma once

#include <QMargins>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace corvane {

class Dialogs;
class HoverButton;

// The row a file input of the main window starts with: the button that opens the file
// dialog, the read-only path field and the "X" button. File drops on the button or on
// the field (both may be disabled) go to one handler. What a frame does with a path
// stays with the frame; the row only holds the steps every frame shares.
class FileInputRow : public QObject {
    Q_OBJECT
  public:
    struct Names {
        QString buttonText;       // "Open File" or "Output"
        QString buttonObject;     // e.g. "audio_input_button"
        QString buttonAccessible; // e.g. "Open audio file"
        QString entryObject;      // e.g. "audio_input_entry"
        QString entryAccessible;  // e.g. "Audio input path"
        QString deleteObject;     // e.g. "delete_audio_input_button"
        QString deleteAccessible; // e.g. "Remove audio input"
        int entryCharacters = 39;
    };

    // The three controls are children of page; the row itself belongs to it too.
    FileInputRow(const Names& names, QWidget* page);

    // Names the controls anew (a track page that changed its number).
    void setNames(const Names& names);

    HoverButton* button() const { return button_; }
    QLineEdit* entry() const { return entry_; }
    HoverButton* deleteButton() const { return deleteButton_; }

    // The usual row 0 of a page: button in column 0, the field over columns 1-3 with
    // clearRight pixels (50 unless more is kept for another control) clear on its right,
    // "X" on the right of column 3; 10 pixels above each and `below` under each.
    void placeInGrid(QGridLayout* grid, int below, int clearRight = 50) const;

    // Makes the button and the field drop targets on host (an enabled ancestor).
    void routeDrops(QWidget* host, std::function<void(const QStringList& paths)> onDrop);

    // The open-file dialog ("Select A File", starting in "/") filtered on the
    // extensions under the filter's name; empty when cancelled.
    QString askForFile(Dialogs& dialogs, const QString& filterName, const QStringList& extensions) const;

    // First steps of taking a path: the field is enabled and emptied; a path without
    // one of the extensions gets the unsupported-file message and false, leaving the
    // field enabled and empty.
    bool admitPath(Dialogs& dialogs, const QString& path, const QStringList& extensions);

    // Shows an accepted path in the field and makes it read-only again.
    void showPath(const QString& shown);

    // Empties the read-only field.
    void clearPath();

  private:
    HoverButton* button_;
    QLineEdit* entry_;
    HoverButton* deleteButton_;
};

} // namespace corvane
