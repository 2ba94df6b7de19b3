#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLineEdit;

namespace corvane {

class ChapterFrame;
class HoverButton;
class OutputFrame;

// The " Video " frame: the one required input. Taking a video sets the default
// output, unlocks the other frames and reads frame rate, language, title and
// embedded chapters from the file.
class VideoFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions();

    // What taking a video reaches beyond this frame.
    struct Links {
        OutputFrame* output = nullptr;
        ChapterFrame* chapter = nullptr;
        std::function<void()> unlockInputs;  // enables the other frames' buttons and the job buttons
        std::function<QString()> mp4boxPath; // the tool path as stored, quotes included
        // A video the user chose in this frame ("Open File" or a drop on it) was taken.
        std::function<void(const QString& path)> videoChosen;
    };

    VideoFrame(Services& services, MuxSetup& setup, Links links, QWidget* parent = nullptr);

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }

    void chooseVideoFile();             // "Open File"
    void takePath(const QString& path); // a dropped file
    void clearVideo();                  // "X"
    // Clear Inputs, fields only; the inputs are removed by removeInputs() afterwards.
    void clearFieldsForReset();
    void removeInputs();
    // Shows the video's values of the setup in the controls, as they are: nothing is
    // inspected or imported again. The caller takes the setup whole afterwards.
    void showVideo(const MuxSetup& shown);

  private:
    void handleVideoPath(const QString& path, const QString& shown);
    // Tells videoChosen when the path was taken.
    void tellChosen(const QString& path);
    void importChapters(const QString& path);
    // False when the track has no frame rate: reading the file stops there.
    bool takeVideoTrack(const QString& path, const MediaTrack& track);

    Services& services_;
    MuxSetup& setup_;
    Links links_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
    QLineEdit* fps_;
    QComboBox* dolby_;
};

} // namespace corvane
