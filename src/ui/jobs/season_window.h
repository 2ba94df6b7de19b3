#pragma once

#include "queue/season_setup.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

// "Add Videos": the videos about to be queued, each with every track its job will take
// (its own and those of the files beside it), with language and default mark. Videos
// and tracks can be unticked; "Add to Queue" hands over the ticked videos, each without
// its unticked tracks. Not modal: the main window stays usable while the user reads it.
class SeasonWindow : public QWidget {
    Q_OBJECT
  public:
    enum Column { TrackColumn, LanguageColumn, DefaultColumn, SourceColumn, ColumnCount };

    SeasonWindow(std::vector<SeasonJob> jobs, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    int rowCount() const { return int(jobs_.size()); }
    void setChecked(int row, bool checked);
    // The tracks of a video's row, from 0: the video first, then audio, subtitles, chapters.
    void setTrackChecked(int row, int track, bool checked);
    // "Kind | Language | default | source" of every track of a row, as the window shows them.
    QStringList trackTexts(int row) const;
    // The ticked videos' jobs, each without the tracks unticked.
    std::vector<SeasonJob> checkedJobs() const;

  signals:
    void accepted(const std::vector<SeasonJob>& jobs);

  private:
    void fillRow(int row);
    // The job of a row as it would be queued now.
    SeasonJob chosenJob(int row) const;
    // The default marks follow the tracks left ticked.
    void showDefaults(int row);
    void updateAcceptButton();

    std::vector<SeasonJob> jobs_;
    QTreeWidget* tree_ = nullptr;
    QPushButton* accept_ = nullptr;
    bool filling_ = false;
};

} // namespace corvane
