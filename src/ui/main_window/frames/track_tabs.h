#pragma once

#include "mux/mux_document.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/track_notebook.h"

#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <vector>

class QWidget;

namespace corvane {

// The tabs of a track frame (audio or subtitle) beside the document's tracks of that
// kind. The notebook's page order is the one order: one list of entries (a page and its
// controller), and after every add, removal or move the document is told to put its
// tracks in the same order. Tab is the page's controller; it changes the document's
// track it names by reference, knows its number (from 1) and is detached with number 0
// when its page goes. Each tab shows whether its track is the default of its kind;
// exactly one tab shows it (see defaultTrackIndex).
template <typename Tab> class TrackTabs {
  public:
    using MakeTab = std::function<Tab*(QWidget* page, int number, TrackRef ref)>;

    TrackTabs(TrackNotebook* notebook, MuxDocument& document, TrackKind kind, MakeTab makeTab)
        : notebook_(notebook), document_(document), kind_(kind), makeTab_(std::move(makeTab)) {
        while (document_.trackCount(kind_) > 1)
            document_.removeTrack(document_.trackAt(kind_, 1));
        QWidget* page = notebook_->addPage();
        entries_.push_back({page, makeTab_(page, 1, document_.trackAt(kind_, 0))});
        showDefault();
    }

    int count() const { return int(entries_.size()); }
    Tab* at(int index) const { return entries_.at(size_t(index)).tab; }
    Tab* front() const { return entries_.front().tab; }
    int indexOf(const Tab* tab) const {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [tab](const Entry& entry) { return entry.tab == tab; });
        return it == entries_.end() ? -1 : int(it - entries_.begin());
    }

    // An empty tab at the end, its "Open File" as open to files as the first one's.
    Tab* add() {
        const TrackRef ref = document_.addTrack(kind_);
        QWidget* page = notebook_->addPage();
        Tab* tab = makeTab_(page, count() + 1, ref);
        tab->inputButton()->setEnabled(front()->inputButton()->isEnabled());
        entries_.push_back({page, tab});
        followNotebook();
        return tab;
    }

    // Removes a later tab and its track; those after it move up one number.
    void remove(int index) {
        if (index <= 0 || index >= count())
            return;
        entries_[size_t(index)].tab->setNumber(0);
        notebook_->removePage(index);
        followNotebook(); // a removed default leaves it to the first track
    }

    // The notebook moved a tab: its track moves with it and every tab takes the number
    // of its new place.
    void move() { followNotebook(); }

    // The user checked (or unchecked) the default box of the tab at index: that track
    // becomes the default of its kind, or, unchecked, the first one does.
    void chooseDefault(int index, bool checked) {
        document_.setDefault(at(index)->ref(), checked);
        showDefault();
    }

    // Every tab's default box as the tracks say.
    void showDefault() {
        const MuxSetup& setup = document_.setup();
        const int chosen = kind_ == TrackKind::Audio ? defaultTrackIndex(setup.audioTracks)
                                                     : defaultTrackIndex(setup.subtitleTracks);
        for (int i = 0; i < count(); ++i)
            at(i)->showDefault(i == chosen);
    }

    // No track chosen as default (the first one is).
    void resetDefault() {
        document_.setDefault(front()->ref(), false);
        showDefault();
    }

    // The document took a whole setup with as many tracks as there are tabs: each tab
    // now names the track at its place.
    void followDocument() {
        for (int i = 0; i < count() && i < document_.trackCount(kind_); ++i)
            at(i)->setRef(document_.trackAt(kind_, i));
        showDefault();
    }

    void removeLater() {
        while (count() > 1)
            remove(count() - 1);
    }

    // Where a file of a drop of several goes: the last tab while it has no file, else a new one.
    Tab* tabForDroppedFile() { return entries_.back().tab->hasInput() ? add() : entries_.back().tab; }

    // Every tab's "Open File" and "Add Track".
    void setInputsEnabled(bool enabled) {
        notebook_->addButton()->setEnabled(enabled);
        for (const Entry& entry : entries_)
            entry.tab->inputButton()->setEnabled(enabled);
    }

  private:
    struct Entry {
        QWidget* page;
        Tab* tab;
    };

    // Puts the entries and the document's tracks in the notebook's page order; an entry
    // whose page left the notebook goes with its track.
    void followNotebook() {
        std::vector<Entry> entries;
        for (int i = 0; i < notebook_->count(); ++i) {
            QWidget* page = notebook_->tabs()->widget(i);
            const auto it = std::find_if(entries_.begin(), entries_.end(),
                                         [page](const Entry& entry) { return entry.page == page; });
            if (it != entries_.end())
                entries.push_back(*it);
        }
        for (const Entry& entry : entries_)
            if (std::none_of(entries.begin(), entries.end(),
                             [&entry](const Entry& kept) { return kept.tab == entry.tab; }))
                document_.removeTrack(entry.tab->ref());
        entries_ = std::move(entries);
        for (int i = 0; i < count(); ++i) {
            document_.moveTrack(at(i)->ref(), i);
            at(i)->setNumber(i + 1);
        }
        showDefault();
    }

    TrackNotebook* notebook_;
    MuxDocument& document_;
    TrackKind kind_;
    MakeTab makeTab_;
    std::vector<Entry> entries_;
};

} // namespace corvane
