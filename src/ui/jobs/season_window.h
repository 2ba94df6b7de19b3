#pragma once

#include "queue/season_matcher.h"

#include <QWidget>
#include <vector>

class QPushButton;
class QTableWidget;

namespace corvane {

// "Add Videos": the videos about to be queued, each with the files found beside it and
// their languages. Rows can be unticked; "Add to Queue" hands over the ticked ones.
// Not modal: the main window stays usable while the user reads the table.
class SeasonWindow : public QWidget {
    Q_OBJECT
  public:
    enum Column { VideoColumn, AudioColumn, SubtitleColumn, ChapterColumn, ColumnCount };

    SeasonWindow(std::vector<VideoSidecars> videos, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    void setChecked(int row, bool checked);
    std::vector<VideoSidecars> checkedVideos() const;
    // "name (Language)" of each file of a kind, as a cell shows them.
    static QString describe(const std::vector<Sidecar>& sidecars);

  signals:
    void accepted(const std::vector<VideoSidecars>& videos);

  private:
    void updateAcceptButton();

    std::vector<VideoSidecars> videos_;
    QTableWidget* table_ = nullptr;
    QPushButton* accept_ = nullptr;
};

} // namespace corvane
