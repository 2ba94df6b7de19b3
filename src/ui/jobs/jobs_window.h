#pragma once

#include "mux/mux_setup.h"
#include "ui/common/services.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

class QueueRunner;

// The "Jobs" window: one row per job of this session, queued, running or ended, and
// what can be done with the chosen one. It only shows the queue and asks it; the
// rules live in the queue.
class JobsWindow : public QWidget {
    Q_OBJECT
  public:
    enum Column { VideoColumn, OutputColumn, StateColumn, ElapsedColumn, RemainingColumn, ColumnCount };

    // editSetup puts a setup back into the main window (empty: the button is left out).
    JobsWindow(Services& services, QueueRunner& runner, std::function<void(const MuxSetup&)> editSetup,
               QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    // The job of the chosen row.
    std::optional<int> currentJob() const;
    void selectJob(int id);
    // The row texts as shown, for tests: one list per row.
    QList<QStringList> rowTexts() const;

  private:
    void rebuild();
    void refresh();
    void updateButtons();
    QPushButton* addButton(const QString& text, const QString& objectName, std::function<void(int)> action);

    Services& services_;
    QueueRunner& runner_;
    std::function<void(const MuxSetup&)> editSetup_;
    QTableWidget* table_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* show_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* folder_ = nullptr;
    QPushButton* clearEnded_ = nullptr;
    QTimer clock_;
};

} // namespace corvane
