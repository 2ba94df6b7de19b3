#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/track_choice/track_choice_window.h"

#include <QGroupBox>
#include <QPointer>

class QComboBox;
class QLineEdit;

namespace corvane {

class DelaySpinBox;
class HoverButton;

// The " Audio " frame: one audio file, the track of it the mux takes, its language,
// title and delay.
class AudioFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions();
    // The label of the one choice a single-track file gets.
    static inline const QString kOnlyOneTrack = QStringLiteral("Only One Track");

    AudioFrame(Services& services, MuxSetup& setup, QWidget* parent = nullptr);

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }
    QString languageName() const;
    QString delayText() const;

    void chooseAudioFile(); // "Open File"
    void takeDrop(const QString& dropText);
    void clearAudio(); // "X"
    void clearForReset();

  private:
    void handleAudioPath(const QString& path);
    void checkAudioTracks(const QString& path, const MediaReport& report);
    void offerTrackChoice(const MediaReport& report);
    void refuseTracklessFile(const QString& path);

    Services& services_;
    MuxSetup& setup_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
    DelaySpinBox* delay_;
    QPointer<TrackChoiceWindow> choiceWindow_;
};

} // namespace corvane
