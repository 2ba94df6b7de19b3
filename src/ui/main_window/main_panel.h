#pragma once

#include "mux/drop_intake.h"
#include "mux/input_kinds.h"
#include "mux/mux_document.h"
#include "ui/common/services.h"

#include <QChar>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class QLabel;

namespace corvane {

class AudioFrame;
class ChapterFrame;
class DropSorting;
class HoverButton;
class JobEndNote;
class MultiFileDrop;
class OutputFrame;
class ReadingPatience;
class StatusHints;
class SubtitleFrame;
class VideoFrame;

// Everything below the main window's menu bar: the Video, Audio, Subtitle, Chapter and
// Output frames, the two job buttons and the status bar with its hints. Owns the one
// mux document of the program.
class MainPanel : public QWidget {
    Q_OBJECT
  public:
    // mp4boxPath gives the MP4Box tool path as stored at the moment it is asked
    // (the chapter import runs it).
    MainPanel(Services& services, std::function<QString()> mp4boxPath, QWidget* parent = nullptr);
    ~MainPanel() override;

    // The mux being prepared; the frames change it through its intents only.
    MuxDocument& document() { return document_; }
    const MuxSetup& muxSetup() const { return document_.setup(); }

    // File > Clear Inputs.
    void clearInputs();
    // Asked whether a queued or running job names a chapter file, and told when the
    // jobs changed, so chapters imported into the program's folder outlive the window's
    // use of them exactly as long as a job needs them.
    void setChaptersInUse(std::function<bool(const QString&, bool)> inUse);
    // The outputs the program's jobs write, never offered as a video's companions.
    void setProgramOutputs(std::function<QStringList()> outputs) { programOutputs_ = std::move(outputs); }
    void jobsChanged();
    // Chapter files in the program's folder that restored jobs name.
    void keepChaptersForJobs(const QStringList& files);
    // The Output frame's save dialog (also used when the user declines to overwrite).
    void chooseOutput();
    // Puts a setup back into every frame, tab and field as it was when it was taken
    // (Edit Setup of a job); nothing is inspected again.
    void showSetup(const MuxSetup& shown);

    // Files dropped together: each goes to the frame its extension belongs to, the
    // video first, then audio and subtitles (a tab each) and the chapter text.
    void takeDroppedFiles(const QStringList& paths);

    // The keyboard starts on the video's "Open File".
    void focusFirstControl();
    // Letters Alt takes elsewhere in the window (its menu bar's): no control here
    // gets one of them as its mnemonic.
    void setLettersTaken(const QSet<QChar>& letters);

    // True while an input is being read or the video's chapters imported.
    bool inputsBusy() const;
    // True while files of a drop wait for an earlier one (its reading or track choice).
    bool dropPending() const { return !pendingDrop_.empty() || !unplannedDrops_.empty(); }
    // The status bar text (for tests and the shell).
    QString statusText() const;
    // The status bar's word on the last job that ended.
    JobEndNote* jobEndNote() const { return jobEnd_; }
    // How long one file of a drop may be read before the user is asked (for tests).
    void setDropPatienceMs(int ms);

    // The frames that hold several tracks (for tests of their tabs).
    AudioFrame* audioFrame() const { return audio_; }
    SubtitleFrame* subtitleFrame() const { return subtitle_; }

  signals:
    void viewCommandRequested(); // "View Command"
    void startJobRequested();    // "Start Job"
    void addToQueueRequested();  // "Add to Queue"
    // Several videos dropped together (with whatever else came along).
    void videosDropped(const QStringList& paths);

  protected:
    // Tab and Shift+Tab follow the reading order and wrap around at its ends.
    bool focusNextPrevChild(bool next) override;

  private:
    void unlockInputs();
    void bindHints();
    void hintTrackButtons(HoverButton* openButton, HoverButton* removeButton, const QString& openHint);
    void planNextDrop();
    void queueDrop(const DropPlan& plan, const QStringList& leftOut = {});
    void takeNextDroppedFile();
    void dropFileReadingStarted(int index, const QString& path);
    void dropFileReadingEnded(int index);
    // After a video was taken: asks whether to add the audio and subtitle files beside
    // it (none of `given`, the files given with it) and queues them as drop steps.
    void queueCompanionFiles(const QString& video, const QStringList& given);
    void orderFocusChain();
    void addShortcuts();

    Services& services_;
    std::function<QString()> mp4boxPath_;
    std::function<bool(const QString&, bool)> chaptersInUse_;
    std::function<QStringList()> programOutputs_;
    MuxDocument document_;
    VideoFrame* video_ = nullptr;
    AudioFrame* audio_ = nullptr;
    SubtitleFrame* subtitle_ = nullptr;
    ChapterFrame* chapter_ = nullptr;
    OutputFrame* output_ = nullptr;
    HoverButton* showCommand_ = nullptr;
    HoverButton* startButton_ = nullptr;
    HoverButton* addToQueue_ = nullptr;
    QLabel* status_ = nullptr;
    JobEndNote* jobEnd_ = nullptr;
    StatusHints* hints_ = nullptr;
    MultiFileDrop* multiDrop_ = nullptr;
    // Steps of a drop of several files still to run; an audio file's track choice
    // window holds the rest until it closes.
    std::deque<std::function<void()>> pendingDrop_;
    // Drops whose files are still being sorted on a worker (a ".mp4" is looked into to
    // tell a video from an audio file), oldest first; the first is the one being sorted.
    std::deque<QStringList> unplannedDrops_;
    // Sorts the first of them: its plan, or a season when it holds several videos.
    DropSorting* sorting_ = nullptr;
    int dropReadingIndex_ = -1; // the file of it being read, as last told
    QString dropReadingText_;   // what the status bar shows of that reading
    ReadingPatience* dropPatience_ = nullptr;
    // The controls Tab visits, in reading order (a removed track's are null).
    QList<QPointer<QWidget>> focusChain_;
    QSet<QChar> lettersTaken_;
};

} // namespace corvane
