#pragma once

#include <QObject>
#include <QString>

class QGroupBox;
class QTabWidget;
class QWidget;

namespace corvane {

class HoverButton;

// The notebook of the Audio and Subtitle frames: one page per track, titled
// " Track #1 ", " Track #2 ", ..., and the "Add Track" button beside the tabs. The
// pages are numbered by their place, so removing one renumbers those after it, and
// dragging a tab to another place renumbers them all.
class TrackNotebook : public QObject {
    Q_OBJECT
  public:
    // kind names the tracks in accessible names ("audio", "subtitle"); pageObject is
    // the object name every page gets, so the panel gives them the window colour.
    TrackNotebook(QGroupBox* frame, const QString& kind, const QString& pageObject);

    QTabWidget* tabs() const { return tabs_; }
    HoverButton* addButton() const { return addButton_; }
    int count() const;

    // A new empty page at the end; it becomes the current one unless it is the first.
    QWidget* addPage();
    // Removes the page at the index (never the first) and renumbers the rest.
    void removePage(int index);

    static QString tabTitle(int number);

  signals:
    void addRequested(); // "Add Track"
    // A tab was dragged from one place to another; the titles already follow.
    void pageMoved(int from, int to);

  private:
    void renumber(int from);

    QTabWidget* tabs_;
    HoverButton* addButton_;
    QString pageObject_;
};

} // namespace corvane
