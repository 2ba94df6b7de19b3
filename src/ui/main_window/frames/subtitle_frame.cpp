#include "ui/main_window/frames/subtitle_frame.h"

#include "ui/common/hover_button.h"
#include "ui/main_window/frames/track_notebook.h"

namespace corvane {

SubtitleFrame::SubtitleFrame(Services& services, MuxDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral(" Subtitle "), parent), services_(services), document_(document) {
    setAccessibleName(QStringLiteral("Subtitle"));
    notebook_ = new TrackNotebook(this, QStringLiteral("subtitle"), QStringLiteral("subtitle_track_page"));
    tabs_ = std::make_unique<TrackTabs<SubtitleTrackTab>>(
        notebook_, document_, TrackKind::Subtitle,
        [this](QWidget* page, int number, TrackRef ref) { return makeTab(page, number, ref); });
    connect(notebook_, &TrackNotebook::addRequested, this, &SubtitleFrame::addTrack);
    connect(notebook_, &TrackNotebook::pageMoved, this, [this] { tabs_->move(); });
}

SubtitleFrame::~SubtitleFrame() = default;

SubtitleTrackTab* SubtitleFrame::makeTab(QWidget* page, int number, TrackRef ref) {
    auto* tab = new SubtitleTrackTab(services_, document_, page, number, ref);
    connect(tab, &SubtitleTrackTab::deleteClicked, this, [this, tab] {
        const int index = tabs_->indexOf(tab);
        if (index == 0)
            clearSubtitle();
        else
            removeTrack(index);
    });
    connect(tab, &SubtitleTrackTab::defaultClicked, this,
            [this, tab](bool checked) { tabs_->chooseDefault(tabs_->indexOf(tab), checked); });
    return tab;
}

HoverButton* SubtitleFrame::addTrackButton() const {
    return notebook_->addButton();
}

void SubtitleFrame::addTrack() {
    SubtitleTrackTab* tab = tabs_->add();
    emit trackAdded(tab->inputButton(), tab->deleteButton());
}

void SubtitleFrame::removeTrack(int index) {
    tabs_->remove(index);
}

SubtitleTrackTab* SubtitleFrame::takeFileOfDrop(const QString& path) {
    const int before = tabs_->count();
    SubtitleTrackTab* tab = tabs_->tabForDroppedFile();
    if (tabs_->count() > before)
        emit trackAdded(tab->inputButton(), tab->deleteButton());
    tab->takePath(path);
    return tab;
}

void SubtitleFrame::clearSubtitle() {
    tabs_->front()->clearSubtitle();
    tabs_->removeLater();
}

void SubtitleFrame::showTracks(const std::vector<SubtitleTrackSetup>& tracks) {
    tabs_->removeLater();
    for (size_t i = 1; i < tracks.size(); ++i)
        addTrack();
    for (size_t i = 0; i < tracks.size(); ++i)
        tabs_->at(int(i))->showTrack(tracks[i]);
    tabs_->showDefault();
}

void SubtitleFrame::followDocument() {
    tabs_->followDocument();
}

void SubtitleFrame::clearForReset() {
    tabs_->removeLater();
    tabs_->front()->clearForReset();
    tabs_->resetDefault();
    setInputsEnabled(false);
}

} // namespace corvane
