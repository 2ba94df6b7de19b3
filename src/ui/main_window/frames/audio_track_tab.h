#pragma once

#include "media/media_report.h"
#include "mux/audio_track_choice.h"
#include "mux/mux_document.h"
#include "mux/track_intake.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/track_choice/track_choice_window.h"

#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace corvane {

class DelaySpinBox;
class HoverButton;

// One page of the Audio frame: an audio file, the track of it the mux takes, its
// language, title and delay. A file goes to its track through the track's intake; the
// tab shows what the intake tells.
class AudioTrackTab : public QObject {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions();

    AudioTrackTab(Services& services, MuxDocument& document, QWidget* page, int number, TrackRef ref);

    // Renames the controls after the tab's place; number 0 detaches the tab from the
    // setup (it is being removed).
    void setNumber(int number);
    // The document's track this tab shows and changes.
    TrackRef ref() const { return ref_; }
    void setRef(TrackRef ref) {
        ref_ = ref;
        intake_->setRef(ref);
    }
    int number() const { return number_; }

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }
    TrackChoiceWindow* trackChoiceWindow() const { return choiceWindow_; }
    bool hasInput() const;
    // Shows whether the tab's track is the default of its kind.
    void showDefault(bool isDefault);
    // Sets the language (a code of the language table) while the tab holds the file at
    // path; a tab that holds another file by now (a cancelled track choice) keeps its own.
    void setLanguageOf(const QString& path, const QString& languageCode);

    void chooseAudioFile(); // "Open File"
    void takePath(const QString& path);
    // Empties the tab; the language and delay stay when it held no file.
    void clearAudio();
    void clearForReset();
    // Shows the track's values in the controls and makes them the tab's track, as they
    // are: nothing is inspected again.
    void showTrack(const AudioTrackSetup& shown);

  signals:
    void deleteClicked();              // "X": the frame clears the first tab and removes a later one
    void defaultClicked(bool checked); // the user checked or unchecked "Default"

  private:
    void describeTab();
    const AudioTrackSetup& track() const;
    void handleAudioPath(const QString& path);
    void showRefusal(const IntakeRefusal& refusal);
    void offerTrackChoice(const std::vector<TrackChoice>& choices, int tracksWithoutId,
                          const MediaReport& report);
    void takeChosenTrackDetails(const MediaReport& report);

    // What the tab showed and held before a file was taken, for a track choice the
    // user cancels: the tab then stays as it was.
    struct Before {
        AudioTrackSetup track;
        QString shownPath;
        bool pathFieldEnabled = false;
        int language = 0;
        QString title;
        bool titleEnabled = false;
    };
    Before current();
    void restore(const Before& before);

    Services& services_;
    MuxDocument& document_;
    int number_;
    TrackRef ref_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
    QCheckBox* default_;
    DelaySpinBox* delay_;
    QPointer<TrackChoiceWindow> choiceWindow_;
    Before beforeFile_;
    TrackIntake* intake_;
};

} // namespace corvane
