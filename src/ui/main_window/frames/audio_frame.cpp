/*
 * Builds the Audio group box: a TrackNotebook holds the pages, and a TrackTabs collection makes
 * one AudioTrackTab per page through makeTab, keeping the tabs in step with the document's audio
 * tracks. The notebook's "Add Track" and page moves are passed on to that collection. Each tab's
 * "X" and "Default" clicks come back here and become a clear, a removal or a default choice, found
 * by the tab's index. Adding a tab after the first emits trackAdded with the new page's two
 * buttons.
 */
#include "ui/main_window/frames/audio_frame.h"

#include "ui/common/hover_button.h"
#include "ui/main_window/frames/track_notebook.h"

namespace corvane {

AudioFrame::AudioFrame(Services& services, MuxDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral(" Audio "), parent), services_(services), document_(document) {
    setAccessibleName(QStringLiteral("Audio"));
    notebook_ = new TrackNotebook(this, QStringLiteral("audio"), QStringLiteral("audio_track_page"));
    tabs_ = std::make_unique<TrackTabs<AudioTrackTab>>(
        notebook_, document_, TrackKind::Audio,
        [this](QWidget* page, int number, TrackRef ref) { return makeTab(page, number, ref); });
    connect(notebook_, &TrackNotebook::addRequested, this, &AudioFrame::addTrack);
    connect(notebook_, &TrackNotebook::pageMoved, this, [this] { tabs_->move(); });
}

AudioFrame::~AudioFrame() = default;

AudioTrackTab* AudioFrame::makeTab(QWidget* page, int number, TrackRef ref) {
    auto* tab = new AudioTrackTab(services_, document_, page, number, ref);
    connect(tab, &AudioTrackTab::deleteClicked, this, [this, tab] {
        const int index = tabs_->indexOf(tab);
        // The first tab is never removed. Its "X" empties it and drops the later tabs, while the
        // "X" of any other tab removes that tab.
        if (index == 0)
            clearAudio();
        else
            removeTrack(index);
    });
    connect(tab, &AudioTrackTab::defaultClicked, this,
            [this, tab](bool checked) { tabs_->chooseDefault(tabs_->indexOf(tab), checked); });
    return tab;
}

HoverButton* AudioFrame::addTrackButton() const {
    return notebook_->addButton();
}

TrackChoiceWindow* AudioFrame::trackChoiceWindow() const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (TrackChoiceWindow* window = tabs_->at(i)->trackChoiceWindow())
            return window;
    return nullptr;
}

void AudioFrame::addTrack() {
    AudioTrackTab* tab = tabs_->add();
    emit trackAdded(tab->inputButton(), tab->deleteButton());
}

void AudioFrame::removeTrack(int index) {
    tabs_->remove(index);
}

AudioTrackTab* AudioFrame::takeFileOfDrop(const QString& path) {
    // A dropped file may go into an existing empty tab. Only when the count grew was a tab made,
    // so trackAdded is emitted just then.
    const int before = tabs_->count();
    AudioTrackTab* tab = tabs_->tabForDroppedFile();
    if (tabs_->count() > before)
        emit trackAdded(tab->inputButton(), tab->deleteButton());
    tab->takePath(path);
    return tab;
}

void AudioFrame::clearAudio() {
    tabs_->front()->clearAudio();
    tabs_->removeLater();
}

void AudioFrame::showTracks(const std::vector<AudioTrackSetup>& tracks) {
    tabs_->removeLater();
    // Starts at 1 because Track #1 remains after removeLater. For example, three tracks add two
    // tabs, and then tabs 0 to 2 each show the track at their index.
    for (size_t i = 1; i < tracks.size(); ++i)
        addTrack();
    for (size_t i = 0; i < tracks.size(); ++i)
        tabs_->at(int(i))->showTrack(tracks[i]);
    tabs_->showDefault();
}

void AudioFrame::followDocument() {
    tabs_->followDocument();
}

void AudioFrame::clearForReset() {
    tabs_->removeLater();
    tabs_->front()->clearForReset();
    tabs_->resetDefault();
    setInputsEnabled(false);
}

} // namespace corvane
