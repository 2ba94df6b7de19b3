#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/audio_track_tab.h"
#include "ui/main_window/frames/track_tabs.h"

#include <QGroupBox>
#include <memory>

namespace corvane {

class HoverButton;
class TrackNotebook;

// The " Audio " frame: one page per audio track of the mux, " Track #1 " first, and
// "Add Track" beside the tabs.
class AudioFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions() { return AudioTrackTab::acceptedExtensions(); }

    AudioFrame(Services& services, MuxDocument& document, QWidget* parent = nullptr);
    ~AudioFrame() override;

    // The first tab's controls.
    HoverButton* inputButton() const { return tabs_->front()->inputButton(); }
    HoverButton* deleteButton() const { return tabs_->front()->deleteButton(); }
    HoverButton* addTrackButton() const;
    // A track choice window of any tab while it is open.
    TrackChoiceWindow* trackChoiceWindow() const;

    int trackCount() const { return tabs_->count(); }
    AudioTrackTab* tab(int index) const { return tabs_->at(index); }

    void addTrack(); // "Add Track"
    void removeTrack(int index);
    // A file of a drop of several: into the last tab while it has no file, else a new one.
    // The tab that took it.
    AudioTrackTab* takeFileOfDrop(const QString& path);
    void chooseAudioFile() { tabs_->front()->chooseAudioFile(); }
    void clearAudio(); // the first tab's "X": back to one empty Track #1
    void clearForReset();
    // One tab per track, each showing its track; the other frames are not touched.
    void showTracks(const std::vector<AudioTrackSetup>& tracks);
    // The document took a whole setup, these tabs' tracks among it: each tab names the
    // track at its place again.
    void followDocument();
    // Enables or disables every tab's "Open File" and "Add Track".
    void setInputsEnabled(bool enabled) { tabs_->setInputsEnabled(enabled); }

  signals:
    // A tab after the first was added; its page holds the two buttons.
    void trackAdded(HoverButton* openButton, HoverButton* removeButton);

  private:
    AudioTrackTab* makeTab(QWidget* page, int number, TrackRef ref);

    Services& services_;
    MuxDocument& document_;
    TrackNotebook* notebook_;
    std::unique_ptr<TrackTabs<AudioTrackTab>> tabs_;
};

} // namespace corvane
