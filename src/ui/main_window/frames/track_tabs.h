#pragma once

#include "mux/mux_setup.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/track_notebook.h"

#include <algorithm>
#include <functional>
#include <vector>

class QWidget;

namespace corvane {

// The tabs of a track frame (audio or subtitle) beside the setup's list of tracks: tab
// i writes entry i, and adding, removing or moving a tab adds, removes or moves its
// entry, so the two stay in step. Tab is the page's controller; it knows its number
// (from 1) and is detached with number 0 when its page goes. Each tab shows whether its
// track is the default of its kind; exactly one tab shows it (see defaultTrackIndex).
template <typename Tab, typename TrackSetup> class TrackTabs {
  public:
    using MakeTab = std::function<Tab*(QWidget* page, int number)>;

    TrackTabs(TrackNotebook* notebook, std::vector<TrackSetup>& tracks, MakeTab makeTab)
        : notebook_(notebook), tracks_(tracks), makeTab_(std::move(makeTab)) {
        tracks_.resize(1);
        tabs_.push_back(makeTab_(notebook_->addPage(), 1));
        showDefault();
    }

    int count() const { return int(tabs_.size()); }
    Tab* at(int index) const { return tabs_.at(size_t(index)); }
    Tab* front() const { return tabs_.front(); }
    int indexOf(const Tab* tab) const {
        const auto it = std::find(tabs_.begin(), tabs_.end(), tab);
        return it == tabs_.end() ? -1 : int(it - tabs_.begin());
    }

    // An empty tab at the end, its "Open File" as open to files as the first one's.
    Tab* add() {
        tracks_.emplace_back();
        Tab* tab = makeTab_(notebook_->addPage(), count() + 1);
        tab->inputButton()->setEnabled(front()->inputButton()->isEnabled());
        tabs_.push_back(tab);
        showDefault();
        return tab;
    }

    // Removes a later tab and its track; those after it move up one number.
    void remove(int index) {
        if (index <= 0 || index >= count())
            return;
        tabs_[size_t(index)]->setNumber(0);
        tabs_.erase(tabs_.begin() + index);
        tracks_.erase(tracks_.begin() + index);
        notebook_->removePage(index);
        for (int i = index; i < count(); ++i)
            tabs_[size_t(i)]->setNumber(i + 1);
        showDefault(); // a removed default leaves it to the first track
    }

    // The notebook moved the tab at from to to: its track moves with it and every tab
    // takes the number of its new place.
    void move(int from, int to) {
        if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
            return;
        const auto rotate = [from, to](auto& list) {
            if (from < to)
                std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
            else
                std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
        };
        rotate(tabs_);
        rotate(tracks_);
        for (int i = 0; i < count(); ++i)
            tabs_[size_t(i)]->setNumber(i + 1);
        showDefault();
    }

    // The user checked (or unchecked) the default box of the tab at index: that track
    // becomes the default of its kind, or, unchecked, the first one does.
    void chooseDefault(int index, bool checked) {
        chooseDefaultTrack(tracks_, checked ? index : -1);
        showDefault();
    }

    // Every tab's default box as the tracks say.
    void showDefault() {
        const int chosen = defaultTrackIndex(tracks_);
        for (int i = 0; i < count(); ++i)
            tabs_[size_t(i)]->showDefault(i == chosen);
    }

    // No track chosen as default (the first one is).
    void resetDefault() {
        chooseDefaultTrack(tracks_, -1);
        showDefault();
    }

    void removeLater() {
        while (count() > 1)
            remove(count() - 1);
    }

    // Where a file of a drop of several goes: the last tab while it has no file, else a new one.
    Tab* tabForDroppedFile() { return tabs_.back()->hasInput() ? add() : tabs_.back(); }

    // Every tab's "Open File" and "Add Track".
    void setInputsEnabled(bool enabled) {
        notebook_->addButton()->setEnabled(enabled);
        for (Tab* tab : tabs_)
            tab->inputButton()->setEnabled(enabled);
    }

  private:
    TrackNotebook* notebook_;
    std::vector<TrackSetup>& tracks_;
    MakeTab makeTab_;
    std::vector<Tab*> tabs_;
};

} // namespace corvane
