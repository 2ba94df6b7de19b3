#pragma once

#include "media/inspection_slot.h"
#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/track_choice/track_choice_window.h"

#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corvane {

class HoverButton;

// One page of the Subtitle frame: a subtitle file with its language and title, written
// into the setup's entry of its number.
class SubtitleTrackTab : public QObject {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions(); // ".srt", ".idx", ".ttxt", ".ass", ".mkv", ...

    SubtitleTrackTab(Services& services, MuxDocument& document, QWidget* page, int number, TrackRef ref);

    // Renames the controls after the tab's place; number 0 detaches the tab from the
    // setup (it is being removed).
    void setNumber(int number);
    // The document's track this tab shows and changes.
    TrackRef ref() const { return ref_; }
    void setRef(TrackRef ref) { ref_ = ref; }

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }
    bool hasInput() const;
    // Shows whether the tab's track is the default of its kind.
    void showDefault(bool isDefault);
    // Sets the language (a code of the language table) while the tab holds the file at
    // path; a tab that holds another file by now (a cancelled track choice) keeps its own.
    void setLanguageOf(const QString& path, const QString& languageCode);
    // The choice of text tracks a container file with several of them opens; null otherwise.
    TrackChoiceWindow* trackChoiceWindow() const { return choiceWindow_; }

    void chooseSubtitleFile(); // "Open File"
    void takePath(const QString& path);
    // Empties the tab; the language stays when it held no file.
    void clearSubtitle();
    void clearForReset();
    // Shows the track's values in the controls and makes them the tab's track.
    void showTrack(const SubtitleTrackSetup& shown);

  signals:
    void deleteClicked();              // "X": the frame clears the first tab and removes a later one
    void defaultClicked(bool checked); // the user checked or unchecked "Default"

  private:
    void describeTab();
    const SubtitleTrackSetup& track() const;
    void handleSubtitlePath(const QString& path);
    // A container's text tracks: one is taken, several are offered; none refuses the file.
    // The tab stays enabled and empty.
    void refuse();
    bool chooseContainerTrack(const QString& path, const std::optional<MediaReport>& report);

    Services& services_;
    MuxDocument& document_;
    int number_;
    TrackRef ref_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
    QCheckBox* default_;
    QCheckBox* forced_;
    QPointer<TrackChoiceWindow> choiceWindow_;
    InspectionSlot* inspection_;
};

} // namespace corvane
