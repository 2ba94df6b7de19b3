#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/subtitle_track_tab.h"
#include "ui/main_window/frames/track_tabs.h"

#include <QGroupBox>
#include <memory>

namespace corvane {

class HoverButton;
class TrackNotebook;

// The " Subtitle " frame: one page per subtitle file of the mux, " Track #1 " first,
// and "Add Track" beside the tabs.
class SubtitleFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions() { return SubtitleTrackTab::acceptedExtensions(); }

    SubtitleFrame(Services& services, MuxDocument& document, QWidget* parent = nullptr);
    ~SubtitleFrame() override;

    // The first tab's controls.
    HoverButton* inputButton() const { return tabs_->front()->inputButton(); }
    HoverButton* deleteButton() const { return tabs_->front()->deleteButton(); }
    HoverButton* addTrackButton() const;

    int trackCount() const { return tabs_->count(); }

    void addTrack(); // "Add Track"
    void removeTrack(int index);
    // A file of a drop of several: into the last tab while it has no file, else a new one.
    // The tab that took it.
    SubtitleTrackTab* takeFileOfDrop(const QString& path);
    void chooseSubtitleFile() { tabs_->front()->chooseSubtitleFile(); }
    void clearSubtitle(); // the first tab's "X": back to one empty Track #1
    void clearForReset();
    // One tab per track, each showing its track; the other frames are not touched.
    void showTracks(const std::vector<SubtitleTrackSetup>& tracks);
    // The document took a whole setup, these tabs' tracks among it: each tab names the
    // track at its place again.
    void followDocument();
    // Enables or disables every tab's "Open File" and "Add Track".
    void setInputsEnabled(bool enabled) { tabs_->setInputsEnabled(enabled); }

  signals:
    // A tab after the first was added.
    void trackAdded(HoverButton* openButton, HoverButton* removeButton);

  private:
    SubtitleTrackTab* makeTab(QWidget* page, int number, TrackRef ref);

    Services& services_;
    MuxDocument& document_;
    TrackNotebook* notebook_;
    std::unique_ptr<TrackTabs<SubtitleTrackTab>> tabs_;
};

} // namespace corvane
