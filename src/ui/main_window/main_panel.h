#pragma once

#include "mux/mux_command.h"
#include "mux/mux_setup.h"
#include "ui/common/services.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace corvane {

class AudioFrame;
class ChapterFrame;
class HoverButton;
class OutputFrame;
class StatusHints;
class SubtitleFrame;
class VideoFrame;

// Everything below the main window's menu bar: the Video, Audio, Subtitle, Chapter and
// Output frames, the two job buttons and the status bar with its hints. Owns the one
// MuxSetup of the program.
class MainPanel : public QWidget {
    Q_OBJECT
  public:
    // mp4boxPath gives the MP4Box tool path as stored at the moment it is asked
    // (the chapter import runs it).
    MainPanel(Services& services, std::function<QString()> mp4boxPath, QWidget* parent = nullptr);
    ~MainPanel() override;

    MuxSetup& muxSetup() { return setup_; }
    const MuxSetup& muxSetup() const { return setup_; }
    // The languages, Dolby Vision choice and delay text shown now.
    MuxChoices muxChoices() const;

    // File > Clear Inputs.
    void clearInputs();
    // The Output frame's save dialog (also used when the user declines to overwrite).
    void outputButtonCommands();

    // The status bar text (for tests and the shell).
    QString statusText() const;

  signals:
    void viewCommandRequested(); // "View Command"
    void startJobRequested();    // "Start Job"

  private:
    void unlockInputs();
    void bindHints();

    Services& services_;
    std::function<QString()> mp4boxPath_;
    MuxSetup setup_;
    VideoFrame* video_ = nullptr;
    AudioFrame* audio_ = nullptr;
    SubtitleFrame* subtitle_ = nullptr;
    ChapterFrame* chapter_ = nullptr;
    OutputFrame* output_ = nullptr;
    HoverButton* showCommand_ = nullptr;
    HoverButton* startButton_ = nullptr;
    QLabel* status_ = nullptr;
    StatusHints* hints_ = nullptr;
};

} // namespace corvane
