#pragma once

#include "ui/main_window/frames/file_input_row.h"

#include <QString>

class QWidget;

namespace corvane {

// Object and accessible names of the controls of one track page. The first track keeps
// the names its controls had when a frame held one track ("audio_input_button",
// "Audio input path"); a later one is named by its number ("audio_input_button_2",
// "Audio track 2 input path", "Remove audio track 2").
class TrackNames {
  public:
    TrackNames(const QString& kind, int number) : kind_(kind), number_(number) {}

    // The names of the Open File / path / X row.
    FileInputRow::Names rowNames() const;
    // Names a further control: object kind + "_" + objectPart, accessible firstName on
    // the first track, "<Kind> track <n> <rest of firstName>" on a later one.
    void name(QWidget* control, const QString& objectPart, const QString& firstName) const;

  private:
    QString objectName(const QString& part) const;
    QString trackName(const QString& what) const; // "Audio track 2 " + what

    QString kind_;
    int number_;
};

} // namespace corvane
