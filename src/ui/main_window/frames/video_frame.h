#pragma once

#include "media/inspection_slot.h"
#include "media/media_report.h"
#include "mux/mux_document.h"
#include "platform/tool_runner.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/main_window/frames/reading_patience.h"
#include "util/chapter_import_file.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QTimer;

namespace corvane {

class ChapterFrame;
class HoverButton;
class OutputFrame;
class TrackChoiceWindow;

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
        std::function<void(const QString&)> showStatus; // the window's status bar
        QString chaptersFolder; // where imported chapters go when the video's folder takes no file
        // True while a job may still read the file as its chapter input; with
        // `afterThisSession`, true when a job saved for the next session names it.
        std::function<bool(const QString& file, bool afterThisSession)> chaptersInUse;
    };

    VideoFrame(Services& services, MuxDocument& document, Links links, QWidget* parent = nullptr);
    // Stops a reading or an import still going; removes chapters imported into the
    // program's own folder.
    ~VideoFrame() override;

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

    // The jobs changed: chapters imported into the program's folder that only jobs kept
    // are removed once no job names them and this window does not show them.
    void releaseChaptersOfEndedJobs();
    // Files of that folder jobs taken from a former session name, removed the same way.
    void keepChaptersForJobs(const QStringList& files);

    // True while the video is being read or its chapters imported.
    bool busy() const;
    void setPatienceMs(int ms); // for tests

  private:
    void handleVideoPath(const QString& path, const QString& shown);
    // Tells videoChosen when the path was taken.
    void tellChosen(const QString& path);
    void takeInspection(const QString& path, const QString& shown, const Inspection& result);
    void refuse(const QString& path);
    void stopWork();
    void importChapters(const QString& path, int chapterCount);
    // The muxer's own dump of the chapters, into scratch.
    void dumpChapters(const QString& path, const ChapterImportPlace& place, const QString& scratch);
    void importEnded(const QString& path, const ChapterImportPlace& place, const QString& scratch,
                     const ToolResult& result);
    void importFailed(const QString& path, const QString& why);
    // Chapters imported into the program's folder for an earlier video: removed now,
    // kept while a job may still read them.
    void releaseImportedChapters(bool programEnds);
    bool chaptersInUse(const QString& file, bool afterThisSession = false) const;
    void showStatus(const QString& text);
    // Takes the file's video track, asking the user which one when it has several.
    void chooseVideoTrack(const QString& path, const MediaReport& report);
    // The track the mux takes, with the ID its command names (nullopt: track 1).
    void takeVideoTrack(const QString& path, const MediaTrack& track, std::optional<int> id);
    // Closes a track choice still open without taking its track.
    void dropTrackChoice();

    Services& services_;
    MuxDocument& document_;
    Links links_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
    QLineEdit* fps_;
    QComboBox* dolby_;
    InspectionSlot* inspection_;
    ReadingPatience* patience_;
    QPointer<TrackChoiceWindow> choiceWindow_;
    std::unique_ptr<ToolRunHandle> import_;
    bool importing_ = false;
    QStringList outsideChapters_; // imported chapter files in links_.chaptersFolder
    // Such files this frame let go of while a job still named them.
    QStringList keptForJobs_;
};

} // namespace corvane
